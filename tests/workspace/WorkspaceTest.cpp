#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "CoreTest.h"
#include "core/database/tvDatabase.h"
#include "core/edits/CacheEdits.h"
#include "core/edits/EditHistory.h"
#include "core/library/LibraryCopy.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "core/platform/SqlDatabase.h"
#include "workspace/Workspace.h"

namespace {

LibrarySettings settingsNamed(const QString &name)
{
    LibrarySettings s;
    s.name = name;
    s.owner = QStringLiteral("Trovella Tester");
    return s;
}

// Every row of every table of the library, as text, table by table.
QStringList everyRow(Library &library)
{
    QStringList out;
    SqlDatabase &db = library.connection();
    QStringList tables;
    for (auto rs = db.select(QStringLiteral("select name from sqlite_master where type='table' order by name")); !rs->eof();
         rs->moveNext())
        tables << rs->idxField(1);
    for (const QString &table : tables) {
        // (the newest logs' days are kept by code, without a rowid)
        const QString order = table == QLatin1String("newestlogs") ? QStringLiteral("gcid") : QStringLiteral("rowid");
        for (auto rs = db.select(QStringLiteral("select * from \"") + table + QStringLiteral("\" order by ") + order);
             !rs->eof(); rs->moveNext()) {
            QStringList cells{table};
            for (int i = 1; i <= rs->fieldCount(); ++i)
                cells << rs->idxField(i);
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

struct WorkspaceTest : CoreTest {
    QString libraryPath(const QString &name) const { return home() + QLatin1Char('/') + name + QStringLiteral(".rsd"); }

    std::unique_ptr<Library> openLibrary(const QString &name)
    {
        Library::Opened opened = Library::open(libraryPath(name), settingsNamed(name));
        EXPECT_TRUE(opened) << opened.text.toStdString();
        return std::move(opened.library);
    }

    static void importInto(Library &library, const QString &file)
    {
        LibraryManager::importFile(library, file);
        ThreadParseGPX::of(library)->runQueueToEnd();
    }
};

} // namespace

// The workspace shows one library at a time and says each change once; an
// open that fails leaves the library shown as it was.
TEST_F(WorkspaceTest, OpeningShowsTheLibraryAndAFailedOpenKeepsTheOneShown)
{
    Workspace workspace;
    QSignalSpy changed(&workspace, &Workspace::changed);
    ASSERT_TRUE(workspace.open(libraryPath("first"), settingsNamed("first")));
    ASSERT_NE(workspace.library(), nullptr);
    EXPECT_EQ(workspace.library()->settings().name, "first");
    EXPECT_EQ(changed.count(), 1);

    // Another program's database: asked, the user keeps the library shown.
    const QString other = home() + "/other.sqlite";
    {
        SqlDatabase db;
        db.setDatabaseFile(other);
        ASSERT_TRUE(db.createDatabaseFile());
        ASSERT_TRUE(db.connect());
        db.execute("create table notes (body text)");
        db.execute("insert into notes values ('mine')");
        db.commit();
    }
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    Library *shown = workspace.library();
    recorder.answer(Notice::Answer::Cancel);
    EXPECT_FALSE(workspace.open(other, settingsNamed("other")));
    EXPECT_FALSE(workspace.chooseAnotherRequested());
    ASSERT_EQ(recorder.notices.size(), 1);
    EXPECT_TRUE(recorder.notices.first().question);
    EXPECT_EQ(recorder.notices.first().message.cancelCaption, "Keep This Database");
    EXPECT_EQ(workspace.library(), shown);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();

    // The same question answered "Choose Another Database".
    recorder.answer(Notice::Answer::Action);
    EXPECT_FALSE(workspace.open(other, settingsNamed("other")));
    EXPECT_TRUE(workspace.chooseAnotherRequested());

    // A second library replaces the first; taking it out leaves none.
    ASSERT_TRUE(workspace.open(libraryPath("second"), settingsNamed("second")));
    EXPECT_EQ(workspace.library()->settings().name, "second");
    EXPECT_EQ(changed.count(), 2);
    std::unique_ptr<Library> taken = workspace.take();
    EXPECT_EQ(workspace.library(), nullptr);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(taken->settings().name, "second");
}

// Opening the library shown once more hands its mark over instead of calling
// it held by another Trovella.
TEST_F(WorkspaceTest, OpeningTheLibraryShownAgainTakesItsOwnMark)
{
    Workspace workspace;
    ASSERT_TRUE(workspace.open(libraryPath("again"), settingsNamed("again")));
    ASSERT_TRUE(workspace.open(libraryPath("again"), settingsNamed("again")));
    EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join(" | ").toStdString();
    EXPECT_FALSE(workspace.library()->isReadOnly());
}

// Work on one library never reaches the library the workspace shows: an
// import, an edit, its undo and a copy into the first leave every row of the
// one shown as it was, and its history names only its own edits.
TEST_F(WorkspaceTest, WorkOnAnotherLibraryLeavesTheOneShownAlone)
{
    Workspace workspace;
    ASSERT_TRUE(workspace.open(libraryPath("shown"), settingsNamed("shown")));
    Library &shown = *workspace.library();
    importInto(shown, copyFixture("library/caches.gpx"));
    const QString code = shown.connection().select("select gcid from waypoints order by gcid")->idxField(1);
    ASSERT_FALSE(code.isEmpty());
    ASSERT_TRUE(CacheEdits::setUserNote(shown, code, "shown's note"));
    const QString shownUndo = workspace.history()->undoName();
    ASSERT_FALSE(shownUndo.isEmpty());
    const QStringList before = everyRow(shown);

    std::unique_ptr<Library> other = openLibrary("other");
    ASSERT_TRUE(other);
    importInto(*other, copyFixture("library/notes.gpx"));
    importInto(*other, copyFixture("library/caches.gpx"));
    ASSERT_TRUE(CacheEdits::setUserNote(*other, code, "other's note"));
    ASSERT_TRUE(CacheEdits::markFound(*other, {code}));
    EXPECT_TRUE(EditHistory::of(other.get())->undo());
    const LibraryCopy::Result copied = LibraryCopy::copyCaches(shown, *other, {code});
    EXPECT_TRUE(copied.ok) << copied.message.toStdString();

    EXPECT_EQ(everyRow(shown), before);
    EXPECT_EQ(workspace.history()->undoName(), shownUndo);
    EXPECT_FALSE(workspace.history()->canRedo());
    EXPECT_TRUE(EditHistory::of(other.get())->canRedo() || EditHistory::of(other.get())->canUndo());
}

// With no library shown, the workspace's history is an empty one that does nothing.
TEST(WorkspaceHistory, WithNoLibraryShownTheHistoryDoesNothing)
{
    Workspace workspace;
    ASSERT_EQ(workspace.library(), nullptr);
    EXPECT_FALSE(workspace.history()->canUndo());
    EXPECT_FALSE(workspace.history()->undo());
}
