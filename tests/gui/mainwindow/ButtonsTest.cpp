/*
 * Tests the main window's GPS, map and offline-map buttons and the GPS menu commands. The fixture
 * shows the window and clears the record of modally shown windows, so each test sees only the
 * windows it opened. ModalScript answers a modal window by its class name while it runs, and
 * shownWindows lists the windows shown that way. Teardown deletes any ExportDialog or GPSrImport
 * left behind, so the next test's exists checks start from none.
 */
#include "ModalScript.h"
#include "MainWindowFixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "gui/app/MenuBar1.h"
#include "gui/platform/ModalShow.h"
#include "gui/export/ExportDialog.h"
#include "gui/export/GPSrImport.h"
#include "gui/maps/MapTerms.h"

namespace {

struct ButtonsTest : MainWindowTest {
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Cleared after the base SetUp so that windows shown while the library was prepared never
        // count in shownWindows.
        ModalScript::clearWindows();
        w->show();
    }
    void TearDown() override
    {
        ModalScript::clearWindows();
        delete WindowAccessor::existing<ExportDialog>();
        delete WindowAccessor::existing<GPSrImport>();
    }
};

} // namespace

TEST_F(ButtonsTest, FromGPSShowsTheReceiveDialogModallyAndTheMenuItemWithoutWaiting)
{
    // The button returns only once the dialog has closed.
    bool visibleDuringTheRun = false;
    // The script runs while the dialog is shown modally; clicking Cancel ends that modal run,
    // which lets the button's click return.
    ModalScript::queueScript(QStringLiteral("GPSrImport"), [&](QWidget *dialog) {
        visibleDuringTheRun = dialog->isVisible();
        QTest::mouseClick(qobject_cast<GPSrImport *>(dialog)->btnCancel, Qt::LeftButton);
    });
    QTest::mouseClick(w->btnDownload, Qt::LeftButton);
    EXPECT_EQ(ModalScript::shownWindows(), QStringList({"GPSrImport"}));
    EXPECT_TRUE(visibleDuringTheRun);
    // The closed dialog is deleted later, so pending deferred deletes are delivered before
    // checking that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(WindowAccessor::exists<GPSrImport>()) << "closed when the button's handler returns";

    // "Get Data From GPS..." shows the same dialog and returns at once.
    EXPECT_TRUE(w->_GPSGetFromGPS_Action());
    ASSERT_TRUE(WindowAccessor::exists<GPSrImport>());
    EXPECT_TRUE(GPSrImport::instance()->isVisible());
    // Still only the scripted entry from the button press: the menu action did not add a second
    // modal showing.
    EXPECT_EQ(ModalScript::shownWindows().size(), 1) << "not modal";
}

TEST_F(ButtonsTest, ToGPSAndSendDataShowTheOneSendDialog)
{
    QTest::mouseClick(w->btnUpload, Qt::LeftButton);
    ASSERT_TRUE(WindowAccessor::exists<ExportDialog>());
    ExportDialog *send = ExportDialog::instance();
    EXPECT_TRUE(send->isVisible());
    EXPECT_TRUE(w->_GPSSendCachelist_Action());
    QTest::mouseClick(w->btnUpload, Qt::LeftButton);
    EXPECT_EQ(ExportDialog::instance(), send);
    // The second press reuses the one dialog, so exactly one top-level widget is that dialog.
    EXPECT_EQ(QApplication::topLevelWidgets().count(send), 1);
    EXPECT_TRUE(ModalScript::shownWindows().isEmpty());
}

TEST_F(ButtonsTest, TheGPSMenuCommandsAreTheMainWindowsOnly)
{
    // The GPS commands are answered only while the main window is the active one, so it is made
    // active first.
    QApplication::setActiveWindow(w);
    ASSERT_EQ(QApplication::activeWindow(), w);
    EXPECT_TRUE(MenuBar1::dispatch(QStringLiteral("GPSSendCachelist")));
    EXPECT_TRUE(WindowAccessor::exists<ExportDialog>());
    EXPECT_TRUE(MenuBar1::dispatch(QStringLiteral("GPSGetFromGPS")));
    EXPECT_TRUE(WindowAccessor::exists<GPSrImport>());
    delete WindowAccessor::existing<ExportDialog>();
    delete WindowAccessor::existing<GPSrImport>();

    // With another window in front, nobody answers them.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(MenuBar1::dispatch(QStringLiteral("GPSSendCachelist")));
    EXPECT_FALSE(MenuBar1::dispatch(QStringLiteral("GPSGetFromGPS")));
    EXPECT_FALSE(WindowAccessor::exists<ExportDialog>());
    EXPECT_FALSE(WindowAccessor::exists<GPSrImport>());
}

TEST_F(ButtonsTest, ShowMapsAsksForTheTermsOnceAndShowsTheMap)
{
    // Declined: no map, following stays off.
    ModalScript::queueScript(QStringLiteral("MapTerms"), [](QWidget *terms) {
        QTest::mouseClick(qobject_cast<MapTerms *>(terms)->PushButton1, Qt::LeftButton);
    });
    QTest::mouseClick(w->btnMaps, Qt::LeftButton);
    EXPECT_EQ(ModalScript::shownWindows(), QStringList({"MapTerms"}));
    EXPECT_FALSE(Preferences::settings().prefShowMap);
    EXPECT_FALSE(MapView::exists() && MapView::instance()->isVisible());

    // Agreed: the terms, then the map, in the same press.
    ModalScript::queueScript(QStringLiteral("MapTerms"), [](QWidget *terms) {
        QTest::mouseClick(qobject_cast<MapTerms *>(terms)->PushButton2, Qt::LeftButton);
    });
    QTest::mouseClick(w->btnMaps, Qt::LeftButton);
    EXPECT_TRUE(Preferences::settings().prefAgreeMapTerms);
    EXPECT_TRUE(Preferences::settings().prefShowMap);
    ASSERT_TRUE(MapView::exists());
    EXPECT_TRUE(MapView::instance()->isVisible());

    // Pressed again: no terms asked, the map stays.
    QTest::mouseClick(w->btnMaps, Qt::LeftButton);
    // Two entries, the declined and the agreed terms; once prefAgreeMapTerms is set, this third
    // press asks for none.
    EXPECT_EQ(ModalScript::shownWindows().size(), 2);
    EXPECT_TRUE(MapView::instance()->isVisible());
    EXPECT_TRUE(Preferences::settings().prefShowMap);
}

TEST_F(ButtonsTest, TheOfflineMapButtonNeverShows)
{
    for (QSize size : {QSize(792, 459), QSize(1200, 800), QSize(690, 240)}) {
        w->setContentSize(size.width(), size.height());
        // Lets the layout settle at each size before the visibility checks.
        QCoreApplication::processEvents();
        EXPECT_FALSE(w->btnOffline->isVisible());
        EXPECT_FALSE(w->popDistFrom->isVisible());
    }
    w->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->btnOffline->isVisible());
}
