// Cache lists and their members, the cache list's column settings, and the
// kind of a file to import.
#include <QFile>
#include <QTemporaryDir>

#include "CoreTest.h"
#include "core/database/tvDatabase.h"
#include "core/library/FileKind.h"
#include "core/library/GPXhelper.h"
#include "core/library/LibraryManager.h"

namespace {

using LibraryLists = CoreLibraryTest;

TEST_F(LibraryLists, CreateNameAndNumber)
{
    // Creating a list returns true only when no list of that name exists yet, so the second "Trip"
    // on the next line is refused.
    EXPECT_TRUE(LibraryManager::createPlaylist(lib(), "Trip"));
    EXPECT_FALSE(LibraryManager::createPlaylist(lib(), "Trip"));
    // Creation accepts this name and returns true, but the lists afterwards hold only "Trip", so
    // it adds no row; the same name also appears as "All" and "all" further on.
    EXPECT_TRUE(LibraryManager::createPlaylist(lib(), "aLL"));   // stands for the library: no row
    EXPECT_EQ(lists(), QStringList{"Trip"});
    // No list operation above may leave the connection inside a transaction; later writes would
    // otherwise be held in it.
    EXPECT_FALSE(lib().connection().inTransaction());

    // AutoAddList returns the name it added: the name itself while it is free, then a number
    // placed before the first "."; because each call takes its name, the second and third calls
    // get "caches-1.gpx" and "caches-2.gpx".
    EXPECT_EQ(LibraryManager::AutoAddList(lib(), "caches.gpx"), "caches.gpx");
    EXPECT_EQ(LibraryManager::AutoAddList(lib(), "caches.gpx"), "caches-1.gpx");
    EXPECT_EQ(LibraryManager::AutoAddList(lib(), "caches.gpx"), "caches-2.gpx");
    EXPECT_TRUE(LibraryManager::createPlaylist(lib(), "a.b.gpx"));
    // With two dots the number goes before the first one: "a.b.gpx" is taken, so the result is
    // "a-1.b.gpx" and not "a.b-1.gpx".
    EXPECT_EQ(LibraryManager::AutoAddList(lib(), "a.b.gpx"), "a-1.b.gpx");
    EXPECT_EQ(LibraryManager::AutoAddList(lib(), "Trip"), "Trip-1");   // no "." to number before
    // An apostrophe is dropped from the name before it is stored and returned.
    EXPECT_EQ(LibraryManager::AutoAddList(lib(), "Bob's.gpx"), "Bobs.gpx");

    // Each call adds a list of its own: the first is "New Cachelist", and later ones append 1, 2
    // and so on with no separator; the check reads the last three entries of the lists.
    LibraryManager::AddNewPlaylist(lib());
    LibraryManager::AddNewPlaylist(lib());
    LibraryManager::AddNewPlaylist(lib());
    EXPECT_EQ(lists().mid(lists().size() - 3), QStringList({"New Cachelist", "New Cachelist1", "New Cachelist2"}));
}

TEST_F(LibraryLists, RenameMembershipsAndRemoval)
{
    // Two lists, so a membership in "Other" can be seen to go when the cache leaves the library.
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Trip"));
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Other"));
    // Each code gets a waypoint row and a log row whose id is the table's row count plus one,
    // which gives ids 1 and 2 in the empty library.
    for (const char *code : {"GC1", "GC2"}) {
        lib().connection().execute(QStringLiteral("insert into waypoints (waypointid,gcid) values (%1,'%2')")
                                    .arg(count("select count(*) from waypoints") + 1)
                                    .arg(code));
        lib().connection().execute(QStringLiteral("insert into logs (logid,gcid) values (%1,'%2')")
                                    .arg(count("select count(*) from logs") + 1)
                                    .arg(code));
    }
    LibraryManager::AddWaypointToPlaylist(lib(), "GC1", "Trip");
    // Adding the same cache to the same list again adds nothing: "Trip" still holds GC1 once.
    LibraryManager::AddWaypointToPlaylist(lib(), "GC1", "Trip");
    LibraryManager::AddWaypointToPlaylist(lib(), "GC2", "Trip");
    LibraryManager::AddWaypointToPlaylist(lib(), "GC1", "Other");
    EXPECT_EQ(members("Trip"), QStringList({"GC1", "GC2"}));

    QString renamed = "Bob's 'trip'";
    // EditPlayName takes the new name by reference and writes back what it stored: "Bob's 'trip'"
    // loses both its apostrophe and its quotes and becomes "Bobs trip", and the members move with
    // the rename.
    LibraryManager::EditPlayName(lib(), "Trip", renamed);
    EXPECT_EQ(renamed, "Bobs trip");
    EXPECT_EQ(members("Bobs trip"), QStringList({"GC1", "GC2"}));

    // An empty code or an empty list name is refused with false, and nothing changes.
    EXPECT_FALSE(LibraryManager::RemoveCoord(lib(), "", "Other"));
    EXPECT_FALSE(LibraryManager::RemoveCoord(lib(), "GC1", ""));
    EXPECT_TRUE(LibraryManager::RemoveCoord(lib(), "GC2", "Bobs trip"));   // leaves the list, stays in the library
    EXPECT_EQ(members("Bobs trip"), QStringList{"GC1"});
    EXPECT_EQ(count("select count(*) from waypoints where gcid='GC2'"), 1);
    // Leaves the library with its logs, its memberships (which would bring it back into
    // old lists when imported again) and its additional waypoints; others' stay.
    lib().connection().execute("insert into childwaypoints (code,parent,usermade) values ('PK1','GC1',0),('MY1','GC1',1),"
                            "('PK2','GC2',0)");
    // Removing from "All" takes the cache out of the library: GC1's waypoint, its log, its
    // membership in "Other" and both of its child waypoints, the user-made MY1 as well as PK1.
    EXPECT_TRUE(LibraryManager::RemoveCoord(lib(), "GC1", "All"));
    EXPECT_EQ(codes(), QStringList{"GC2"});
    EXPECT_EQ(count("select count(*) from logs where gcid='GC1'"), 0);
    EXPECT_TRUE(members("Other").isEmpty());
    EXPECT_EQ(members("Bobs trip"), QStringList{});
    // Only GC2's child waypoint PK2 is left, so child waypoints are matched on their parent.
    EXPECT_EQ(column("select code from childwaypoints"), QStringList{"PK2"});
    // GC2 goes back into "Other", so exactly one membership row is left once "Bobs trip" is
    // removed below.
    LibraryManager::AddWaypointToPlaylist(lib(), "GC2", "Other");

    // The library itself cannot be removed, and a name with no list returns false; removing a list
    // also drops its membership rows.
    EXPECT_FALSE(LibraryManager::RemovePlaylist(lib(), "all"));
    EXPECT_TRUE(LibraryManager::RemovePlaylist(lib(), "Bobs trip"));
    EXPECT_FALSE(LibraryManager::RemovePlaylist(lib(), "No such list"));
    EXPECT_EQ(lists(), QStringList{"Other"});
    EXPECT_EQ(count("select count(*) from cacheinlists"), 1);
    // None of the steps above may record a notice; if one does, the recorded texts are printed.
    EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join("; ").toStdString();
}

TEST_F(LibraryLists, FindWayPointWarnsAboutTwins)
{
    // Two rows share the code GC1; the third row's SQL literal 'GC''Q' stores the code GC'Q with a
    // single quote.
    lib().connection().execute("insert into waypoints (waypointid,gcid,name) values (1,'GC1','one'),(2,'GC1','two'),"
                            "(3,'GC''Q','quote')");
    // With twins, FindWayPoint still returns one cache and records a notice that gives the number
    // of rows it found.
    const std::optional<Cache> twin = LibraryManager::FindWayPoint(lib(), "GC1");
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->code, "GC1");
    EXPECT_EQ(recorder.texts(), QStringList{"Found more than 1 record (2) with that name: GC1"});
    // A code holding a quote is found, so the lookup does not break on the quote.
    EXPECT_EQ(LibraryManager::FindWayPoint(lib(), "GC'Q")->name, "quote");
    // An unknown code gives an empty optional and no cache.
    EXPECT_FALSE(LibraryManager::FindWayPoint(lib(), "GC9"));
}

TEST_F(LibraryLists, ColumnWidthsAndHeadings)
{
    // Spaces around the widths are removed, and the 19 widths given are padded to the 20 columns
    // with a width of 100.
    EXPECT_EQ(LibraryManager::loadColWidths("94, 0,0,0 ,286,0,0,0,0,0,0,0,63,0,70,0,0,85,100"),
              "94,0,0,0,286,0,0,0,0,0,0,0,63,0,70,0,0,85,100,100");
    // The headings come as a single tab-separated text, one heading per column.
    const QStringList headings = LibraryManager::loadColNames().split('\t');
    ASSERT_EQ(headings.size(), 20);
    EXPECT_EQ(headings.first(), "GC Code");
    EXPECT_EQ(headings.last(), "Distance");

    // Nothing given: every column 100 wide; more widths than columns are kept as given.
    EXPECT_EQ(LibraryManager::loadColWidths(QString()), QStringList(20, "100").join(','));
    EXPECT_EQ(LibraryManager::loadColWidths(QStringList(21, "7").join(',')), QStringList(21, "7").join(','));
}

TEST(FileKind, FirstBytesGiveTheKind)
{
    QTemporaryDir home;
    // Each case gives a file's bytes, the description typeText should return, and whether the file
    // counts as GPX and as ZIP.
    const struct {
        QByteArray bytes;
        const char *type;
        bool gpx, zip;
    } cases[] = {
        {"<?xml version=\"1.0\"?><gpx/>", "XML 1.0 document text", true, false},
        {"\xEF\xBB\xBF\n  <?xml version=\"1.0\"?><loc/>", "XML 1.0 document text", true, false},
        {"<gpx version=\"1.0\"></gpx>", "XML document text", true, false},
        {"PK\x03\x04rest of an archive", "Zip archive data, at least v2.0 to extract", false, true},
        {QByteArray("SQLite format 3\0more", 20), "SQLite database (Version 3)", false, false},
        {"<!DOCTYPE html><html></html>", "HTML document text", false, false},
        {"just words\n", "ASCII text", false, false},
        {"caf\xc3\xa9\n", "UTF-8 Unicode text", false, false},
        {QByteArray("\x00\x01\x02", 3), "data", false, false},
        {"", "empty", false, false},
    };
    int n = 0;
    for (const auto &c : cases) {
        // Each case gets its own file f0, f1 and so on in the temporary folder, which is removed
        // when the test ends.
        const QString path = home.path() + QStringLiteral("/f%1").arg(n++);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(FileKind::typeText(path), QString::fromUtf8(c.type)) << c.type;
        EXPECT_EQ(GPXhelper::isGPXFile(path), c.gpx) << c.type;
        EXPECT_EQ(GPXhelper::isZIPfile(path), c.zip) << c.type;
    }
    // A path with no file is not GPX, and no error is raised.
    EXPECT_FALSE(GPXhelper::isGPXFile(home.path() + "/missing"));
    // isXmlKind also accepts this text with two spaces, which typeText does not produce here.
    EXPECT_TRUE(FileKind::isXmlKind("XML  document text"));
    // kind keeps the description up to its first comma.
    EXPECT_EQ(FileKind::kind("Zip archive data, at least v2.0 to extract"), "Zip archive data");
}

} // namespace
