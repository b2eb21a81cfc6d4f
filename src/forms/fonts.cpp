#include "forms/fonts.h"

#include <QStringList>

namespace mirut::forms {

QFont UiFont(Face face, int pixelHeight, bool bold, bool italic) {
  // Debian has no alias for the designed names, so the fallbacks are listed here.
  static const QStringList kPGothic = {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                                       QStringLiteral("IPAPGothic")};
  static const QStringList kGothic = {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"),
                                      QStringLiteral("IPAGothic")};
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
