#include "forms/fonts.h"

#include <QFontDatabase>
#include <QStringList>

#ifdef Q_OS_WIN
#include <QByteArray>
#include <QRawFont>
#include <QtEndian>
#endif

namespace mirut::forms {

#ifdef Q_OS_WIN
namespace {

// Whether the face that draws the font's Japanese text asks, in its 'gasp' table, to be drawn
// without smoothing (neither grey-scale nor ClearType's) at the font's size.
bool FaceAsksForNoSmoothing(const QFont& font) {
  const QByteArray gasp = QRawFont::fromFont(font, QFontDatabase::Japanese).fontTable("gasp");
  const auto field = [&gasp](qsizetype at) { return qFromBigEndian<quint16>(gasp.constData() + at); };
  if (gasp.size() < 4) return false;
  constexpr quint16 kSmoothed = 0x0002 | 0x0008;  // GASP_DOGRAY, GASP_SYMMETRIC_SMOOTHING
  // A version, a count, then (largest size in pixels, behaviour) ranges in ascending order.
  const qsizetype ranges = field(2);
  for (qsizetype i = 0; i < ranges && 8 + 4 * i <= gasp.size(); ++i) {
    if (font.pixelSize() <= field(4 + 4 * i)) return (field(6 + 4 * i) & kSmoothed) == 0;
  }
  return false;
}

}  // namespace
#endif

#ifndef Q_OS_WIN
namespace {

// The designed list without the faces this system lacks, in the designed order. Qt looks a
// missing family up again, through fontconfig's substitutions, for every font it has not yet
// matched; asked for faces that exist, it matches at once. When none of them exists, the list
// stays whole and Qt falls back as it would have.
QStringList Installed(const QStringList& designed) {
  static const QStringList present = QFontDatabase::families();
  QStringList kept;
  for (const QString& family : designed) {
    if (present.contains(family, Qt::CaseInsensitive)) kept << family;
  }
  return kept.isEmpty() ? designed : kept;
}

}  // namespace
#endif

QFont UiFont(Face face, int pixelHeight, bool bold, bool italic) {
  // The designed faces, by their Japanese and English names; then the faces metric-compatible
  // with them (IPA's, on Debian and wherever a user installed them); then the Japanese faces that
  // a Windows without the designed ones may have. Labels grow where a face is wider.
  static const QStringList kPGothic = {
      QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"),
      QStringLiteral("Yu Gothic UI"),   QStringLiteral("Meiryo UI"),  QStringLiteral("Meiryo"),
      QStringLiteral("Yu Gothic")};
  static const QStringList kGothic = {
      QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic"),
      QStringLiteral("BIZ UDGothic"), QStringLiteral("Yu Gothic"), QStringLiteral("Meiryo")};
#ifdef Q_OS_WIN
  // The windows ask for the designed faces by name, as they were designed.
  const QStringList& families = face == Face::PGothic ? kPGothic : kGothic;
#else
  static const QStringList kPGothicHere = Installed(kPGothic);
  static const QStringList kGothicHere = Installed(kGothic);
  const QStringList& families = face == Face::PGothic ? kPGothicHere : kGothicHere;
#endif
  QFont font(families.constFirst());
  font.setFamilies(families);
  font.setStyleHint(face == Face::PGothic ? QFont::SansSerif : QFont::Monospace);
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  font.setItalic(italic);
#ifdef Q_OS_WIN
  // Neither the designed faces nor IPA's have a bold of their own, so the system makes it from
  // the regular face. Drawn unsmoothed, as these faces ask to be at the windows' sizes, GDI's
  // emboldening adds whole pixels; Wine smooths a made-up bold whatever the face asks, and then
  // it shows as a faint grey edge on regular strokes.
  if (bold && FaceAsksForNoSmoothing(font)) font.setStyleStrategy(QFont::NoAntialias);
#endif
  return font;
}

}  // namespace mirut::forms
