// "Copy to Library..." on the cache list's menu: the selected caches go into
// another library the user chooses, which is opened beside the shown one and
// closed again; the window keeps showing its own library.
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>

#include "MainWindowFixture.h"
#include "ReadOnlyMount.h"
#include "core/database/DatabaseFiles.h"
#include "core/Library.h"
#include "gui/app/LongEdits.h"
#include "gui/controls/ProgressSheet.h"
#include "gui/database/frmCopyToLibrary.h"
#include "gui/shown/ShownForms.h"

namespace {

// Three caches, with logs on the first two, are saved to disk, and the window shows "All". Each
// test copies some of them to another library file through the cache menu, then reads that file
// back with Library::open.
struct CopyToLibrary : MainWindowTest {
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ModalScript::clearWindows();
        addCache(QStringLiteral("GC100"), QStringLiteral("Bridge"), 45.1, 9.0);
        addCache(QStringLiteral("GC200"), QStringLiteral("Alpha Mill"), 45.0, 9.0);
        addCache(QStringLiteral("GC300"), QStringLiteral("Oak"), 46.0, 9.0);
        addLog(QStringLiteral("GC100"), QStringLiteral("Found it"), QStringLiteral("Alice"), QStringLiteral("2024-05-01"),
               QStringLiteral("Nice walk"));
        addLog(QStringLiteral("GC200"), QStringLiteral("Note"), QStringLiteral("Bob"), QStringLiteral("2024-06-01"),
               QStringLiteral("Path flooded"));
        // The rows are saved to the shown library's file before the window shows them and before
        // any copy reads them.
        ASSERT_TRUE(tvDatabase::saveChanges());
        w->show();
        show(QStringLiteral("All"));
        ASSERT_EQ(codes(), QStringList({"GC100", "GC200", "GC300"}));
    }
    void TearDown() override
    {
        ModalScript::clearWindows();
        // Deletes a chooser window if one is left over.
        delete WindowAccessor::existing<frmCopyToLibrary>();
    }

    // A library file holding GC200 with the user's note and Found.
    static void makeLibrary(const QString &path, const QString &name)
    {
        LibrarySettings settings;
        settings.name = name;
        std::unique_ptr<Library> other = Library::open(path, settings).library;
        ASSERT_TRUE(other);
        // GC200 is stored under another name, with a note and found status of its own, so a copy
        // meets one cache that is already there.
        other->connection().execute("insert into waypoints (waypointid,gcid,name,usernote,foundstatus) values "
                                    "(7,'GC200','Old name','Mine','Found')");
        ASSERT_TRUE(other->connection().commit());
    }
    // The rows of a query on a library file, each row's values joined by "|".
    static QStringList rowsIn(const QString &path, const QString &sql)
    {
        LibrarySettings settings;
        settings.name = QStringLiteral("check");
        std::unique_ptr<Library> lib = Library::open(path, settings).library;
        EXPECT_TRUE(lib);
        QStringList out;
        if (!lib)
            return out;
        // idxField numbers fields from 1. Empty values leave adjacent bars, as in
        // "GC100|Bridge||".
        for (auto rs = lib->connection().select(sql); !rs->eof(); rs->moveNext()) {
            QStringList row;
            for (int i = 1; i <= rs->fieldCount(); ++i)
                row << rs->idxField(i);
            out << row.join('|');
        }
        return out;
    }

    QPoint rowCenter(int row) const
    {
        return w->CoordList->visualRect(w->CoordList->model()->index(row, 0)).center();
    }
    // Rows clicked as the user selects them (the first plainly, the others with
    // Ctrl), then the menu opened over the last one and "Copy to Library..." clicked.
    void copyRowsThroughTheMenu(std::initializer_list<int> rows)
    {
        // Starts with no modifier so the first click selects one row alone. Every later click adds
        // to the selection with Ctrl.
        Qt::KeyboardModifiers modifiers;
        for (int row : rows) {
            QTest::mouseClick(w->CoordList->viewport(), Qt::LeftButton, modifiers, rowCenter(row));
            modifiers = Qt::ControlModifier;
        }
        // The menu opens over the last row clicked, and the entry is clicked at its geometry in
        // the visible menu rather than triggered.
        QTest::mouseClick(w->CoordList->viewport(), Qt::RightButton, {}, rowCenter(*(rows.end() - 1)));
        QMenu *menu = w->ContextualMenu1;
        ASSERT_TRUE(menu->isVisible());
        QAction *item = entry(menu, QStringLiteral("Copy to Library..."));
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        settle();
    }
    // The next showing of the chooser: the libraries it offers go to `offered`,
    // then `answer` is given.
    static void chooserAnswers(QStringList *offered, std::function<void(frmCopyToLibrary *)> answer)
    {
        // offered is written from inside the script, so the caller's list must outlive the menu
        // click that shows the chooser. Each test keeps it on its own stack for that reason.
        ModalScript::queueScript(QStringLiteral("frmCopyToLibrary"), [offered, answer](QWidget *window) {
            auto *chooser = qobject_cast<frmCopyToLibrary *>(window);
            ASSERT_NE(chooser, nullptr);
            for (int i = 0; i < chooser->lstLibraries->count(); ++i)
                offered->append(chooser->lstLibraries->item(i)->text());
            answer(chooser);
        });
    }
};

} // namespace

TEST_F(CopyToLibrary, TheSelectedCachesGoIntoALibraryOfTheDatabaseFolder)
{
    // Path of a library named travel in the database folder, the folder the chooser lists.
    const QString travel = tvDatabase::findDbFile(QStringLiteral("travel"));
    makeLibrary(travel, QStringLiteral("travel"));
    Library *shown = shownLibrary();
    QStringList offered;
    chooserAnswers(&offered, [](frmCopyToLibrary *chooser) {
        const QList<QListWidgetItem *> found = chooser->lstLibraries->findItems("travel", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        const QRect cell = chooser->lstLibraries->visualItemRect(found.first());
        QTest::mouseClick(chooser->lstLibraries->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseClick(chooser->btnCopy, Qt::LeftButton, {}, chooser->btnCopy->rect().center());
    });

    copyRowsThroughTheMenu({0, 1});
    EXPECT_EQ(ModalScript::shownWindows(), QStringList{"frmCopyToLibrary"});
    // Only travel is offered; the open library is left off the list.
    EXPECT_EQ(offered, QStringList{"travel"}) << "the open library is not offered";
    // GC100 is new in travel and GC200 was already there, which gives 1 new and 1 refreshed.
    EXPECT_EQ(ModalScript::lastShown(), "2 caches copied to travel: 1 new, 1 refreshed.");

    // The window still shows its own library, which is as it was.
    EXPECT_EQ(shownLibrary(), shown);
    EXPECT_EQ(codes(), QStringList({"GC100", "GC200", "GC300"}));
    // The note written into travel does not appear in the open library.
    EXPECT_EQ(count("select count(*) from waypoints where usernote='Mine'"), 0);

    // The other library holds both caches: the new one with its log, the one it
    // had with its own note and Found and the source's values and log.
    EXPECT_EQ(rowsIn(travel, "select gcid, name, usernote, foundstatus from waypoints order by gcid"),
              QStringList({"GC100|Bridge||", "GC200|Alpha Mill|Mine|Found"}));
    EXPECT_EQ(rowsIn(travel, "select gcid, FoundBy, FoundNote from logs order by gcid"),
              QStringList({"GC100|Alice|Nice walk", "GC200|Bob|Path flooded"}));
}

TEST_F(CopyToLibrary, ALibraryFileElsewhereIsChosenWithTheFileDialog)
{
    QDir(home.path()).mkpath("elsewhere");
    const QString trip = home.path() + "/elsewhere/trip.rsd";
    makeLibrary(trip, QStringLiteral("trip"));
    // The next file dialog returns this path; the chooser's other-file button opens it.
    ModalScript::queueFile(trip);
    QStringList offered;
    chooserAnswers(&offered, [](frmCopyToLibrary *chooser) {
        QTest::mouseClick(chooser->btnOtherFile, Qt::LeftButton, {}, chooser->btnOtherFile->rect().center());
    });

    copyRowsThroughTheMenu({2});
    ASSERT_EQ(ModalScript::fileDialogs().size(), 1);
    EXPECT_EQ(ModalScript::lastShown(), "1 cache copied to trip: 1 new, 0 refreshed.");
    // GC300 joins the GC200 that trip already held.
    EXPECT_EQ(rowsIn(trip, "select gcid from waypoints order by gcid"), QStringList({"GC200", "GC300"}));
}

// ---------------------------------------------------------------- targets that are no other library

namespace {

// The bytes of a file, to show that nothing was written to it.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What SQLite finds of the open library: "ok" when it is whole.
QString integrity()
{
    auto rs = tvDatabase::db->select(QStringLiteral("pragma integrity_check"));
    // integrity_check yields one row, "ok", for a sound database. When no row comes back, the
    // connection's error message is returned instead.
    return rs->eof() ? tvDatabase::db->errorMessage() : rs->idxField(1);
}

} // namespace

TEST_F(CopyToLibrary, TheOpenLibraryUnderAnotherNameIsNotOfferedAndIsRefused)
{
    const QString open = shownLibrary()->path();
    // A second name (a hard link) in the database folder, and one elsewhere.
    const QString twinHere = DatabaseFiles::folder() + "/twin.rsd";
    QDir(home.path()).mkpath("elsewhere");
    const QString twinElsewhere = home.path() + "/elsewhere/twin.rsd";
    // ::link creates hard links, a second name for the same file. One name lies in the folder the
    // chooser lists and one outside it.
    for (const QString &twin : {twinHere, twinElsewhere})
        ASSERT_EQ(::link(QFile::encodeName(open).constData(), QFile::encodeName(twin).constData()), 0);

    ModalScript::queueFile(twinElsewhere);
    QStringList offered;
    chooserAnswers(&offered, [](frmCopyToLibrary *chooser) {
        QTest::mouseClick(chooser->btnOtherFile, Qt::LeftButton, {}, chooser->btnOtherFile->rect().center());
    });
    copyRowsThroughTheMenu({0, 1});
    // The twin in the database folder is not listed, so nothing at all is offered.
    EXPECT_EQ(offered, QStringList()) << "the open library's twin is not another library";
    EXPECT_EQ(ModalScript::lastShown(), "The caches are in twin already: it is the open library.");
    // No write-ahead log appears beside the twin, and the open library still passes
    // integrity_check afterwards.
    EXPECT_FALSE(QFileInfo::exists(twinElsewhere + "-wal"));
    EXPECT_EQ(integrity(), "ok");
    EXPECT_EQ(codes(), QStringList({"GC100", "GC200", "GC300"}));
}

TEST_F(CopyToLibrary, TheOpenLibraryThroughABindMountIsRefused)
{
    const QString open = shownLibrary()->path();
    const QString bound = home.path() + "/bound";
    QDir(home.path()).mkpath("bound");
    // Mounts the library's folder at a second path, and skips the test where that cannot be done.
    // The same file reached through the mount is refused, and the message uses the library's base
    // name.
    BindMount mount(QFileInfo(open).absolutePath(), bound);
    if (!mount.active())
        GTEST_SKIP() << "no bind mount here: " << mount.whyNot().toStdString();
    const QString twin = bound + "/" + QFileInfo(open).fileName();

    ModalScript::queueFile(twin);
    QStringList offered;
    chooserAnswers(&offered, [](frmCopyToLibrary *chooser) {
        QTest::mouseClick(chooser->btnOtherFile, Qt::LeftButton, {}, chooser->btnOtherFile->rect().center());
    });
    copyRowsThroughTheMenu({0, 1});
    EXPECT_EQ(ModalScript::lastShown(),
              "The caches are in " + QFileInfo(open).completeBaseName() + " already: it is the open library.");
    EXPECT_EQ(integrity(), "ok");
    EXPECT_EQ(codes(), QStringList({"GC100", "GC200", "GC300"}));
}

TEST_F(CopyToLibrary, AnotherProgramsDatabaseIsRefusedAndLeftAsItWas)
{
    // A browser's places file: a table of its own and no library table.
    const QString places = home.path() + "/places.sqlite";
    {
        // Built with the plain SQLite API: a database holding one unrelated table.
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open(places.toUtf8().constData(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h, "create table moz_places (id integer primary key, url text);"
                                  "insert into moz_places (url) values ('https://example.org/')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);
    }
    // The file's bytes before the attempt, compared afterwards to show the refusal wrote nothing.
    const QByteArray before = bytesOf(places);
    ModalScript::queueFile(places);
    // Cancel answers the question that follows the refusal. The button recorded as pressed is the
    // one captioned Keep This Database.
    ModalScript::queueAnswer(Dialogs::Answer::Cancel);   // Keep This Database
    QStringList offered;
    chooserAnswers(&offered, [](frmCopyToLibrary *chooser) {
        QTest::mouseClick(chooser->btnOtherFile, Qt::LeftButton, {}, chooser->btnOtherFile->rect().center());
    });
    copyRowsThroughTheMenu({0, 1});
    EXPECT_TRUE(ModalScript::lastShown().startsWith("The library \"places\" cannot be opened: "))
        << ModalScript::lastShown().toStdString();
    EXPECT_TRUE(ModalScript::lastShown().contains("is not a Trovella library; it stays as it is."));
    EXPECT_EQ(ModalScript::pressedButtons().last(), "Keep This Database");
    EXPECT_EQ(bytesOf(places), before);
    EXPECT_FALSE(QFileInfo::exists(places + "-wal"));
    EXPECT_EQ(codes(), QStringList({"GC100", "GC200", "GC300"}));
}

// ---------------------------------------------------------------- a large copy

namespace {

// Waits, with the event loop running, until `done` holds (at most 30 s).
bool waitUntil(const std::function<bool()> &done)
{
    // Runs the event loop in 10 ms slices for at most 30000 ms. Deferred deletes and pending
    // events are then processed, so windows closed by the work are gone before done() is asked a
    // last time.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return done();
}

} // namespace

TEST_F(CopyToLibrary, ALargeCopyShowsItsProgressAndCancelLeavesBothLibrariesAsTheyWere)
{
    // Thousands of caches with their logs: the copy takes many turns of the event loop.
    tvDatabase::db->execute("with recursive n(i) as (select 1 union all select i+1 from n where i < 3000) "
                            "insert into waypoints (waypointid,gcid,name,latitude,longitude,longdesc) "
                            "select 1000+i, 'GCL'||i, 'Large '||i, 45.5, 9.5, printf('%.300c', 'x') from n");
    tvDatabase::db->execute("insert into logs (logid,gcid,foundType,FoundBy,FoundNote) select 100000+waypointid*2+k, "
                            "gcid, 'Found it', 'Finder', 'Log '||k from waypoints, (select 0 k union all select 1) "
                            "where gcid like 'GCL%'");
    ASSERT_TRUE(tvDatabase::saveChanges());
    show(QStringLiteral("All"));
    // 3003 rows: the fixture's three plus the 3000 just added.
    ASSERT_EQ(w->CoordList->rowCount(), 3003);
    const QString travel = tvDatabase::findDbFile(QStringLiteral("travel"));
    makeLibrary(travel, QStringLiteral("travel"));
    const QString everything = "select gcid, name, usernote, foundstatus from waypoints order by gcid";
    const QStringList travelBefore = rowsIn(travel, everything);
    const QStringList travelLogsBefore = rowsIn(travel, "select count(*) from logs");
    // Waypoints plus logs of the open library, used later to show the cancelled copy changed
    // nothing there.
    const int sourceRows = count("select count(*) from waypoints") + count("select count(*) from logs");

    // Every row chosen, then the list's menu over one of them.
    const auto copyAll = [&] {
        QStringList offered;
        chooserAnswers(&offered, [](frmCopyToLibrary *chooser) {
            const QList<QListWidgetItem *> found = chooser->lstLibraries->findItems("travel", Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            QTest::mouseClick(chooser->lstLibraries->viewport(), Qt::LeftButton, {},
                              chooser->lstLibraries->visualItemRect(found.first()).center());
            QTest::mouseClick(chooser->btnCopy, Qt::LeftButton, {}, chooser->btnCopy->rect().center());
        });
        // Focus, then selectAll, gives 3003 selected rows. The right click and the entry click
        // must not shrink the selection, which is checked again at the end.
        w->CoordList->setFocus();
        w->CoordList->selectAll();
        ASSERT_EQ(w->CoordList->selectedCount(), 3003);
        QTest::mouseClick(w->CoordList->viewport(), Qt::RightButton, {}, rowCenter(1));
        QMenu *menu = w->ContextualMenu1;
        ASSERT_TRUE(menu->isVisible());
        QAction *item = entry(menu, QStringLiteral("Copy to Library..."));
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        ASSERT_EQ(w->CoordList->selectedCount(), 3003);
    };
    copyAll();

    // The copy runs under the progress sheet, which moves on while the window stays alive.
    ASSERT_TRUE(LongEdits::running());
    ProgressSheet *sheet = WindowAccessor::existing<ProgressSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->owner, LongEdits::CopyOwner);
    EXPECT_EQ(sheet->txtProcess->text(), "Copying to travel");
    // Waits until the bar reaches 20 or the copy ends. The next assert rejects the case where it
    // ended first, since pressing Cancel would then test nothing.
    EXPECT_TRUE(waitUntil([sheet] { return sheet->MainBar->value() >= 20 || !LongEdits::running(); }));
    EXPECT_GE(sheet->MainBar->value(), 20);
    ASSERT_TRUE(LongEdits::running()) << "the copy ended before it could be cancelled";
    QTest::mouseClick(sheet->Cancel, Qt::LeftButton, {}, sheet->Cancel->rect().center());
    EXPECT_TRUE(waitUntil([] { return !LongEdits::running(); }));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(ModalScript::shownWindows(), QStringList{"frmCopyToLibrary"});
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << "a cancel says nothing more";

    // Both libraries as they were; the other one closed again (no journal left beside it).
    EXPECT_EQ(rowsIn(travel, everything), travelBefore);
    EXPECT_EQ(rowsIn(travel, "select count(*) from logs"), travelLogsBefore);
    EXPECT_FALSE(QFileInfo::exists(travel + "-wal"));
    EXPECT_EQ(count("select count(*) from waypoints") + count("select count(*) from logs"), sourceRows);
    EXPECT_EQ(w->CoordList->rowCount(), 3003);

    // Run to its end, the same copy holds every cache there, and says so.
    copyAll();
    EXPECT_TRUE(waitUntil([] { return !LongEdits::running(); }));
    EXPECT_EQ(ModalScript::lastShown(), "3003 caches copied to travel: 3002 new, 1 refreshed.");
    EXPECT_EQ(rowsIn(travel, "select count(*) from waypoints"), QStringList{"3003"});
    // Two logs for each of the 3000 large caches gives 6000.
    EXPECT_EQ(rowsIn(travel, "select count(*) from logs where gcid like 'GCL%'"), QStringList{"6000"});
    EXPECT_EQ(rowsIn(travel, "select gcid, name, usernote, foundstatus from waypoints where gcid='GC200'"),
              QStringList{"GC200|Alpha Mill|Mine|Found"});
    EXPECT_FALSE(sheet->isVisible());
}
