// The start-up upgrade of a library made by an earlier version, and what is
// said of a library that lacks what no upgrade can add.
#include <QDir>
#include <QFile>

#include "CoreTest.h"
#include "LockHolder.h"
#include "core/database/tvDatabase.h"
#include "core/platform/DebugInfo.h"
#include "core/platform/SqlDatabase.h"

namespace {

// Every table and its columns ("table: col type, col type, ...").
QStringList schemaOf(SqlDatabase &db)
{
    QStringList out;
    auto tables = db.select("select name from sqlite_master where type='table' order by name");
    QStringList names;
    for (; !tables->eof(); tables->moveNext())
        names << tables->field("name");
    for (const QString &t : names) {
        QStringList cols;
        auto info = db.select("pragma table_info(" + t + ")");
        for (; !info->eof(); info->moveNext())
            cols << info->field("name") + " " + info->field("type").toLower();
        out << t + ": " + cols.join(", ");
    }
    return out;
}

using SchemaUpgrade = CoreTest;

std::unique_ptr<SqlDatabase> freshDatabase(const QString &path)
{
    QFile::remove(path);
    auto db = std::make_unique<SqlDatabase>();
    db->setDatabaseFile(path);
    EXPECT_TRUE(db->createDatabaseFile());
    EXPECT_TRUE(db->connect() || db->isConnected());
    return db;
}

TEST_F(SchemaUpgrade, AnEarlierDatabaseGetsBothColumnsAndTheTableSilently)
{
    std::unique_ptr<Library> library = Library::adopt(freshDatabase(home() + "/old.rsd"));
    // The form of an earlier version: waypoints without owner and ownerid.
    library->connection().execute("create table waypoints (waypointid integer, gcid varchar(50), name varchar(255), "
                            "latitude varchar(20), longitude varchar(20))");
    library->connection().execute("insert into waypoints values (1, 'GC1', 'Old cache', '45', '9')");
    library->connection().commit();

    tvDatabase::UpdateDatabase(*library);
    EXPECT_TRUE(recorder.texts().isEmpty());
    EXPECT_EQ(DebugInfo::trace().DebugDesc.value(0).section(':', 1), "Perfoming Database Update: v1.1");
    const QStringList schema = schemaOf(library->connection());
    EXPECT_EQ(schema, (QStringList{
                          "plotvistas: mapid , gcid text, imageData blob",
                          "waypoints: waypointid integer, gcid varchar(50), name varchar(255), latitude varchar(20), "
                          "longitude varchar(20), ownerid integer, owner varchar(50)",
                      }));
    auto rs = library->connection().select("select name, owner from waypoints");
    EXPECT_EQ(rs->field("name"), "Old cache");
    EXPECT_EQ(rs->field("owner"), "");
    library.reset();
}

TEST_F(SchemaUpgrade, ACurrentDatabaseIsLeftAsItIsAtEveryLaterStart)
{
    std::unique_ptr<Library> library = Library::adopt(freshDatabase(home() + "/current.rsd"));
    ASSERT_TRUE(tvDatabase::createDBtables(library->connection()));
    const QStringList made = schemaOf(library->connection());
    ASSERT_TRUE(made.join("\n").contains("owner"));

    // First start: ownerid is added, owner is refused as already there, plotvistas is made; nothing is shown.
    tvDatabase::UpdateDatabase(*library);
    EXPECT_TRUE(recorder.texts().isEmpty());
    const QStringList upgraded = schemaOf(library->connection());
    EXPECT_EQ(upgraded.size(), made.size() + 1);
    EXPECT_TRUE(upgraded.join("\n").contains("ownerid integer"));

    // Every later start changes nothing and shows nothing.
    tvDatabase::UpdateDatabase(*library);
    tvDatabase::UpdateDatabase(*library);
    EXPECT_TRUE(recorder.texts().isEmpty());
    EXPECT_EQ(schemaOf(library->connection()), upgraded);
    library.reset();
}

TEST_F(SchemaUpgrade, OtherFailuresAreShownAndTheNextStatementStillRuns)
{
    std::unique_ptr<Library> library = Library::adopt(freshDatabase(home() + "/empty.rsd"));   // no waypoints table at all
    tvDatabase::UpdateDatabase(*library);
    const QStringList shown = recorder.texts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.at(0), "alter table waypoints add column ownerid integer\nno such table: waypoints");
    EXPECT_EQ(shown.at(1), "alter table waypoints add column owner varchar(50)\nno such table: waypoints");
    EXPECT_EQ(schemaOf(library->connection()), QStringList{"plotvistas: mapid , gcid text, imageData blob"});
    library.reset();
}

} // namespace
