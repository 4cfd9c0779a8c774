// The Library object: opened by path, two at once kept apart, settings handed in.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <memory>

#include "CoreTest.h"
#include "TestFiles.h"
#include "core/Library.h"
#include "core/database/tvDatabase.h"
#include "core/edits/CacheEdits.h"
#include "core/edits/EditHistory.h"
#include "core/export/FieldNotes.h"
#include "core/export/GarminDrive.h"
#include "core/export/GgzExportJob.h"
#include "core/export/GpxExportJob.h"
#include "core/edits/UserWaypoints.h"
#include "core/smartlists/DrawnArea.h"
#include "core/smartlists/SmartListManager.h"
#include "core/database/CacheQueries.h"
#include "core/library/LibraryCopy.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "ShownLibrary.h"

namespace {

// Opens libraries by path outside the database folder the base fixture uses.
struct LibraryObject : CoreLibraryTest {
    // A library in a folder of its own, outside the database folder.
    std::unique_ptr<Library> openElsewhere(const QString &name, const LibrarySettings &settings)
    {
        // The folder is made first, for the open does not make it; the Opened result carries a
        // null library when the open fails, which callers check.
        QDir(home()).mkpath("elsewhere");
        return Library::open(home() + "/elsewhere/" + name + ".rsd", settings).library;
    }
};

TEST_F(LibraryObject, ALibraryOutsideTheDatabaseFolderShownIsTheOneWorkedOn)
{
    LibrarySettings settings = testSettings();
    settings.name = "Travel";
    std::unique_ptr<Library> travel = openElsewhere("Travel", settings);
    // On failure the recorder's texts tell why.
    ASSERT_TRUE(travel) << recorder.texts().join(" | ").toStdString();

    // Shown, it is the library the front end works on.
    testWorkspace().show(std::move(travel));
    // Once shown, the workspace owns it, and what is worked on is the file outside the database
    // folder.
    EXPECT_EQ(shown().connection().databaseFile(), home() + "/elsewhere/Travel.rsd");
    // A playlist made through the shown library is a row of that file's cachelistkeys table.
    EXPECT_TRUE(LibraryManager::createPlaylist(shown(), "Trip"));
    EXPECT_EQ(shown().connection().select("select group_concat(cachelistname) from cachelistkeys")->idxField(1), "Trip");
}

TEST_F(LibraryObject, AMissingFolderOrAFileThatIsNoLibraryIsSaidAsBefore)
{
    LibrarySettings settings = testSettings();
    settings.name = "Nowhere";
    bool another = false;
    // A library is current, so the notice offers to keep it as well as to choose another.
    ASSERT_TRUE(openTestLibrary());   // a library is current
    recorder.clear();
    recorder.answer(Notice::Answer::Action);   // Choose Another Database
    // The answer queued above makes openAsking set another to true as well as failing.
    EXPECT_FALSE(Workspace::openAsking(home() + "/no such folder/Nowhere.rsd", settings, &another, testWorkspace().library()));
    ASSERT_EQ(recorder.notices.size(), 1);
    EXPECT_TRUE(recorder.lastText().startsWith("The library \"Nowhere\" cannot be made: "))
        << recorder.lastText().toStdString();
    EXPECT_TRUE(another);
    // The refused library does not make its missing folder.
    EXPECT_FALSE(QDir(home() + "/no such folder").exists());

    recorder.clear();
    settings.name = "Letter";
    // A text file of several kilobytes under the library extension.
    const QString letter = writeFile("letter.rsd", QByteArray("Dear reader, this is no library at all.\n").repeated(200));
    EXPECT_FALSE(Workspace::openAsking(letter, settings, &another, testWorkspace().library()));
    ASSERT_EQ(recorder.notices.size(), 1);
    EXPECT_TRUE(recorder.lastText().startsWith("The library \"Letter\" cannot be opened: "))
        << recorder.lastText().toStdString();
    // Because a library is open, the notice's cancel button keeps it.
    EXPECT_EQ(recorder.notices[0].message.cancelCaption, "Keep This Database");   // a library is open
    EXPECT_TRUE(another);   // the default answer: another library
    // The library open before stays current after both refusals.
    EXPECT_TRUE(testWorkspace().library());
}

} // namespace
