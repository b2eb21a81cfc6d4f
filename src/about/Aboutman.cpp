/*
 * Builds the About box and animates its credits. The constructor joins the credit lines into the
 * hidden Memo1 and loads the background into the hidden imgBack; FormCreate then prepares
 * pbxView's canvas and starts Timer1. Each timeout redraws pbxView from those two hidden controls
 * at the positions scroll_ gives, then moves scroll_ on. The OK button and a plain Esc both end in
 * Button1Click, which closes the box. The placement restored in FormCreate is saved under the same
 * key in FormClose.
 */
#include "about/Aboutman.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>

#include "placement/placement.h"
#include "forms/application.h"
#include "forms/fonts.h"

namespace mirut::about {

TfrmAboutMan* frmAboutMan = nullptr;

namespace {

// Blank entries count as lines too: joined with newlines, the 22 entries give the memo 22 blocks,
// and the 11 leading blanks put the title at index 11. Adding or dropping a blank shifts the index
// of everything after it.
const QStringList& CreditLines() {
  static const QStringList lines = {
      QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
      QString(), QString(), QString(),
      QStringLiteral("             ミルタリア"),
      QString(),
      QStringLiteral("           改造プログラム"),
      QString(),
      QStringLiteral("            Version 1.00"),
      QString(),
      QStringLiteral("         Mirut_e 開発チーム"),
      QStringLiteral("              Qt 6 版"),
      QStringLiteral("              (c) 2026"),
      QString(),
      QString(),
  };
  return lines;
}

}  // namespace

TfrmAboutMan::TfrmAboutMan(QWidget* owner)
    : forms::TForm(owner, QRect(489, 354, 344, 302), forms::TPosition::poScreenCenter,
                   forms::TBorderStyle::bsDialog) {
  setWindowTitle(QStringLiteral("About..."));
  SetClientSize(QSize(344, 302));

  Panel1 = new forms::TPanel(this, forms::TPanelBevel::bvLowered, forms::TPanelBevel::bvRaised);
  Panel1->setGeometry(12, 4, 317, 257);

  imgBack = new forms::TImage(Panel1);
  imgBack->AutoSize = true;
  imgBack->setGeometry(8, 52, 300, 200);
  imgBack->SetPicture(QImage(QStringLiteral(":/aboutback.bmp")));
  imgBack->setVisible(false);

  Image2 = new forms::TImage(Panel1);
  Image2->AutoSize = true;
  Image2->setGeometry(12, 12, 32, 32);
  Image2->SetPicture(QImage(QStringLiteral(":/aboutimage.bmp")));

  Label1 = new QLabel(QStringLiteral("Ａｂｏｕｔ 情報"), Panel1);
  Label1->setFont(forms::UiFont(forms::Face::PGothic, 15, true, true));
  Label1->setGeometry(112, 20, 87, 15);

  // Until the first tick the view shows the bare background.
  pbxView = new forms::TImage(Panel1);
  pbxView->setGeometry(8, 52, 300, 200);
  // The same rectangle serves as source and target, so the picture is copied unscaled; it is 300
  // by 200 only after the setGeometry above.
  pbxView->Canvas().CopyRect(pbxView->rect(), imgBack->Picture(), pbxView->rect());

  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setGeometry(120, 268, 101, 25);
  Button1->setAutoDefault(false);
  forms::Handle(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

  Memo1 = new QPlainTextEdit(this);
  Memo1->setFont(forms::UiFont(forms::Face::Gothic, 15, false, true));
  Memo1->setGeometry(20, 224, 301, 29);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setPlainText(CreditLines().join(QLatin1Char('\n')));
  Memo1->setVisible(false);

  Timer1 = new QTimer(this);
  Timer1->setTimerType(Qt::CoarseTimer);
  forms::Handle(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  Button1->setFocus();
  // Comes last because FormCreate uses pbxView, Memo1 and Timer1, which must all exist by then.
  CallFormCreate();
}

// Timer1 is a child, deleted only in the base class's destructor when scroll_ is already gone, so
// it is stopped first. The global is cleared only if it names this box, which leaves a pointer to
// another one alone.
TfrmAboutMan::~TfrmAboutMan() {
  Timer1->stop();
  if (frmAboutMan == this) frmAboutMan = nullptr;
}

void TfrmAboutMan::FormCreate() {
  placement::RestorePlacement(*this, placement::kAboutKey);
  scroll_.Restart();
  forms::TCanvas& canvas = pbxView->Canvas();
  const QFont memo = Memo1->font();
  // The family, hint and pixel size come from the memo. Timer1Timer passes this pixel size to
  // SetMetrics, so it has to be set before the first tick.
  canvas.Font.setFamilies(memo.families());
  canvas.Font.setStyleHint(memo.styleHint());
  canvas.Font.setPixelSize(memo.pixelSize());
  canvas.Font.setItalic(true);
  // The view's text is drawn pixel for pixel, as on the screens the box was designed for; a
  // shadow smoothed into the background would no longer be the shadow's grey.
  canvas.Font.setStyleStrategy(QFont::NoAntialias);
  canvas.SetBrushStyle(forms::TBrushStyle::bsClear);
  Timer1->setInterval(100);
  Timer1->start();
}

// Draws one frame. Copying the whole background first wipes the previous frame; the memo's blocks
// are then walked in order, with i as the line number given to scroll_.
void TfrmAboutMan::Timer1Timer() {
  forms::TCanvas& canvas = pbxView->Canvas();
  const QRect view(0, 0, pbxView->width(), pbxView->height());
  canvas.SetBkMode(forms::TBkMode::Opaque);
  canvas.CopyRect(view, imgBack->Picture(), view);
  canvas.SetBkMode(forms::TBkMode::Transparent);

  const QTextDocument* lines = Memo1->document();
  scroll_.SetMetrics(lines->blockCount(), canvas.Font.pixelSize());
  int i = 0;
  for (QTextBlock line = lines->begin(); line.isValid(); line = line.next(), ++i) {
    const QString text = line.text();
    // Within a line grey goes before black, so where the two overlap the text covers its shadow.
    canvas.FontColor = QColor(128, 128, 128);
    const credits::CreditScroll::Spot shadow = scroll_.Shadow(i);
    canvas.TextOut(shadow.x, shadow.y, text);
    canvas.FontColor = Qt::black;
    const credits::CreditScroll::Spot spot = scroll_.Text(i);
    canvas.TextOut(spot.x, spot.y, text);
  }
  // The step comes after the drawing, so the first frame is shown before anything has moved.
  scroll_.Tick();
}

void TfrmAboutMan::Button1Click() { Close(); }

// Esc with a modifier, such as Shift+Esc, fails the test and goes to the base form with the other
// keys.
void TfrmAboutMan::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    forms::Guarded([this] { Button1Click(); });
    return;
  }
  forms::TForm::keyPressEvent(event);
}

void TfrmAboutMan::FormClose() { placement::SavePlacement(*this, placement::kAboutKey); }

}  // namespace mirut::about
