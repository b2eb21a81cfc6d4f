#include "forms/fonts.h"

#include <QStringList>

namespace mirut::forms {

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
  const QStringList& families = face == Face::PGothic ? kPGothic : kGothic;
  QFont font(families.constFirst());
  font.setFamilies(families);
  font.setStyleHint(face == Face::PGothic ? QFont::SansSerif : QFont::Monospace);
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

}  // namespace mirut::forms
