/*
 * Checks UtilityButton's size, its click rule and which picture it draws in the normal, pressed,
 * disabled and per-type states. It grabs the widget and compares one pixel at kGlyph with the same
 * pixel of the expected picture. The fixture puts TemporaryResources first so that the pictures
 * come from copies read afresh before SetUp builds the button. The last test empties the resources
 * to show the button still sizes itself and clicks with no pictures.
 */
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "gui/controls/Pictures.h"
#include "gui/controls/UtilityButton.h"

namespace {

// The glyph's centre: opaque in every picture and different in each state.
const QPoint kGlyph(12, 11);

QRgb shownAt(UtilityButton &button, QPoint p = kGlyph)
{
    // grab renders the widget as it would be drawn now, so the pixel shows the picture picked for
    // the current state.
    return button.grab().toImage().pixel(p);
}

QRgb pictureAt(QPixmap *picture, QPoint p = kGlyph)
{
    return picture->toImage().pixel(p);
}

struct Fixture : ::testing::Test {
    // Declared first so the resource folder is switched before the button loads pictures and
    // switched back only after the window has gone.
    TemporaryResources resources;
    QWidget window;
    UtilityButton *button = nullptr;

    void SetUp() override
    {
        window.resize(200, 100);
        button = new UtilityButton(UtilityButton::AddType, &window);
        // The 60x30 frame is only a starting point. The button keeps the position but takes the
        // picture's width and a height of 22.
        button->setGeometry(20, 40, 60, 30);   // the window's size is replaced by the picture's
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

using UtilityButtonTest = Fixture;

} // namespace

TEST_F(UtilityButtonTest, TakesItsPictureWidthAndHeight22)
{
    EXPECT_EQ(button->width(), Pictures::AddImage()->width());
    EXPECT_EQ(button->height(), 22);
    EXPECT_EQ(button->pos(), QPoint(20, 40));
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
}

TEST_F(UtilityButtonTest, ActionOnlyWhenReleasedWithinTheEdges)
{
    const int w = button->width(), h = button->height();
    // The release counts when it lands from 0 to w and from 0 to h with both edges included, so w
    // and h themselves still act and one pixel beyond either edge does not.
    const struct { QPoint release; bool action; } cases[] = {
        {{0, 0}, true}, {{w, h}, true}, {{w, 5}, true}, {{5, h}, true},
        {{w + 1, 5}, false}, {{5, h + 1}, false}, {{-1, 5}, false}, {{5, -1}, false},
    };
    for (const auto &c : cases) {
        QSignalSpy actions(button, &UtilityButton::Action);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(button, Qt::LeftButton, {}, c.release);
        EXPECT_EQ(actions.count(), c.action ? 1 : 0) << c.release.x() << "," << c.release.y();
        // Pressed is cleared after every release, wherever it lands.
        EXPECT_FALSE(button->Pressed);
    }
}

TEST_F(UtilityButtonTest, DrawsPressedWhileHeldOverItAndNormalOtherwise)
{
    const QRgb normal = pictureAt(Pictures::AddImage());
    const QRgb pressed = pictureAt(Pictures::AddPressed());
    ASSERT_NE(normal, pressed);
    EXPECT_EQ(shownAt(*button), normal);

    QSignalSpy actions(button, &UtilityButton::Action);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    // A press inside sets both Pressed and MouseIn, and the pressed picture is drawn.
    EXPECT_TRUE(button->Pressed && button->MouseIn);
    EXPECT_EQ(shownAt(*button), pressed);

    // x 60 is past the button's picture width, so the pointer counts as outside and the normal
    // picture is drawn while the button is still held.
    QTest::mouseMove(button, QPoint(60, 5));          // dragged off the button
    EXPECT_FALSE(button->MouseIn);
    EXPECT_EQ(shownAt(*button), normal);
    QTest::mouseMove(button, QPoint(6, 6));           // and back on
    EXPECT_EQ(shownAt(*button), pressed);
    QTest::mouseMove(button, QPoint(60, 5));
    // Releasing outside after dragging away gives no Action.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(60, 5));
    EXPECT_EQ(actions.count(), 0);
    EXPECT_EQ(shownAt(*button), normal);

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(actions.count(), 1);
    // After a click MouseIn stays set until the pointer leaves, but with Pressed cleared the
    // normal picture is drawn.
    EXPECT_TRUE(button->MouseIn);                     // stays until the pointer leaves
    EXPECT_EQ(shownAt(*button), normal);
}

TEST_F(UtilityButtonTest, DisabledDrawsItsDisabledPictureAndNeverActs)
{
    QSignalSpy actions(button, &UtilityButton::Action);
    button->setEnabled(false);
    EXPECT_EQ(shownAt(*button), pictureAt(Pictures::AddDisabled()));
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    // A disabled button keeps its disabled picture while pressed and never raises Action.
    EXPECT_EQ(shownAt(*button), pictureAt(Pictures::AddDisabled()));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(actions.count(), 0);
}

TEST_F(UtilityButtonTest, TypesChangeThePictureSet)
{
    button->SetType(UtilityButton::RemoveType);
    EXPECT_EQ(shownAt(*button), pictureAt(Pictures::RemoveImage()));

    // The action type's disabled look matches its enabled one pixel for pixel.
    button->SetType(UtilityButton::ActionType);       // disabled looks like enabled
    const QImage enabled = button->grab().toImage();
    button->setEnabled(false);
    EXPECT_EQ(button->grab().toImage(), enabled);

    // An unknown type number leaves the picture and the height of 22 as they were.
    button->SetType(7);                               // unknown: nothing changes, nothing breaks
    EXPECT_EQ(button->grab().toImage(), enabled);
    EXPECT_EQ(button->height(), 22);
}

TEST(UtilityButton, WithoutItsPicturesStillClicks)
{
    // An empty list gives an empty resource folder, so every picture accessor finds nothing.
    TemporaryResources none(QStringList{});
    QWidget window;
    auto *button = new UtilityButton(UtilityButton::RemoveType, &window);
    button->setGeometry(0, 0, 24, 22);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // With no picture to take its size from, the button keeps the frame it was given.
    EXPECT_EQ(button->size(), QSize(24, 22));
    QSignalSpy actions(button, &UtilityButton::Action);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(actions.count(), 1);
}
