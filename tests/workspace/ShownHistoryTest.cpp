// The one edit path: every change the user makes, applied, taken back and
// done again, with the library compared row for row; an undo refused when
// something else changed the rows since; the undo of an import.
#include "TestLibrary.h"
#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <functional>

#include "CoreTest.h"
#include "core/edits/CacheEdits.h"
#include "core/database/CacheQueries.h"
#include "core/database/SpatialIndex.h"
#include "core/Library.h"
#include "core/database/tvDatabase.h"
#include "core/edits/EditHistory.h"
#include "core/edits/UserWaypoints.h"
#include "core/export/FieldNotes.h"
#include "core/library/LibraryManager.h"
#include "core/platform/SqlDatabase.h"
#include "ShownLibrary.h"

namespace {

struct EditsTest : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        EditHistory::of(&lib())->clear();
        fill();
        recorder.clear();
    }
    // The library every test begins with.
    static void fill()
    {
        const char *const rows[] = {
            "insert into waypoints (waypointid, gcid, name, type, latitude, longitude, foundstatus, symbol, owner, "
            "usernote) values (1, 'GC1', 'Mystery', 'Unknown Cache', 45.5, 9.25, 'Not Found', 'Geocache', 'ann', "
            "'bring a pen')",
            "insert into waypoints (waypointid, gcid, name, type, latitude, longitude, foundstatus, symbol, owner) "
            "values (2, 'GC2', 'Plain', 'Traditional Cache', 46, 10, 'Not Found', 'Geocache Found', 'me')",
            "insert into waypoints (waypointid, gcid, name, type, latitude, longitude, oldlatitude, oldlongitude, "
            "corrected, foundstatus, symbol) values (3, 'GC3', 'Solved', 'Unknown Cache', 47.1, 11.2, 47, 11, 1, "
            "'Found', 'Geocache Found')",
            "insert into logs (logid, gcid, foundType, FoundBy, FoundDate, FoundNote) values "
            "(10, 'GC1', 'Found it', 'bob', '2024-01-02', 'TFTC'), (11, 'GC2', 'Didn''t find it', 'eve', "
            "'2024-02-03', 'no luck'), (12, 'GC2', 'Found it', 'sam', '2024-03-04', 'there')",
            "insert into childwaypoints (code, parent, name, type, latitude, longitude, usermade) values "
            "('PK1', 'GC1', 'Parking', 'Parking Area', 45.51, 9.26, 0), ('S12', 'GC2', 'Stage', 'Stage', 46.01, "
            "10.01, 1)",
            "insert into cacheListKeys (cachekeyid, cachelistname, smart, liveupdate) values (1, 'Weekend', 0, 0), "
            "(2, 'Holiday', 0, 0)",
            "insert into cacheInLists (gcid, cachekeyid) values ('GC1', 1), ('GC2', 1), ('GC2', 2), ('GC3', 2)",
            "insert into cacheattributes (gcid, attrid, inc) values ('GC1', 1, 1), ('GC1', 24, 0), ('GC3', 6, 1)",
            "insert into travelbugs (gcid, tbid, ref, name) values ('GC2', '9001', 'TB1A2B3', 'Rusty Robot')",
        };
        for (const char *sql : rows) {
            lib().connection().execute(sql);
            ASSERT_FALSE(lib().connection().error()) << sql << lib().connection().errorMessage().toStdString();
        }
        ASSERT_TRUE(lib().connection().commit());
    }
    void TearDown() override { EditHistory::of(&lib())->clear(); }
};

struct EditCase {
    const char *undoName;
    std::function<bool()> edit;
    const char *check;     // a query on the edited library
    const char *expected;  // what it gives
};

// With no library current, the history of the library in use is an empty one that does nothing.
TEST_F(EditsTest, WithNoLibraryCurrentTheHistoryInUseDoesNothing)
{
    ASSERT_EQ(testWorkspace().library(), nullptr);
    EXPECT_FALSE(testWorkspace().history()->canUndo());
    EXPECT_FALSE(testWorkspace().history()->undo());
}

} // namespace
