// The controls designed bold are bold on screen: the face the system matched says so, and the
// text drawn in it carries clearly more ink than the same text drawn regular. Where a face has
// no bold of its own (IPA's), the bold is made from the regular one, and that is what is drawn.
// Part of Layout, so that it also runs where no Japanese face is installed; there the glyphs
// are boxes, and only the matched weight is looked at.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QAbstractButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <string>
#include <vector>

#include "about/Aboutman.h"
#include "app/Unit1.h"
#include "editors/Unit2.h"
#include "editors/Unit3.h"
#include "forms/controls.h"
#include "forms/tab_control.h"
#include "support/temp_dir.h"

using namespace mirut;

namespace {

// A text as a control draws it: in which font.
struct Drawn {
  std::string what;
  QFont font;
  QString text;
};

// What the control draws. An edit field shows numbers; a combo box the entry in its edit; a tab
// control its tabs' labels; a radio group its caption and its items.
std::vector<Drawn> TextsOf(const std::string& name, QWidget* control) {
  std::vector<Drawn> drawn;
  if (!control) {
    ADD_FAILURE() << name << " not found";
    return drawn;
  }
  if (auto* tabs = qobject_cast<forms::TTabControl*>(control)) {
    for (int i = 0; i < tabs->Tabs()->count(); ++i)
      drawn.push_back({name + " tab " + std::to_string(i), tabs->Tabs()->font(), tabs->Tabs()->tabText(i)});
  } else if (auto* group = dynamic_cast<forms::TRadioGroup*>(control)) {
    QGroupBox* box = group->findChild<QGroupBox*>();
    if (box) drawn.push_back({name + " caption", box->font(), box->title()});
    for (int i = 0; group->Item(i); ++i) {
      auto* item = qobject_cast<QRadioButton*>(group->Item(i));
      if (item) drawn.push_back({name + " item " + std::to_string(i), item->font(), item->text()});
    }
    if (!box || drawn.size() < 3) ADD_FAILURE() << name << " lacks its caption or items";
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    for (int i = 0; i < combo->count(); ++i)
      drawn.push_back({name + " entry " + std::to_string(i), combo->lineEdit()->font(), combo->itemText(i)});
  } else if (qobject_cast<QLineEdit*>(control)) {
    drawn.push_back({name, control->font(), QStringLiteral("0123456789")});
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    drawn.push_back({name, label->font(), label->text()});
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    drawn.push_back({name, button->font(), button->text()});
  } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
    drawn.push_back({name, box->font(), box->title()});
  } else {
    ADD_FAILURE() << name << " is no control that shows a text";
  }
  return drawn;
}

// The ink of the text drawn black on white in the font: how dark its pixels are, summed, in
// pixels of full black (so that a thin diagonal stroke's widening counts as much as a straight one's).
double Ink(const QFont& font, const QString& text) {
  const QFontMetrics metrics(font);
  const QRect box = metrics.boundingRect(text).adjusted(-8, -4, 8, 4);
  QImage image(box.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(-box.topLeft(), text);
  }
  double ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) ink += (255 - qGray(line[x])) / 255.0;
  }
  return ink;
}

// The face the system matched holds Japanese glyphs (without one they are drawn as boxes).
bool JapaneseFace(const QFont& font) {
  return QFontDatabase::writingSystems(QFontInfo(font).family()).contains(QFontDatabase::Japanese);
}

void ExpectBold(const Drawn& d, bool italic) {
  SCOPED_TRACE(d.what + ": \"" + d.text.toStdString() + "\"");
  const QFontInfo matched(d.font);
  const std::string face = matched.family().toStdString() + " " + matched.styleName().toStdString() +
                           ", weight " + std::to_string(matched.weight());
  EXPECT_GE(matched.weight(), QFont::Bold) << face;
  EXPECT_EQ(matched.italic(), italic) << face;
  ASSERT_FALSE(d.text.isEmpty());
  // Where the system has a Japanese face the text is drawn in one, so the ink is looked at.
  if (!JapaneseFace(d.font)) {
    EXPECT_TRUE(QFontDatabase::families(QFontDatabase::Japanese).isEmpty()) << face;
    return;
  }
  QFont regular = d.font;
  regular.setWeight(QFont::Normal);
  const double bold = Ink(d.font, d.text), plain = Ink(regular, d.text);
  // Bold strokes are half as wide again at these sizes; a faint made-up bold (a grey edge on
  // regular strokes) adds a quarter to a third.
  EXPECT_GT(bold, plain * 1.4) << face << ": ink of " << bold << " pixels drawn, " << plain << " regular";
}

// Every control that the window's design makes bold (by name, "Label" and 1 … n being Label1 …
// Labeln), with what it draws.
std::vector<Drawn> Named(QWidget& window, const std::string& stem, int first, int last) {
  std::vector<Drawn> drawn;
  for (int n = first; n <= last; ++n) {
    const std::string name = stem + std::to_string(n);
    for (Drawn& d : TextsOf(name, window.findChild<QWidget*>(QString::fromStdString(name)))) drawn.push_back(d);
  }
  return drawn;
}

void Append(std::vector<Drawn>& to, const std::vector<Drawn>& more) { to.insert(to.end(), more.begin(), more.end()); }

void ExpectAllBold(forms::TForm& window, const std::vector<Drawn>& drawn, bool italic = false) {
  SCOPED_TRACE(window.metaObject()->className());
  EXPECT_FALSE(drawn.empty());
  for (const Drawn& d : drawn) ExpectBold(d, italic);
}

void ShowWindow(forms::TForm& window) {
  window.Show();  // a style may still change fonts when it polishes the controls
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
}

}  // namespace

TEST(Layout, ControlsDesignedBoldAreDrawnBold) {
  test::IsolatedHome home;
  {
    app::TForm1 menu;
    ShowWindow(menu);
    std::vector<Drawn> drawn = TextsOf("RadioGroup1", menu.RadioGroup1);
    Append(drawn, TextsOf("Button1", menu.Button1));
    Append(drawn, TextsOf("Button2", menu.Button2));
    ExpectAllBold(menu, drawn);
    menu.Close();
  }
  {
    editors::TForm2 status(nullptr);
    ShowWindow(status);
    std::vector<Drawn> drawn = TextsOf("TabControl1", status.findChild<QWidget*>(QStringLiteral("TabControl1")));
    Append(drawn, TextsOf("ComboBox1", status.findChild<QWidget*>(QStringLiteral("ComboBox1"))));
    Append(drawn, Named(status, "Label", 1, 22));  // Panel1's and Panel2's labels among them
    Append(drawn, Named(status, "Edit", 1, 14));
    Append(drawn, Named(status, "Button", 1, 6));
    ExpectAllBold(status, drawn);
    status.Close();
  }
  {
    editors::TForm3 items(nullptr);
    ShowWindow(items);
    std::vector<Drawn> drawn = Named(items, "GroupBox", 1, 4);
    Append(drawn, Named(items, "Label", 1, 52));
    Append(drawn, Named(items, "Edit", 1, 52));
    Append(drawn, Named(items, "Button", 1, 10));
    ExpectAllBold(items, drawn);
    items.Close();
  }
  {
    about::TfrmAboutMan about(nullptr);
    ShowWindow(about);
    ExpectAllBold(about, TextsOf("Label1", about.Label1), true);
    about.Close();
  }
}
