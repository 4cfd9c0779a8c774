#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "core/database/Attributes.h"
#include "core/platform/SpecialFolders.h"
#include "gui/controls/AttributeIcons.h"

namespace {

QImage imageOf(const QPixmap &pic)
{
    return pic.toImage().convertToFormat(QImage::Format_ARGB32);
}

bool isRed(QRgb c)
{
    return qAlpha(c) > 200 && qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90;
}

} // namespace

// Every number of the catalogue has a picture of its own that loads; none of
// them quietly shows the picture of an unknown attribute.
TEST(AttributeIcons, EveryCatalogueNumberHasItsOwnPicture)
{
    AttributeIcons::forgetAll();
    const QImage unknown = imageOf(AttributeIcons::pixmap(9999, true, 32));
    ASSERT_FALSE(unknown.isNull());
    QDir resources(SpecialFolders::resources());
    for (int id : Attributes::ids()) {
        SCOPED_TRACE(id);
        const QString file = AttributeIcons::fileOf(id);
        EXPECT_EQ(file, QStringLiteral("attributes/%1.svg").arg(id));
        ASSERT_TRUE(QFileInfo(resources.filePath(file)).isFile());
        EXPECT_TRUE(QSvgRenderer(resources.filePath(file)).isValid());
        const QPixmap pic = AttributeIcons::pixmap(id, true, 32);
        ASSERT_EQ(pic.size(), QSize(32, 32));
        EXPECT_NE(imageOf(pic), unknown);
        EXPECT_FALSE(AttributeIcons::icon(id, true).isNull());
    }
}

TEST(AttributeIcons, AnUnknownNumberShowsTheGenericPicture)
{
    AttributeIcons::forgetAll();
    EXPECT_EQ(AttributeIcons::fileOf(68), QStringLiteral("attributes/unknown.svg"));
    EXPECT_TRUE(QSvgRenderer(QDir(SpecialFolders::resources()).filePath(QStringLiteral("attributes/unknown.svg"))).isValid());
    const QImage unknown = imageOf(AttributeIcons::pixmap(68, true, 24));
    EXPECT_EQ(imageOf(AttributeIcons::pixmap(500, true, 24)), unknown);
    EXPECT_NE(imageOf(AttributeIcons::pixmap(1, true, 24)), unknown);
}

// An attribute the cache has not is its picture crossed by a red diagonal
// from corner to corner, at every size.
TEST(AttributeIcons, AnAttributeTheCacheHasNotIsCrossedInRed)
{
    AttributeIcons::forgetAll();
    for (int size : {16, 24, 48, 100}) {
        SCOPED_TRACE(size);
        const QImage yes = imageOf(AttributeIcons::pixmap(1, true, size));
        const QImage no = imageOf(AttributeIcons::pixmap(1, false, size));
        ASSERT_EQ(no.size(), QSize(size, size));
        EXPECT_NE(yes, no);
        for (double along : {0.3, 0.5, 0.7}) {
            const int p = int(size * along);
            EXPECT_TRUE(isRed(no.pixel(p, p))) << along;
            EXPECT_FALSE(isRed(yes.pixel(p, p))) << along;
        }
        // The other diagonal stays as it was.
        EXPECT_EQ(no.pixel(size * 3 / 4, size / 4), yes.pixel(size * 3 / 4, size / 4));
    }
}

// Pictures are drawn from the files once per size and kept.
TEST(AttributeIcons, PicturesAreKeptPerSizeOnceDrawn)
{
    TemporaryResources resources(QStringList{});
    QDir().mkpath(resources.file(QStringLiteral("attributes")));
    resources.copy(QStringLiteral("attributes/1.svg"));
    resources.copy(QStringLiteral("attributes/unknown.svg"));
    AttributeIcons::forgetAll();
    const QPixmap small = AttributeIcons::pixmap(1, true, 16);
    const QPixmap large = AttributeIcons::pixmap(1, true, 64);
    ASSERT_TRUE(QFile::remove(resources.file(QStringLiteral("attributes/1.svg"))));
    EXPECT_EQ(AttributeIcons::pixmap(1, true, 16).cacheKey(), small.cacheKey());
    EXPECT_EQ(AttributeIcons::pixmap(1, true, 64).cacheKey(), large.cacheKey());
    // A size not drawn yet falls back to the generic picture now that the file is gone.
    EXPECT_EQ(imageOf(AttributeIcons::pixmap(1, true, 40)), imageOf(AttributeIcons::pixmap(68, true, 40)));
    AttributeIcons::forgetAll();
}

// The icon is drawn from the picture at the size it is shown, not scaled from
// one of a few sizes: a list row of 20 pixels gets a picture drawn at 20.
TEST(AttributeIcons, TheIconIsDrawnAtTheSizeItIsShown)
{
    AttributeIcons::forgetAll();
    const QIcon icon = AttributeIcons::icon(24, false);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(AttributeIcons::icon(24, false).cacheKey(), icon.cacheKey());
    for (int side : {16, 20, 24, 37, 64, 96}) {
        SCOPED_TRACE(side);
        const QPixmap shown = icon.pixmap(QSize(side, side), 1.0);
        EXPECT_EQ(imageOf(shown), imageOf(AttributeIcons::pixmap(24, false, side)));
    }
    QImage painted(QSize(30, 30), QImage::Format_ARGB32);
    painted.fill(Qt::transparent);
    {
        QPainter painter(&painted);
        icon.paint(&painter, QRect(0, 0, 30, 30));
    }
    EXPECT_EQ(painted, imageOf(AttributeIcons::pixmap(24, false, 30)));
    // A disabled row shows it greyed.
    EXPECT_NE(imageOf(icon.pixmap(QSize(24, 24), 1.0, QIcon::Disabled)), imageOf(AttributeIcons::pixmap(24, false, 24)));
}
