// The About box: its controls, the credits drawn over the background, and its life as a modal
// window opened and destroyed by an editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <map>

#include "about/Aboutman.h"
#include "forms/fonts.h"
#include "placement/placement.h"
#include "platform/regstore.h"
#include "support/fake_ui.h"
#include "support/temp_dir.h"

using namespace mirut;
using about::TfrmAboutMan;

namespace {

// Pixels are compared with these colours exactly, so a blended edge pixel would match neither.
const QRgb kGrey = qRgb(128, 128, 128);
const QRgb kBlack = qRgb(0, 0, 0);

// An About box that is built but never shown. Members are constructed in this order and destroyed
// in reverse, so home and ui are in place for the form's whole life, and background can read the
// form's picture.
struct Box {
  test::IsolatedHome home;
  test::FakeUi ui;
  TfrmAboutMan form{nullptr};
  // The picture is palette-based; converted to RGB32 it can be compared with the drawn view as a
  // whole image as well as by pixel.
  QImage background = form.imgBack->Picture().convertToFormat(QImage::Format_RGB32);

  // The view after the given number of ticks; the timer itself is kept out of the way.
  QImage After(int ticks) {
    // With the timer stopped, the loop alone advances the credits. Ticks add up over calls:
    // After(418) followed by After(1) leaves the form at 419 ticks.
    form.Timer1->stop();
    for (int i = 0; i < ticks; ++i) form.Timer1Timer();
    return form.pbxView->Picture();
  }
};

// The first row of the view in which anything was drawn over the background, -1 if none.
int FirstDrawnRow(const QImage& view, const QImage& background) {
  // Rows are scanned from the top, so the first difference gives the highest row drawn.
  for (int y = 0; y < view.height(); ++y) {
    for (int x = 0; x < view.width(); ++x) {
      if (view.pixel(x, y) != background.pixel(x, y)) return y;
    }
  }
  return -1;
}

// One entry per text block, empty ones included, so an index here is a line's place in the memo.
QStringList MemoLines(const QPlainTextEdit& memo) {
  QStringList lines;
  for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next()) lines << b.text();
  return lines;
}

// Runs fn inside the modal loop of the next About box and closes the box afterwards whatever fn
// found, so a failing check cannot leave the test waiting.
void OpenAndThen(std::function<void(TfrmAboutMan&)> fn) {
  // Registered before the box opens, because the call that shows it returns only after the box has
  // closed.
  test::WhenModal([fn](QWidget* w) {
    auto* box = qobject_cast<TfrmAboutMan*>(w);
    ASSERT_NE(box, nullptr);
    // Closing from a destructor also covers fn being left early by an exception.
    struct CloseAtEnd {
      TfrmAboutMan* box;
      ~CloseAtEnd() {
        // fn may have closed the box itself, as the tests that press OK do.
        if (box->isVisible()) box->Close();
      }
    } closeAtEnd{box};
    fn(*box);
  });
  forms::ShowModalAndDestroy(about::frmAboutMan, nullptr);
}

// Keeps the event loop turning for at least ms milliseconds, so timers fire and paints are
// delivered; a plain sleep would hold both back.
void ProcessEventsFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

TEST(AboutBox, WindowAndControlsAreAsDesigned) {
  Box b;
  TfrmAboutMan& f = b.form;
  EXPECT_EQ(f.windowTitle(), "About...");
  EXPECT_EQ(f.size(), QSize(344, 302));
  EXPECT_EQ(f.minimumSize(), QSize(344, 302)) << "a dialog border cannot be resized";
  EXPECT_EQ(f.maximumSize(), QSize(344, 302));
  EXPECT_TRUE(f.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
  // No placement has been stored at this point; the reopening test at the end expects poDesigned
  // once one has.
  EXPECT_EQ(f.Position, forms::TPosition::poScreenCenter);

  // Each geometry is relative to the parent named beside it: pbxView at (8, 52) in Panel1, itself
  // at (12, 4), lies at (20, 56) in the form.
  const struct {
    const char* name;
    QWidget* control;
    QWidget* parent;
    QRect geometry;
    bool visible;
  } controls[] = {
      {"Panel1", f.Panel1, &f, QRect(12, 4, 317, 257), true},
      {"imgBack", f.imgBack, f.Panel1, QRect(8, 52, 300, 200), false},
      {"Image2", f.Image2, f.Panel1, QRect(12, 12, 32, 32), true},
      {"Label1", f.Label1, f.Panel1, QRect(112, 20, 87, 15), true},
      {"pbxView", f.pbxView, f.Panel1, QRect(8, 52, 300, 200), true},
      {"Button1", f.Button1, &f, QRect(120, 268, 101, 25), true},
      {"Memo1", f.Memo1, &f, QRect(20, 224, 301, 29), false},
  };
  for (const auto& c : controls) {
    EXPECT_EQ(c.control->parentWidget(), c.parent) << c.name;
    EXPECT_EQ(c.control->geometry(), c.geometry) << c.name;
    // isHidden rather than isVisible: the form is not shown in this test, and isVisible would be
    // false for every control.
    EXPECT_EQ(!c.control->isHidden(), c.visible) << c.name;
  }
  EXPECT_EQ(f.Panel1->BevelOuter, forms::TPanelBevel::bvLowered);
  EXPECT_EQ(f.Panel1->BevelInner, forms::TPanelBevel::bvRaised);
  // Qt lists siblings from bottom to top of the stack. The two share one rectangle, so this order
  // decides which covers the other.
  EXPECT_TRUE(f.Panel1->children().indexOf(f.pbxView) > f.Panel1->children().indexOf(f.imgBack))
      << "the view must lie over the background";

  EXPECT_EQ(f.imgBack->Picture().size(), QSize(300, 200));
  EXPECT_EQ(f.imgBack->Picture().colorCount(), 256);
  EXPECT_EQ(f.Image2->Picture().size(), QSize(32, 32));
  EXPECT_EQ(f.Image2->Picture().colorCount(), 16);

  EXPECT_EQ(f.Label1->text(), "Ａｂｏｕｔ 情報");
  EXPECT_EQ(f.Label1->font().families(), forms::UiFont(forms::Face::PGothic, 15).families());
  EXPECT_EQ(f.Label1->font().pixelSize(), 15);
  EXPECT_TRUE(f.Label1->font().bold());
  EXPECT_TRUE(f.Label1->font().italic());
  EXPECT_EQ(f.Button1->text(), "OK");
  EXPECT_EQ(f.Memo1->font().families(), forms::UiFont(forms::Face::Gothic, 15).families());
  EXPECT_EQ(f.Memo1->font().pixelSize(), 15);
  EXPECT_TRUE(f.Memo1->font().italic());
  EXPECT_FALSE(f.Memo1->font().bold());

  EXPECT_FALSE(f.Timer1->isSingleShot());
  EXPECT_EQ(f.Timer1->interval(), 100);
  EXPECT_TRUE(f.Timer1->isActive());
  // The timer runs from construction, but no event loop has turned yet, so the credits have not
  // moved.
  EXPECT_EQ(f.Scroll().Offset(), 0);
}

TEST(AboutBox, MemoHoldsTheCreditLines) {
  Box b;
  const QStringList lines = MemoLines(*b.form.Memo1);
  // Fatal on a mismatch, since the loop below indexes all 22 lines.
  ASSERT_EQ(lines.size(), 22);
  const std::map<int, QString> fixed = {
      {12, QString(13, ' ') + "ミルタリア"},
      {14, QString(11, ' ') + "改造プログラム"},
      {16, QString(12, ' ') + "Version 1.00"},
  };
  for (int n = 1; n <= 22; ++n) {
    const QString& line = lines[n - 1];
    if (fixed.count(n)) {
      EXPECT_EQ(line, fixed.at(n)) << "line " << n;
    } else if (n >= 18 && n <= 20) {
      EXPECT_FALSE(line.trimmed().isEmpty()) << "credit line " << n;
    } else {
      EXPECT_TRUE(line.isEmpty()) << "line " << n;
    }
  }
}

TEST(AboutBox, CanvasTakesTheMemosFaceAndSizeInItalicWithAClearBrush) {
  Box b;
  forms::TCanvas& canvas = b.form.pbxView->Canvas();
  EXPECT_EQ(canvas.Font.families(), b.form.Memo1->font().families());
  EXPECT_EQ(canvas.Font.pixelSize(), 15);
  EXPECT_TRUE(canvas.Font.italic());
  EXPECT_EQ(canvas.BrushStyle(), forms::TBrushStyle::bsClear);
  // Pitch and line count are read after a first tick. Their product, 22 * 19 = 418, is the scroll
  // distance of a whole round.
  b.After(1);
  EXPECT_EQ(b.form.Scroll().Pitch(), 19);
  EXPECT_EQ(b.form.Scroll().Lines(), 22);
}

TEST(AboutBox, PanelBevelsAreLoweredOutsideAndRaisedInside) {
  Box b;
  const QImage panel = b.form.Panel1->grab().toImage();
  ASSERT_EQ(panel.size(), QSize(317, 257));
  const QRgb dark = b.form.Panel1->palette().color(QPalette::Dark).rgb();
  const QRgb light = b.form.Panel1->palette().color(QPalette::Light).rgb();
  // Were the two colours equal, the pixel checks below could not tell a raised bevel from a
  // lowered one.
  ASSERT_NE(dark, light);
  const int w = panel.width(), h = panel.height();
  // The outer frame lies on columns 0 and 316 and rows 0 and 256, the inner one a pixel further
  // in. The corner entries settle which edge's colour wins where two edges meet.
  const struct {
    const char* where;
    int x, y;
    QRgb colour;
  } pixels[] = {
      {"outer left", 0, h / 2, dark},        {"outer top", w / 2, 0, dark},
      {"outer top-left", 0, 0, dark},        {"outer right", w - 1, h / 2, light},
      {"outer bottom", w / 2, h - 1, light}, {"outer top-right", w - 1, 0, light},
      {"outer bottom-left", 0, h - 1, light}, {"inner left", 1, h / 2, light},
      {"inner top", w / 2, 1, light},        {"inner right", w - 2, h / 2, dark},
      {"inner bottom", w / 2, h - 2, dark},  {"inner top-right", w - 2, 1, dark},
  };
  for (const auto& p : pixels) EXPECT_EQ(panel.pixel(p.x, p.y), p.colour) << p.where;
  EXPECT_NE(panel.pixel(2, h / 2), dark) << "each bevel is one pixel wide";
  EXPECT_NE(panel.pixel(2, h / 2), light);
}

TEST(AboutBox, EmptyLinesDrawNothingButKeepTheirPitch) {
  Box b;
  // The first tick draws at offset 0: the eleven empty lines fill the view, the heading line
  // starts 11 pitches down, below it.
  EXPECT_EQ(b.After(1), b.background);
  // Later ticks: nothing is drawn above the heading line, which stands at 11 * 19 + offset.
  int ticks = 1;
  // A tick draws first and then moves up one pixel, so drawing at offset -20 takes 21 ticks in
  // total. One has already run, hence 20 more; for -60 it is 61 - 21 = 40.
  for (int offset : {-20, -60, -100}) {
    const QImage view = b.After(-offset + 1 - ticks);
    ticks = -offset + 1;
    const int top = 11 * 19 + offset;
    const int row = FirstDrawnRow(view, b.background);
    // The lower bound also fails when nothing was drawn, as the row is then -1.
    EXPECT_GE(row, top) << "offset " << offset;
    EXPECT_LT(row, top + 19) << "offset " << offset;
  }
}

TEST(AboutBox, EachLineIsBlackOverAGreyShadowOnTheBareBackground) {
  Box b;
  // Drawn at offset -99: "ミルタリア" stands at y 110, "改造プログラム" at 148.
  const QImage view = b.After(100);
  // pairs counts grey pixels with black 3 up and left, text the black pixels whose shadow place
  // lies inside the view, shadowUnderText those of them with something drawn there, foreign any
  // other colour.
  int pairs = 0, text = 0, shadowUnderText = 0, foreign = 0;
  QString firstForeign;
  for (int y = 0; y < view.height(); ++y) {
    for (int x = 0; x < view.width(); ++x) {
      const QRgb c = view.pixel(x, y);
      if (c == b.background.pixel(x, y)) continue;
      // No box behind the text: every pixel drawn is a text or a shadow pixel.
      if (c != kGrey && c != kBlack) {
        if (foreign++ == 0) firstForeign = QStringLiteral("%1,%2 is %3").arg(x).arg(y).arg(c, 0, 16);
        continue;
      }
      if (c == kGrey && x >= 3 && y >= 3 && view.pixel(x - 3, y - 3) == kBlack) ++pairs;
      // Black pixels in the last 3 columns or rows are left out, because their shadow would fall
      // outside the view.
      if (c == kBlack && x + 3 < view.width() && y + 3 < view.height()) {
        ++text;
        // The shadow is the same text 3 pixels right and down: under every text pixel there
        // is shadow, unless text covers it.
        if (view.pixel(x + 3, y + 3) != b.background.pixel(x + 3, y + 3)) ++shadowUnderText;
      }
    }
  }
  // These two minimums keep the equality below from passing as 0 == 0 on a view without text.
  EXPECT_GT(pairs, 50);
  EXPECT_GT(text, 100);
  EXPECT_EQ(shadowUnderText, text);
  EXPECT_EQ(foreign, 0) << "the first: " << firstForeign.toStdString();
  EXPECT_GE(FirstDrawnRow(view, b.background), 110) << "nothing is drawn above the heading line";
}

// The 22 lines of 19 pixels are 418 high, so at offset -418 the last one has just left the top.
// The next tick resets the offset to 0, which makes a round 419 ticks.
TEST(AboutBox, CreditsStartOverAfter419Ticks) {
  Box b;
  b.After(418);
  EXPECT_EQ(b.form.Scroll().Offset(), -418);
  b.After(1);
  EXPECT_EQ(b.form.Scroll().Offset(), 0);
  EXPECT_EQ(b.After(1), b.background) << "the round begins again with the empty lines";
}

TEST(AboutBox, OpensModallyCentredScrollsByItselfAndOkClosesIt) {
  test::IsolatedHome home;
  test::FakeUi ui;
  // The checks in the callback count only if it ran; without this flag a box that never opened
  // would go unnoticed.
  bool seen = false;
  OpenAndThen([&](TfrmAboutMan& box) {
    seen = true;
    EXPECT_EQ(about::frmAboutMan, &box);
    EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(box.BoundsRect().topLeft(),
              QPoint((s.width() - box.Width()) / 2, (s.height() - box.Height()) / 2));
    // The timer moves the credits on its own.
    QElapsedTimer t;
    // The wait ends at the second tick, normally after about 200 ms; the 5 second limit turns a
    // dead timer into a failed check, not a hang.
    t.start();
    while (box.Scroll().Offset() > -2 && t.elapsed() < 5000) ProcessEventsFor(20);
    EXPECT_LE(box.Scroll().Offset(), -2);
    QTest::mouseClick(box.Button1, Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
  });
  EXPECT_TRUE(seen);
  // The box has been destroyed by now, and the global pointer must not be left pointing at it.
  EXPECT_EQ(about::frmAboutMan, nullptr);
  EXPECT_TRUE(ui.messages.empty());
}

TEST(AboutBox, ATickRepaintsOnlyTheView) {
  test::IsolatedHome home;
  test::FakeUi ui;
  OpenAndThen([&](TfrmAboutMan& box) {
    ProcessEventsFor(300);  // the first paint of the window is done
    // Counts paint events per widget. Returning false passes each event on, so the widgets still
    // paint as usual.
    struct Counter : QObject {
      std::map<QObject*, int> paints;
      bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints[o];
        return false;
      }
    } counter;
    // Panel1 and the form lie behind the view. Qt paints the parent behind a child that is not
    // opaque, so their zero counts also depend on the view painting its whole area.
    const QList<QWidget*> others = {&box, box.Panel1, box.Image2, box.Label1, box.Button1};
    for (QWidget* w : others) w->installEventFilter(&counter);
    box.pbxView->installEventFilter(&counter);
    const int before = box.Scroll().Offset();
    QElapsedTimer t;
    t.start();
    while (box.Scroll().Offset() > before - 3 && t.elapsed() < 5000) ProcessEventsFor(20);
    // Gives the repaint requested by the last tick time to arrive before the counts are read.
    ProcessEventsFor(50);
    // Two paints suffice for three ticks, because Qt may merge update requests that are still
    // pending.
    EXPECT_GE(counter.paints[box.pbxView], 2);
    for (QWidget* w : others) EXPECT_EQ(counter.paints[w], 0) << w->metaObject()->className();
  });
}

TEST(AboutBox, ReopeningRestartsTheCreditsWhereTheWindowWasLeft) {
  test::IsolatedHome home;
  test::FakeUi ui;
  // The size equals the fixed window size, so only the position differs from the default.
  const QRect moved(100, 120, 344, 302);
  OpenAndThen([&](TfrmAboutMan& box) {
    // A tick from the running timer would make the offset after the 50 calls uncertain.
    box.Timer1->stop();
    for (int i = 0; i < 50; ++i) box.Timer1Timer();
    EXPECT_EQ(box.Scroll().Offset(), -50);
    // Moved before closing: the registry checks below expect the bounds the box had when it
    // closed.
    box.SetBounds(moved);
    box.Button1Click();
  });
  platform::Registry reg;
  ASSERT_TRUE(reg.OpenKey(placement::kAboutKey, false));
  EXPECT_EQ(reg.ReadInteger("Left"), 100);
  EXPECT_EQ(reg.ReadInteger("Top"), 120);
  EXPECT_EQ(reg.ReadInteger("Width"), 344);
  EXPECT_EQ(reg.ReadInteger("Height"), 302);
  OpenAndThen([&](TfrmAboutMan& box) {
    // The second box is a new form, so scrolling starts at 0 although the position is restored.
    // The check relies on running before the first tick, due 100 ms after the timer starts.
    EXPECT_EQ(box.Scroll().Offset(), 0);
    EXPECT_EQ(box.Position, forms::TPosition::poDesigned);
    EXPECT_EQ(box.BoundsRect(), moved);
  });
  EXPECT_EQ(about::frmAboutMan, nullptr);
  EXPECT_TRUE(ui.messages.empty());
}
