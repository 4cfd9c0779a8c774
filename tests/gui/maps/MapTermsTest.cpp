// The map terms and the consent gate in front of every command that opens the map.
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWebEnginePage>

#include "ModalScript.h"
#include "MapTestSupport.h"
#include "gui/platform/ModalShow.h"
#include "gui/maps/MapTerms.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/maps/MapView.h"
#include "gui/maps/MapWebView.h"
#include "gui/platform/WindowAccessor.h"
#include "settings/Preferences.h"

namespace {

// A failed ASSERT here returns only from this helper, so the calling test carries on.
void clickButton(QWidget *window, const char *name)
{
    auto *button = window->findChild<QPushButton *>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

struct MapTermsTest : MapTest {
    void SetUp() override
    {
        MapTest::SetUp();
        // Every test starts with the terms not yet accepted, so the first map command meets the
        // consent window.
        Preferences::settings().prefAgreeMapTerms = false;
    }
};

TEST_F(MapTermsTest, WindowAsBuilt)
{
    // instance() builds the window when none exists yet.
    MapTerms *t = MapTerms::instance();
    EXPECT_EQ(t->windowTitle(), "Please Read Before Contiuning");
    EXPECT_EQ(t->size(), QSize(529, 400));
    EXPECT_EQ(t->StaticText2->text(), "Trovella: Plotvista");
    EXPECT_EQ(t->StaticText1->text(), "These terms only apply to the Plotvista feature");
    EXPECT_EQ(t->PushButton2->text(), "I Agree");
    EXPECT_EQ(t->PushButton1->text(), "I Do Not Agree");
    EXPECT_FALSE(t->PushButton1->isDefault());
    EXPECT_FALSE(t->PushButton2->isDefault());
    // The map service it speaks of is OpenStreetMap's tile service.
    const QString terms = t->EditField1->toPlainText();
    for (const char *text : {"OpenStreetMap's tile service", "tile usage policy", "OpenStreetMap contributors"})
        EXPECT_TRUE(terms.contains(QLatin1String(text))) << text;
    EXPECT_FALSE(terms.contains("Google"));
}

TEST_F(MapTermsTest, AgreeingLetsTheCommandGoOnAndIsNotAskedAgain)
{
    // The script runs when the window named MapTerms is shown modally and clicks PushButton2, the
    // "I Agree" button.
    ModalScript::queueScript("MapTerms", [](QWidget *t) { clickButton(t, "PushButton2"); });
    MapView::showMaps();
    EXPECT_TRUE(Preferences::settings().prefAgreeMapTerms);
    EXPECT_TRUE(Preferences::settings().prefShowMap);
    ASSERT_TRUE(MapView::exists());
    EXPECT_TRUE(MapView::instance()->isVisible());
    EXPECT_EQ(ModalScript::shownWindows(), QStringList{"MapTerms"});

    // Once agreed, the gate passes without showing the window again, so the count of shown windows
    // stays at one.
    EXPECT_TRUE(MapView::ConsentGate());
    EXPECT_EQ(ModalScript::shownWindows().size(), 1);
}

// "I Do Not Agree" and Escape decline and close the map window; the close box only declines.
TEST_F(MapTermsTest, DecliningStopsTheCommand)
{
    // closesMap says whether leaving the consent window that way also deletes the map window and
    // clears prefShowMap.
    const struct {
        const char *how;
        std::function<void(QWidget *)> script;
        bool closesMap;
    } cases[] = {
        {"button", [](QWidget *t) { clickButton(t, "PushButton1"); }, true},
        {"escape", [](QWidget *t) { QTest::keyClick(t, Qt::Key_Escape); }, true},
        {"close box", [](QWidget *t) { t->close(); }, false},
        {"no answer", nullptr, false},
    };
    for (const auto &c : cases) {
        // A new main window and a visible map for each case, because the cases that close the map
        // delete it.
        makeMainWindow();
        MapView::instance()->show();
        Preferences::settings().prefShowMap = true;
        // For "no answer" nothing is queued for the consent window.
        if (c.script)
            ModalScript::queueScript("MapTerms", c.script);
        MapView::showCache("GC1");
        // Pending deletions are run so that exists() reflects the windows closed while answering.
        flushDeletes();
        EXPECT_FALSE(Preferences::settings().prefAgreeMapTerms) << c.how;
        EXPECT_FALSE(MapTerms::exists()) << c.how;
        EXPECT_EQ(MapView::exists(), !c.closesMap) << c.how;
        EXPECT_EQ(Preferences::settings().prefShowMap, !c.closesMap) << c.how;
        if (MapView::exists()) {
            // A declined command leaves no cache code waiting to be shown.
            EXPECT_TRUE(MapView::instance()->ProcessGCID.isEmpty()) << c.how;
            // Deleted so the next case starts without a map window.
            delete MapView::instance();
            flushDeletes();
        }
    }
}

TEST_F(MapTermsTest, TextTypedIntoTheTermsIsGoneNextTime)
{
    MapTerms *t = MapTerms::instance();
    const QString terms = t->EditField1->toPlainText();
    QTest::keyClicks(t->EditField1, "scribble");
    EXPECT_NE(t->EditField1->toPlainText(), terms);
    // Closing and flushing deletes destroys the window, so the next instance() builds a new one
    // whose text is the terms as first shown.
    t->close();
    flushDeletes();
    EXPECT_EQ(MapTerms::instance()->EditField1->toPlainText(), terms);
}

// A user who has not accepted the map terms: however long the program is
// idle, no web engine is started ahead for the map.
TEST_F(MapTermsTest, NothingOfTheMapStartsAheadBeforeTheTermsAreAccepted)
{
    makeMainWindow();
    // Three seconds of idle event loop, long enough for any start ahead to begin.
    runEventLoop(3000);
    EXPECT_FALSE(MapWebView::startedAhead());
    // Not even a web page object exists anywhere under the main window.
    EXPECT_EQ(MainWindow::instance()->findChild<QWebEnginePage *>(), nullptr);
}
