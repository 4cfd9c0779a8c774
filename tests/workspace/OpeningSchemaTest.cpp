// The start-up upgrade of a library made by an earlier version, and what is
// said of a library that lacks what no upgrade can add.
#include <QDir>
#include <QFile>

#include "CoreTest.h"
#include "LockHolder.h"
#include "core/database/tvDatabase.h"
#include "core/platform/DebugInfo.h"
#include "core/platform/SqlDatabase.h"
#include "ShownLibrary.h"

namespace {

using SchemaUpgrade = CoreTest;

TEST_F(SchemaUpgrade, ALibraryLackingWhatCannotBeAddedIsSaidOnceWithItNamedAndStaysAsItIs)
{
    const struct {
        const char *name;
        const char *cut;   // what the file lacks
        bool readOnly;     // in a folder that takes no file: nothing can be added
        QString lacking;   // named in the message; empty: the library opens, completed
    } cases[] = {
        {"Foreign",
         "alter table waypoints drop column terrain; alter table waypoints drop column difficulty; "
         "alter table waypoints drop column usernote; alter table waypoints drop column owner; "
         "alter table logs drop column FoundNote",
         false, "the columns difficulty, terrain of the table waypoints; the column FoundNote of the table logs"},
        {"Older", "alter table waypoints drop column usernote; alter table waypoints drop column owner; drop table logs",
         false, ""},
        {"Shelved", "alter table waypoints drop column usernote; drop table childwaypoints", true,
         "the column usernote of the table waypoints; the table childwaypoints"},
    };
    const QString folder = home() + "/.local/share/Dovrik/Trovella";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testSettings().name = c.name;
        const QString path = folder + "/" + c.name + ".rsd";
        ASSERT_TRUE(openTestLibrary());
        shown().connection().execute("insert into waypoints (waypointid, gcid) values (1, 'GC1')");
        // An index of this program's over the columns goes first (SQLite drops no column an index names).
        shown().connection().execute(QStringLiteral("drop index if exists waypoints_facts; ") + c.cut);
        ASSERT_FALSE(shown().connection().error()) << shown().connection().errorMessage().toStdString();
        closeShown();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden);

        recorder.clear();
        std::unique_ptr<ReadOnlySite> site;
        if (c.readOnly)
            site = std::make_unique<ReadOnlySite>(folder, SqlDatabase::Site::ReadOnlyFolder);
        if (c.readOnly)
            recorder.answer(Notice::Answer::Cancel);   // Read Only
        recorder.answer(Notice::Answer::Action);       // choose another library
        const bool opened = openTestLibrary();
        const QStringList said = recorder.texts();
        if (c.lacking.isEmpty()) {
            EXPECT_TRUE(opened);
            EXPECT_TRUE(said.isEmpty()) << said.join(" / ").toStdString();
            auto rs = shown().connection().select("select gcid, usernote, owner from waypoints");
            EXPECT_FALSE(shown().connection().error()) << shown().connection().errorMessage().toStdString();
            EXPECT_EQ(rs->field("gcid"), "GC1");
            rs.reset();
            EXPECT_EQ(shown().connection().select("select count(*) from logs")->idxField(1), "0");
            closeShown();
            continue;
        }
        EXPECT_FALSE(opened);
        ASSERT_EQ(said.size(), c.readOnly ? 2 : 1) << said.join(" / ").toStdString();
        EXPECT_EQ(said.last().section('\n', 0, 0),
                  "The library \"" + QString(c.name) + "\" cannot be opened: it lacks " + c.lacking + ".");
        EXPECT_FALSE(said.last().contains("damaged"));
        EXPECT_EQ(recorder.notices.last().message.actionCaption, "Choose Another Database");
        EXPECT_EQ(recorder.notices.last().message.cancelCaption, "Quit");
        EXPECT_TRUE(testWorkspace().chooseAnotherRequested());
        EXPECT_EQ(testWorkspace().library(), nullptr);
        site.reset();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << "the file stays as it is";
        f.close();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), filesBefore);
    }
}

} // namespace
