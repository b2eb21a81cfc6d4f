#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>

class QButtonGroup;
class QGroupBox;

namespace mirut::forms {

// A group box framed as the designer frames it: an etched line with the caption set into its
// top edge, rather than the caption standing above the frame.
QGroupBox* NewGroupBox(const QString& caption, QWidget* parent);

// A radio group: a framed caption with items, of which at most one is selected; none (-1) at start.
class TRadioGroup : public QWidget {
 public:
  TRadioGroup(QWidget* parent, const QString& caption, const QStringList& items);
  int ItemIndex() const;
  void SetItemIndex(int index);
  QWidget* Item(int index) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Arrange();
  QGroupBox* box_;
  QButtonGroup* group_;
  QList<QWidget*> items_;
};

enum class TPanelBevel { bvNone, bvLowered, bvRaised };

// A panel as the form designer draws it: an outer and an inner bevel, each a 1-pixel frame,
// lowered = shadow at top and left, highlight at bottom and right; raised the other way round.
class TPanel : public QWidget {
 public:
  TPanel(QWidget* parent, TPanelBevel outer, TPanelBevel inner);

  TPanelBevel BevelOuter;
  TPanelBevel BevelInner;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

enum class TBrushStyle { bsSolid, bsClear };
enum class TBkMode { Opaque, Transparent };

// Drawing on a picture the way a device context does: text placed by its top-left corner, with
// or without a box of the brush colour behind it. Every change is shown on the owning control.
class TCanvas {
 public:
  TCanvas(QImage& picture, QWidget& owner) : picture_(picture), owner_(owner) {}

  QFont Font;
  QColor FontColor = Qt::black;
  QColor BrushColor = Qt::white;

  TBrushStyle BrushStyle() const { return brush_; }
  // A clear brush also makes text transparent, as selecting it into the device context does.
  void SetBrushStyle(TBrushStyle style);
  void SetBkMode(TBkMode mode) { bk_ = mode; }

  void CopyRect(const QRect& dest, const QImage& source, const QRect& sourceRect);
  void TextOut(int x, int y, const QString& text);

 private:
  QImage& picture_;
  QWidget& owner_;
  TBrushStyle brush_ = TBrushStyle::bsSolid;
  TBkMode bk_ = TBkMode::Opaque;
};

// An image control: shows its picture at its top-left corner; with AutoSize it takes the
// picture's size. Drawing on its canvas gives it a picture of its own size first, if it has none.
class TImage : public QWidget {
 public:
  explicit TImage(QWidget* parent);

  bool AutoSize = false;
  const QImage& Picture() const { return picture_; }
  void SetPicture(const QImage& picture);
  TCanvas& Canvas();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateOpacity();

  QImage picture_;
  TCanvas canvas_;
};

}  // namespace mirut::forms
