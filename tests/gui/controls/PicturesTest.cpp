/*
 * Checks the picture accessors against the shipped resource folder and against temporary copies
 * made by TemporaryResources. It covers that every picture loads, that a loaded picture is one
 * cached object, that a missing file is looked for again on each call, that masks and white areas
 * make pixels transparent, and that the start-up check names the folder and each bad file.
 * Pictures::forgetAll drops the cache so that a test reads its files afresh.
 */
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "gui/controls/Pictures.h"

namespace {

int alphaAt(const QPixmap *pic, int x, int y)
{
    // Converting to ARGB32 first makes qAlpha read a real alpha channel whatever format the pixmap
    // holds.
    return qAlpha(pic->toImage().convertToFormat(QImage::Format_ARGB32).pixel(x, y));
}

} // namespace

TEST(Pictures, EveryShippedPictureIsThereAndReadable)
{
    // Forgetting first makes the pictures load from the real folder rather than from a cache left
    // by an earlier test, and the call at the end keeps this test's pictures from leaking into
    // later ones.
    Pictures::forgetAll();
    // An empty message means no picture is missing or unreadable.
    EXPECT_EQ(Pictures::checkAll(), QString());
    using Accessor = QPixmap *(*)();
    const Accessor buttons[] = {Pictures::AddImage, Pictures::AddPressed, Pictures::AddDisabled,
                                Pictures::RemoveImage, Pictures::RemovePressed, Pictures::RemoveDisabled,
                                Pictures::ActionImage, Pictures::ActionPressed};
    for (Accessor picture : buttons) {
        ASSERT_NE(picture(), nullptr);
        EXPECT_EQ(picture()->height(), 22);
    }
    ASSERT_NE(Pictures::smltrovellaicon(), nullptr);
    ASSERT_NE(Pictures::playlist_icon(), nullptr);
    ASSERT_NE(Pictures::smartplaylist_icon(), nullptr);
    Pictures::forgetAll();
}

TEST(Pictures, OnePictureObjectLoadedOnceForEveryCaller)
{
    TemporaryResources resources;
    QPixmap *first = Pictures::playlist_icon();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(QFile::remove(resources.file("playlist_icon.PNG")));
    // The same pointer comes back after its file is removed, so the first call loaded it once and
    // kept it.
    EXPECT_EQ(Pictures::playlist_icon(), first);   // the file is not read again
}

TEST(Pictures, MissingFileIsLookedForOnEveryCallAndMaskedOnceThere)
{
    TemporaryResources resources(QStringList{"playlist_icon_mask.PNG"});
    // Only the mask and a copy named with a lower-case extension are present. The lookup goes by
    // the exact name, so the picture counts as missing.
    resources.copy("playlist_icon.PNG", "playlist_icon.png");   // the wrong case does not count
    EXPECT_EQ(Pictures::playlist_icon(), nullptr);
    // A second null answer after the first shows a failure is not cached, so the file is looked
    // for again.
    EXPECT_EQ(Pictures::playlist_icon(), nullptr);

    resources.copy("playlist_icon.PNG");
    QPixmap *icon = Pictures::playlist_icon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(alphaAt(icon, 0, 0), 0);       // white in the mask: not drawn
    // The mask decides the alpha: white pixels become fully transparent (0) and black ones fully
    // opaque (255).
    EXPECT_EQ(alphaAt(icon, 8, 8), 255);     // black in the mask: drawn
}

TEST(Pictures, ProgramIconDrawsNothingWhereItIsWhite)
{
    TemporaryResources resources;
    QPixmap *icon = Pictures::smltrovellaicon();
    ASSERT_NE(icon, nullptr);
    QPixmap canvas(icon->size());
    // Painting the icon over plain blue shows which pixels it leaves transparent.
    canvas.fill(QColor(0, 0, 255));
    {
        QPainter painter(&canvas);
        painter.drawPixmap(0, 0, *icon);
    }
    const QImage shown = canvas.toImage();
    EXPECT_EQ(QColor(shown.pixel(1, 1)), QColor(0, 0, 255));          // white corner shows the background
    EXPECT_EQ(QColor(shown.pixel(50, 50)), QColor(198, 40, 40));      // the red centre
    // Only pure white becomes transparent, so a near-white colour is still drawn.
    EXPECT_EQ(QColor(shown.pixel(50, 25)), QColor(250, 248, 235));    // off-white star is drawn
}

TEST(Pictures, StartUpCheckNamesFolderAndEachBadFile)
{
    QStringList names = Pictures::fileNames();
    names.removeAll("sml trovella icon.png");
    names.removeAll("Add_mask.jpg");
    // The folder holds every picture except the program icon and Add_mask.jpg, and the mask is
    // then rewritten as text.
    TemporaryResources resources(names);
    {
        QFile garbage(resources.file("Add_mask.jpg"));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("not a picture");
    }
    const QString message = Pictures::checkAll();
    EXPECT_TRUE(message.contains(resources.path())) << message.toStdString();
    EXPECT_TRUE(message.contains("\"sml trovella icon.png\" (missing)")) << message.toStdString();
    EXPECT_TRUE(message.contains("\"Add_mask.jpg\" (not a readable picture)")) << message.toStdString();
    // Files that are present and readable are not named in the message.
    EXPECT_FALSE(message.contains("AddImage.tiff"));
    EXPECT_EQ(Pictures::smltrovellaicon(), nullptr);   // no crash, no picture
}
