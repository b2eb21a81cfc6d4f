// The real message box the seam shows, with the messages that name a path and the longest paths
// a player's machine gives them: the text shown as designed and copied so by Ctrl+C, every line
// of it laid out inside the box and the box inside the screen, and a path that the screen has
// room for on one line of its own. Short messages keep the size Qt gives them.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "components/qevfileio.h"
#include "editors/save_messages.h"
#include "forms/application.h"
#include "forms/help_viewer.h"
#include "forms/message_box.h"
#include "support/fake_ui.h"
#include "support/image.h"
#include "support/param_name.h"
#include "support/temp_dir.h"

using namespace mirut;

namespace {

// Where a player's files lie: the backup history under a profile with a long user name, the
// game in a deep folder named in Japanese, the editor unpacked where downloads go, and a save at
// the longest path the system takes, in a folder whose name has no place to break a line.
#ifdef _WIN32
const QString kHistory = QStringLiteral(
    "C:\\Users\\Yamada_Hanako_Family\\AppData\\Local\\mirut_e\\backups\\MIRUT01.DAT-1a2b3c4d\\");
const QString kGame = QStringLiteral(
    "C:\\Users\\Yamada_Hanako_Family\\Documents\\ゲーム\\ミルタリア 完全版（ダウンロード版）\\セーブデータのバックアップ\\");
const QString kEditor = QStringLiteral(
    "C:\\Users\\Yamada_Hanako_Family\\Downloads\\mirut_e-1.0.0-windows-x64\\mirut_e\\");
const QString kDeep = QStringLiteral("C:\\Users\\Yamada_Hanako_Family\\Documents\\");
const int kLongestPath = 259;  // MAX_PATH less its terminating zero
#else
const QString kHistory = QStringLiteral(
    "/home/yamada-hanako-family-desktop/.local/share/mirut_e/backups/MIRUT01.DAT-1a2b3c4d/");
const QString kGame = QStringLiteral(
    "/home/yamada-hanako-family-desktop/.wine/drive_c/ゲーム/ミルタリア 完全版（ダウンロード版）/セーブデータのバックアップ/");
const QString kEditor = QStringLiteral("/home/yamada-hanako-family-desktop/ダウンロード/mirut_e-1.0.0/build/src/app/");
const QString kDeep = QStringLiteral("/home/yamada-hanako-family-desktop/");
const int kLongestPath = 4095;  // PATH_MAX less its terminating zero; one name at most 255 bytes
#endif
const QString kSave = kGame + QStringLiteral("MIRUT01.DAT");
const QString kBak = kGame + QStringLiteral("MIRUT01.BAK");
const QString kCopy = kHistory + QStringLiteral("MIRUT01_000002_2026-12-21_19-03-44.DAT");
const QString kFirstCopy = kHistory + QStringLiteral("MIRUT01_000001_2026-12-20_08-52-08_first.DAT");

// A save whose folder's name is letters alone, as long as one name may be and the path allows.
QString LongestSave() {
  const QString file = QStringLiteral("MIRUT01.DAT");
  const int room = std::min(255, kLongestPath - static_cast<int>(kDeep.size() + 1 + file.size()));
  QString folder;
  while (folder.size() < room) folder += QStringLiteral("MirutariaSaveData");
  folder.truncate(room);
  return kDeep + folder + QDir::separator() + file;
}

forms::MessageRequest Request(const test::FakeUi::Shown& shown) {
  forms::MessageRequest r;
  r.text = shown.text;
  r.caption = shown.caption;
  r.icon = shown.icon;
  r.buttons = shown.buttons;
  r.defaultAnswer = shown.defaultAnswer;
  r.buttonTexts = shown.buttonTexts;
  return r;
}

// The one message that show() puts up, as the program's own code words it.
forms::MessageRequest Shown(const std::function<void()>& show) {
  test::FakeUi ui;
  show();
  if (ui.messages.size() != 1) {
    ADD_FAILURE() << ui.messages.size() << " messages: " << ui.Texts().join(u'|').toStdString();
    return {};
  }
  return Request(ui.messages[0]);
}

// What the save image says when it cannot read or write name, as an editor shows it.
forms::MessageRequest SaveError(const QString& name, bool write) {
  return Shown([&] {
    TQevFileDump image;
    image.FileName = name.toStdString();
    if (write) test::Fill(image, "data");
    EXPECT_FALSE(write ? image.WriteFile() : image.ReadFile());
    forms::ShowMessage(QString::fromStdString(image.ErrMsg));
  });
}

struct Laid {
  std::vector<QRectF> lines;     // every line, in the label's coordinates
  std::vector<int> linesPerLine;  // how many lines each line of the text became
};

// The text's lines as the label lays them out: in its own text document where it keeps one,
// otherwise as QPainter lays out the text it draws (qt_format_text).
Laid LaidOut(const QLabel* label) {
  Laid laid;
  const QRectF contents = label->contentsRect();
  if (const QTextDocument* doc = label->findChild<QTextDocument*>()) {
    const qreal height = doc->documentLayout()->documentSize().height();
    const QPointF origin = contents.topLeft() + QPointF(0, std::max<qreal>(0, (contents.height() - height) / 2));
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
      const QTextLayout* layout = b.layout();
      laid.linesPerLine.push_back(layout->lineCount());
      for (int i = 0; i < layout->lineCount(); ++i) {
        laid.lines.push_back(layout->lineAt(i).naturalTextRect().translated(origin + layout->position()));
      }
    }
    return laid;
  }
  QString text = label->text();
  text.replace(u'\n', QChar::LineSeparator);
  QTextLayout layout(text, label->font());
  const qreal width = label->wordWrap() ? contents.width() : 0x01000000;
  const qreal leading = QFontMetricsF(label->font()).leading();
  qreal height = -leading;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    height = std::ceil(height + leading);
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  layout.endLayout();
  const QPointF origin = contents.topLeft() + QPointF(0, (contents.height() - height) / 2);
  laid.linesPerLine.push_back(0);
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    if (i > 0 && text.at(line.textStart() - 1) == QChar::LineSeparator) laid.linesPerLine.push_back(0);
    ++laid.linesPerLine.back();
    laid.lines.push_back(line.naturalTextRect().translated(origin));
  }
  return laid;
}

QString Describe(const QRectF& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool Holds(const QRectF& outer, const QRectF& inner) {
  constexpr qreal kSlack = 0.01;  // of the text's fractional advances
  return inner.left() >= outer.left() - kSlack && inner.top() >= outer.top() - kSlack &&
         inner.right() <= outer.right() + kSlack && inner.bottom() <= outer.bottom() + kSlack;
}

void ExpectShownWhole(const forms::MessageRequest& request) {
  forms::MessageBox box(nullptr, request);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  QTest::qWait(100);  // a frame the system adds after showing
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(box.text(), request.text);
  EXPECT_EQ(label->text(), request.text);

  box.grab();  // the label lays its text out as it paints it
  const Laid laid = LaidOut(label);
  const QRectF contents = label->contentsRect();
  for (const QRectF& line : laid.lines) {
    EXPECT_TRUE(Holds(contents, line)) << "line at " << Describe(line).toStdString() << " in the label's "
                                       << Describe(contents).toStdString();
  }
  EXPECT_TRUE(box.rect().contains(label->geometry()))
      << "label at " << Describe(label->geometry()).toStdString() << " in the box's " << Describe(box.rect()).toStdString();
  const QRect screen = box.screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(box.frameGeometry()))
      << "box at " << Describe(box.frameGeometry()).toStdString() << " on " << Describe(screen).toStdString();

  // A line that the screen has room for, beside the icon and within the frame's borders (where
  // the system reports none, the classic dialog border's 3 pixels a side), keeps to one line.
  const QStringList designed = request.text.split(u'\n');
  ASSERT_EQ(laid.linesPerLine.size(), static_cast<std::size_t>(designed.size()));
  const int frame = std::max(box.frameGeometry().width() - box.width(), 2 * 3);
  const qreal room = screen.width() - frame - (box.width() - contents.width());
  for (qsizetype i = 0; i < designed.size(); ++i) {
    if (QFontMetricsF(label->font()).horizontalAdvance(designed[i]) > room) continue;
    EXPECT_EQ(laid.linesPerLine[static_cast<std::size_t>(i)], 1) << "broken: " << designed[i].toStdString();
  }

  QGuiApplication::clipboard()->clear();
  QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
  const QString copied = QGuiApplication::clipboard()->text().remove(u'\r');
  const QString separator = QStringLiteral("---------------------------\n");
  EXPECT_TRUE(copied.startsWith(separator + request.caption + u'\n' + separator + request.text + u'\n' + separator))
      << copied.toStdString();
}

}  // namespace

namespace {

struct PathMessageRow {
  const char* what;
  forms::MessageRequest (*make)();
};

void PrintTo(const PathMessageRow& row, std::ostream* os) { *os << row.what; }

const PathMessageRow kPathMessageRows[] = {
    {"no .BAK, the history copy named",
     [] { return Shown([] { editors::ConfirmWriteWithoutBackUp(kBak.toStdString(), kCopy.toStdString(), ""); }); }},
    {"no .BAK, the history's first copy named",
     [] { return Shown([] { editors::ConfirmWriteWithoutBackUp(kBak.toStdString(), kFirstCopy.toStdString(), ""); }); }},
    {"no .BAK at the longest path",
     [] {
       return Shown([] { editors::ConfirmWriteWithoutBackUp(LongestSave().toStdString(), kCopy.toStdString(), ""); });
     }},
    {"a save that cannot be read", [] { return SaveError(kSave, false); }},
    {"a save that cannot be written", [] { return SaveError(kSave, true); }},
    {"a save at the longest path that cannot be read", [] { return SaveError(LongestSave(), false); }},
    {"a save of an odd size", [] { return Shown([] { editors::ConfirmOddSize(kSave, 1234); }); }},
    {"a save changed on disk",
     [] {
       test::TempDir dir;
       const std::string present = dir.File("MIRUT01.DAT");
       test::WriteAll(present, test::PatternBytes(9642));
       return Shown([&] {
         editors::AskAboutDiskChange(DiskChange::kChanged, kSave, editors::NowOnDisk(present));
       });
     }},
    {"a save gone from disk",
     [] { return Shown([] { editors::AskAboutDiskChange(DiskChange::kGone, kSave, QString()); }); }},
    {"a folder dropped", [] { return Shown([] { editors::TellDroppedFolder(kGame + QStringLiteral("セーブ")); }); }},
    {"no help file",
     [] {
       return Shown([] {
         const QString before = forms::Application->HelpFile;
         forms::Application->HelpFile = kEditor + QStringLiteral("mirut_e.HLP");
         forms::Application->HelpContext(1);
         forms::Application->HelpFile = before;
       });
     }},
    {"a help file that cannot be opened",
     [] { return Shown([] { forms::HelpViewer::Show(nullptr, kEditor + QStringLiteral("mirut_e.HLP"), 1); }); }},
};

class MessageBoxPathRow : public ::testing::TestWithParam<PathMessageRow> {};

}  // namespace

TEST_P(MessageBoxPathRow, EveryMessageThatNamesAPathShowsItWhole) {
  const forms::MessageRequest request = GetParam().make();
  ASSERT_FALSE(request.text.isEmpty());
  ExpectShownWhole(request);
}

INSTANTIATE_TEST_SUITE_P(MessageBox, MessageBoxPathRow, ::testing::ValuesIn(kPathMessageRows),
                         [](const auto& info) { return test::TestName(info.param.what); });

TEST(MessageBox, AShortMessageKeepsTheSizeQtGivesIt) {
  const struct {
    const char* text;
    forms::MsgIcon icon;
    forms::MsgButtons buttons;
  } cases[] = {
      {"データを書き換えました。", forms::MsgIcon::None, forms::MsgButtons::Ok},
      {"作業を終了しますか？", forms::MsgIcon::Question, forms::MsgButtons::YesNo},
      {"値が無効です。有効値は（0～999）です。", forms::MsgIcon::Warning, forms::MsgButtons::Ok},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    forms::MessageRequest r;
    r.text = QString::fromUtf8(c.text);
    r.caption = QStringLiteral("Mirut_e");
    r.icon = c.icon;
    r.buttons = c.buttons;
    forms::MessageBox box(nullptr, r);
    QMessageBox plain(box.icon(), r.caption, r.text, QMessageBox::NoButton);
    plain.setTextFormat(Qt::PlainText);
    for (QAbstractButton* b : box.buttons()) plain.addButton(box.standardButton(b));
    box.show();
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    EXPECT_EQ(box.size(), plain.size());
  }
}
