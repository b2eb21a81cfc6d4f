// What the windows look like from the start: the icon in the sizes that are shown, and the
// faces they ask for.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>

#include "app/Project1.h"
#include "forms/fonts.h"

using namespace mirut;

TEST(StartupLook, IconHasTheShownSizesOnly) {
  const QIcon icon = app::WindowIcon();
  const QList<QSize> sizes = {{16, 16}, {32, 32}, {48, 48}, {64, 64}};
  EXPECT_EQ(icon.availableSizes(), sizes);
  for (const QSize& size : sizes) {
    EXPECT_EQ(icon.pixmap(size).size(), size);
    EXPECT_TRUE(icon.pixmap(size).hasAlpha());
  }
}

// Off Windows a face that is missing is left out of the list, so that nothing looks it up; the
// ones kept keep the designed order, and the face drawn is the one the whole list gave.
TEST(StartupLook, FacesAreTheDesignedOnesThatExistInTheirOrder) {
  const struct {
    forms::Face face;
    QStringList designed;
  } cases[] = {
      {forms::Face::PGothic,
       {"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic", "Yu Gothic UI", "Meiryo UI", "Meiryo", "Yu Gothic"}},
      {forms::Face::Gothic, {"ＭＳ ゴシック", "MS Gothic", "IPAGothic", "BIZ UDGothic", "Yu Gothic", "Meiryo"}},
  };
  const QStringList present = QFontDatabase::families();
  for (const auto& c : cases) {
    const QFont font = forms::UiFont(c.face, 15, true);
    const QStringList asked = font.families();
    SCOPED_TRACE(asked.join(u',').toStdString());
#ifdef Q_OS_WIN
    EXPECT_EQ(asked, c.designed);
#else
    qsizetype at = 0;
    for (const QString& family : asked) {
      EXPECT_TRUE(present.contains(family, Qt::CaseInsensitive) || asked == c.designed) << family.toStdString();
      at = c.designed.indexOf(family, at);
      ASSERT_GE(at, 0) << family.toStdString() << " out of the designed order";
    }
    for (const QString& family : c.designed) {
      if (present.contains(family, Qt::CaseInsensitive)) {
        EXPECT_TRUE(asked.contains(family)) << family.toStdString() << " is installed";
      }
    }
#endif
    QFont whole = font;
    whole.setFamilies(c.designed);
    EXPECT_EQ(QFontInfo(font).family(), QFontInfo(whole).family());
  }
}
