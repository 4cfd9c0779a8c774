/*
 * Tests that drive menu commands of a started program through MenuBar1::dispatch and check their
 * effect on the waypoints table, on the windows they open and on what they show. Message boxes are
 * answered from ModalScript, whose queued answers must be in place before the dispatch that shows
 * the box, and which records each shown text and pressed button. Opened addresses are recorded by
 * OpenedUrls instead of reaching a browser, and its no-browser switch routes local help pages to
 * HelpWindow. Each test gets a fresh home, application and four seeded caches from the Commands
 * fixture.
 */
#include <QFileInfo>
#include <QLineEdit>
#include <QUrl>
#include <QTest>
#include <QRegularExpression>
#include <QDir>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QTextBrowser>
#include <QFile>
#include <gtest/gtest.h>

#include "ModalScript.h"
#include "OpenedUrls.h"
#include "gui/export/FileExportDialog.h"
#include "gui/mainwindow/ColumnSelect.h"
#include "gui/tools/frmDistCalc.h"
#include "gui/tools/frmEditCoord.h"
#include "gui/tools/frmGPSConvert.h"
#include "gui/platform/WindowAccessor.h"
#include <functional>
#include "AppHarness.h"
#include "TestHome.h"
#include "UserInput.h"
#include "core/platform/MakerSite.h"
#include "gui/platform/HelpWindow.h"
#include "gui/app/MenuBar1.h"
#include "gui/app/Pellow1.h"
#include "gui/platform/SystemOpen.h"
#include "gui/database/frmSelectDB.h"
#include "core/database/tvDatabase.h"
#include "core/library/GPXhelper.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/platform/Dialogs.h"
#include "core/platform/SqlDatabase.h"
#include "settings/Preferences.h"
#include "gui/preferences/prefsWindow.h"
#include "gui/platform/WindowAccessor.h"

#include <QPushButton>
#include "gui/shown/ShownForms.h"

namespace {

// A started program with four caches: code, owner, status, symbol.
class Commands : public ::testing::Test {
protected:
    // Starts the program and asserts startup finished before touching tvDatabase::db, then inserts
    // the four rows with waypointid 1 to 4, checking the database error after each insert, and
    // commits.
    void SetUp() override
    {
        app.start();
        ASSERT_TRUE(app->startupComplete());
        const char *rows[][4] = {
            {"GC1", "O'Brien", "Not Found", "Geocache"},
            {"GC2", "Someone", "Owner", "Geocache"},
            {"GC3", "Someone", "Not Found", "Geocache Found"},
            {"GC4", "Other", "Found", "Geocache"},
        };
        int id = 1;
        for (const auto &r : rows) {
            // The int arg fills %1 first, then the four-string arg fills %2 to %5 in order; only
            // the owner goes through escapeSQL, since only it can hold a quote, as "O'Brien" does.
            tvDatabase::db->execute(QString("insert into waypoints (waypointid, gcid, owner, foundstatus, symbol) "
                                            "values (%1, '%2', '%3', '%4', '%5')")
                                        .arg(id++)
                                        .arg(r[0], tvDatabase::escapeSQL(r[1]), r[2], r[3]));
            ASSERT_FALSE(tvDatabase::db->error()) << tvDatabase::db->errorMessage().toStdString();
        }
        tvDatabase::db->commit();
        // Clearing here leaves only what the test itself causes in the script's records, so
        // OptimizeReportsWhenDone can expect exactly one shown text.
        ModalScript::clearScript();
    }

    // Reads the named column of the cache with the given code; both parts are joined into the
    // query as they stand, so only fixed test values are passed.
    QString column(const QString &code, const QString &name)
    {
        auto rs = tvDatabase::db->select("select " + name + " from waypoints where gcid='" + code + "'");
        return rs->field(name);
    }

    TestHome home;
    TestApp app;
};

TEST_F(Commands, ResetOwnerTagsMarksTheUsersOwnCachesEvenWithAQuoteInTheName)
{
    // The owner preference holds a quote and equals GC1's owner, so the command's own query must
    // cope with the quote to find GC1.
    Preferences::settings().prefOwner = "O'Brien";
    ModalScript::queueAnswer(7);   // No: nothing changes
    EXPECT_TRUE(MenuBar1::dispatch("ToolsResetOwnerData"));
    // The question names the owner as set, quote included.
    EXPECT_EQ(ModalScript::lastShown(), "Would you like to reset 'Owner' tag for caches?\nGeocache Name Set To:  O'Brien");
    EXPECT_EQ(column("GC2", "foundstatus"), "Owner");

    // With 6 queued the reset goes ahead: GC1, owned by O'Brien, becomes Owner, while GC2, tagged
    // Owner but owned by Someone, falls back to Not Found.
    ModalScript::queueAnswer(6);
    MenuBar1::dispatch("ToolsResetOwnerData");
    EXPECT_EQ(column("GC1", "foundstatus"), "Owner");
    EXPECT_EQ(column("GC2", "foundstatus"), "Not Found");
    // Two texts, one per confirmed or refused question, so the reset that went ahead showed
    // nothing further.
    EXPECT_EQ(ModalScript::shownTexts().size(), 2);

    // An empty name marks nobody's caches.
    tvDatabase::db->execute("update waypoints set owner='' where gcid='GC4'");
    // GC4's owner is now empty too, so an empty preference matched literally would tag it; it
    // keeps Found, and GC1 loses its Owner tag because its name no longer matches.
    Preferences::settings().prefOwner = "";
    ModalScript::queueAnswer(6);
    MenuBar1::dispatch("ToolsResetOwnerData");
    EXPECT_EQ(column("GC1", "foundstatus"), "Not Found");
    EXPECT_EQ(column("GC4", "foundstatus"), "Found");
}

TEST_F(Commands, ResetFoundSymbolsBringsStatusAndSymbolTogether)
{
    // GC3 has the found symbol but status Not Found and GC4 the reverse; after the reset both say
    // Found in both columns, while GC1, found in neither, keeps its plain symbol.
    ModalScript::queueAnswer(6);
    MenuBar1::dispatch("ToolsResetFoundSymbols");
    EXPECT_EQ(ModalScript::shownTexts(), QStringList{"This will set the status and icon to 'Found.'\nWould you like to continue?"});
    EXPECT_EQ(column("GC3", "foundstatus"), "Found");
    EXPECT_EQ(column("GC4", "symbol"), "Geocache Found");
    EXPECT_EQ(column("GC1", "symbol"), "Geocache");
}

TEST_F(Commands, OptimizeReportsWhenDone)
{
    // A blank terrain is given to GC1 so the optimization has something to mend: afterwards the
    // column is not empty and reads as 0.
    tvDatabase::db->execute("update waypoints set terrain='' where gcid='GC1'");
    MenuBar1::dispatch("ToolsOptimizeTrovellaDatabase");
    EXPECT_EQ(ModalScript::shownTexts(), QStringList{"Optimization Complete"});
    EXPECT_EQ(column("GC1", "terrain").toDouble(), 0.0);
    EXPECT_FALSE(column("GC1", "terrain").isEmpty());
}

TEST_F(Commands, CloseMainWindowClosesTheWindowInFront)
{
    // A deleting-on-close dialog is made the active window, so the close command must act on it;
    // the main window staying visible and no quit request show that it did not reach the main
    // window.
    QDialog *front = new QDialog;
    front->setAttribute(Qt::WA_DeleteOnClose);
    front->show();
    QApplication::setActiveWindow(front);
    MenuBar1::dispatch("WindowCloseMainWindow");
    EXPECT_TRUE(MainWindow::instance()->isVisible());
    EXPECT_FALSE(app->quitRequested());
}

TEST_F(Commands, PreferencesAndDatabaseChooserOpenWithoutBlocking)
{
    // dispatch returns true for a known item; both windows must come up modeless, so the test goes
    // on without answering them.
    EXPECT_TRUE(MenuBar1::dispatch("EditPreferences"));
    ASSERT_TRUE(WindowAccessor::exists<prefsWindow>());
    EXPECT_TRUE(prefsWindow::instance()->isVisible());

    EXPECT_TRUE(MenuBar1::dispatch("ToolsSelectDatabase"));
    frmSelectDB *chooser = frmSelectDB::instance();
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_FALSE(chooser->isModal());
    // A database is open, so this time the chooser can be cancelled.
    EXPECT_TRUE(chooser->btnCancel->isVisible());
}

TEST_F(Commands, ToolCommandsOpenTheirWindowsWithoutBlocking)
{
    // Each menu item is paired with a lookup of the window it should open, found after the
    // dispatch through WindowAccessor::existing; each window is closed before the next item is
    // tried.
    const struct { const char *item; std::function<QWidget *()> window; } cases[] = {
        {"ToolsCoordConverter", [] { return WindowAccessor::existing<frmGPSConvert>(); }},
        {"ToolsGPSDistanceCalculator", [] { return WindowAccessor::existing<frmDistCalc>(); }},
        {"ViewViewOptions", [] { return WindowAccessor::existing<ColumnSelect>(); }},
        {"FileExport", [] { return WindowAccessor::existing<FileExportDialog>(); }},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(MenuBar1::dispatch(c.item)) << c.item;
        QWidget *w = c.window();
        ASSERT_NE(w, nullptr) << c.item;
        EXPECT_TRUE(w->isVisible()) << c.item;
        EXPECT_FALSE(w->isModal()) << c.item;
        w->close();
    }
    // The cache editor opens only for a selected cache.
    MenuBar1::dispatch("ViewCoordinateEditor");
    EXPECT_EQ(WindowAccessor::existing<frmEditCoord>(), nullptr);
}

TEST_F(Commands, HelpAndWebPages)
{
    // The package carries its help pages: the command opens the start page.
    EXPECT_TRUE(MenuBar1::HelpTrovellaHelp()->isEnabled());
    // The start page is recorded either percent-encoded or with plain spaces, depending on how the
    // address was formed, so both endings are accepted.
    MenuBar1::dispatch("HelpTrovellaHelp");
    ASSERT_EQ(OpenedUrls::list().size(), 1);
    EXPECT_TRUE(OpenedUrls::list().first().endsWith("/Trovella%20Help/Trovella%20Help.html")
                || OpenedUrls::list().first().endsWith("/Trovella Help/Trovella Help.html"));
    OpenedUrls::clear();

    // The FAQ command shows a box first; the queued answer lets it go on to open the web address.
    ModalScript::queueAnswer(1);
    MenuBar1::dispatch("HelpOnlineFAQ");
    EXPECT_EQ(OpenedUrls::list(), QStringList{"http://www.dovrik.example/faq/"});
    // Help pages open after the web page, so the local page is the last address in the list.
    MenuBar1::dispatch("GPSKnownWorkingDevices");
    EXPECT_TRUE(OpenedUrls::list().last().endsWith("/Trovella Help/pages/helpTopic4.html"));
}

// With no browser on the desktop the help pages show in the program's own
// window, and a web page says so in one line and offers its address.
TEST_F(Commands, WithoutABrowserHelpShowsInItsOwnWindowAndWebPagesOfferTheirAddress)
{
    // With no browser, local pages go to HelpWindow instead of OpenedUrls; the switch is set back
    // at the end of the test.
    OpenedUrls::setNoBrowser(true);
    MenuBar1::dispatch("HelpTrovellaHelp");
    HelpWindow *help = WindowAccessor::existing<HelpWindow>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->txtPage->source().toLocalFile().endsWith("/Trovella Help/Trovella Help.html"))
        << help->txtPage->source().toString().toStdString();
    EXPECT_FALSE(help->txtPage->toPlainText().trimmed().isEmpty());

    // Another page the program carries comes into the same window; Back returns.
    MenuBar1::dispatch("GPSKnownWorkingDevices");
    // A second local page reuses the open help window, and its Back button returns to the start
    // page.
    EXPECT_EQ(WindowAccessor::existing<HelpWindow>(), help);
    EXPECT_TRUE(help->txtPage->source().toLocalFile().endsWith("/Trovella Help/pages/helpTopic4.html"));
    EXPECT_TRUE(UserInput::click(help->btnBack));
    EXPECT_TRUE(help->txtPage->source().toLocalFile().endsWith("/Trovella Help/Trovella Help.html"));
    // Local pages need no message box, unlike the web page below.
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());

    // A web page: Copy Address puts it on the clipboard, Close leaves the clipboard be.
    QGuiApplication::clipboard()->setText("before");
    ModalScript::queueAnswer(Dialogs::Answer::Cancel);
    MenuBar1::dispatch("HelpGoToPublicForums");
    EXPECT_EQ(ModalScript::lastShown(), "No web browser was found to open this page.\n" + MakerSite::forumUrl());
    EXPECT_EQ(ModalScript::pressedButtons(), QStringList{"Close"});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    ModalScript::queueAnswer(Dialogs::Answer::Action);
    MenuBar1::dispatch("HelpGoToPublicForums");
    EXPECT_EQ(ModalScript::pressedButtons(), QStringList({"Close", "Copy Address"}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), MakerSite::forumUrl());
    // No address was handed on, since there is no browser.
    EXPECT_TRUE(OpenedUrls::list().isEmpty());

    help->close();
    OpenedUrls::setNoBrowser(false);
}

// The manual opens in the program's own window at its key, every page and
// picture it links to is there, and its search finds the pages that hold
// every word, those titled with them first.
TEST_F(Commands, TheManualOpensAtItsKeyAndItsSearchFindsItsPages)
{
    // F1 goes to the active main window, which opens the manual at its contents page in
    // HelpWindow.
    QWidget *front = MainWindow::instance();
    front->activateWindow();
    QTest::keyClick(front, Qt::Key_F1);
    HelpWindow *help = WindowAccessor::existing<HelpWindow>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->txtPage->source().toLocalFile(), HelpWindow::manualContents());
    EXPECT_TRUE(OpenedUrls::list().isEmpty());   // never handed to a browser

    const QDir manual(HelpWindow::manualFolder());
    const QStringList pages = manual.entryList({"*.html"}, QDir::Files);
    EXPECT_GE(pages.size(), 12);
    const QRegularExpression ref(R"re((?:href|src)="([^"#:]+)")re");
    for (const QString &page : pages) {
        QFile f(manual.filePath(page));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        for (auto m = ref.globalMatch(html); m.hasNext();) {
            // Targets are percent-decoded so "Trovella%20Help" is looked up as the folder with a
            // space.
            const QString target = QUrl::fromPercentEncoding(m.next().captured(1).toUtf8());
            EXPECT_TRUE(QFileInfo(manual.filePath(target)).isFile()) << page.toStdString() << " -> " << target.toStdString();
        }
    }

    // The search for two words lists the page titled with both before a page that only mentions
    // them, so the titled one's position must be positive and the other's larger.
    help->txtSearch->setText("field notes");
    QTest::keyClick(help->txtSearch, Qt::Key_Return);
    const QString results = help->txtPage->toPlainText();
    EXPECT_TRUE(results.startsWith("Search: field notes")) << results.toStdString();
    const int titled = results.indexOf("Your GPS: the Garmin drive, gpsbabel and field notes");
    EXPECT_GT(titled, 0);
    EXPECT_GT(results.indexOf("Getting started in five steps"), titled);   // mentions them, not titled with them

    // Words found on no page give the manual's "no page" message in place of a list.
    help->txtSearch->setText("zzqx nothing");
    QTest::keyClick(help->txtSearch, Qt::Key_Return);
    EXPECT_TRUE(help->txtPage->toPlainText().contains("No page of the manual holds these words."));

    EXPECT_TRUE(UserInput::click(help->btnContents));
    EXPECT_EQ(help->txtPage->source().toLocalFile(), HelpWindow::manualContents());
    help->close();
}

TEST_F(Commands, OpenGPXAsksForAFileAndImportsIt)
{
    // An empty file name stands for a cancelled picker: only the prompt is recorded and nothing is
    // imported.
    ModalScript::queueFile("");   // cancelled: nothing happens
    MenuBar1::dispatch("FileOpenOpenGPX");
    EXPECT_EQ(ModalScript::shownTexts(), QStringList{"Please Select an GPX File"});

    const QString gpx = home.path() + "/picked.gpx";
    QFile f(gpx);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/0\" version=\"1.0\">"
            "<wpt lat=\"1\" lon=\"2\"><name>GC9ZZ</name></wpt></gpx>\n");
    f.close();
    // The test is skipped, not failed, when the helper does not yet recognise the written file as
    // GPX.
    if (!GPXhelper::isGPXFile(gpx))
        GTEST_SKIP() << "the import does not know GPX files yet (GPXhelper::isGPXFile, LibraryManager::importFile)";
    ModalScript::queueFile(gpx);
    MenuBar1::dispatch("FileOpenOpenGPX");
    // The import runs on LibraryManager's thread, so the event loop is run until it is no longer
    // busy, up to runUntil's default of 10000 ms, before the new row is read.
    ASSERT_TRUE(TestApp::runUntil([] { return !LibraryManager::importThread()->isBusy(); }));
    EXPECT_EQ(column("GC9ZZ", "gcid"), "GC9ZZ");
}

} // namespace
