// The user's own columns of a library: values edited through the history
// (never a computed column's, whose expression is never run), found by a
// smart-list rule, carried by Copy to Library and by the program's own GPX
// file, and put back exactly by Undo Import.
#include "TestLibrary.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "CoreTest.h"
#include "core/Library.h"
#include "core/database/SmartSql.h"
#include "core/edits/EditHistory.h"
#include "core/edits/Edits.h"
#include "core/edits/UserColumnEdits.h"
#include "core/export/GpxExportJob.h"
#include "core/library/LibraryCopy.h"
#include "core/database/UserColumns.h"
#include "core/library/ThreadParseGPX.h"
#include "core/smartlists/SmartListManager.h"

namespace {

using UserColumns::Column;
using UserColumns::Type;

// A column named as the user (or a file) may name it: an SQL word, another column's name, quotes.
const QString kHostile = QStringLiteral("name\"); drop table waypoints; --'");
const QString kDrop = QStringLiteral("0; drop table logs");

struct UserColumnsTest : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        import(copyFixture("library/caches.gpx"));   // GC1A2B3, GCEXT11, GCCAPS1, GC4X5Y6, GC77AA
        SqlDatabase &db = lib().connection();
        QString error;
        for (const Column &c : {Column{0, "Parking", Type::Text, 0, QString(), false},
                                Column{0, "Finds", Type::Number, 0, QString(), false},
                                Column{0, "Sum", Type::Number, 0, kDrop, true},
                                Column{0, kHostile, Type::Text, 0, QString(), false}})
            ASSERT_NE(UserColumns::ensure(db, c, &error), 0) << error.toStdString();
        const struct {
            const char *code, *column, *value;
        } values[] = {{"GC1A2B3", "Parking", "north lot"}, {"GCEXT11", "Parking", "it's by the church"},
                      {"GC1A2B3", "Finds", "12"},          {"GCEXT11", "Finds", "9.5"},
                      {"GCCAPS1", "Finds", "100"},         {"GC1A2B3", "Sum", "21"}};
        for (const auto &v : values)
            ASSERT_TRUE(UserColumns::putValue(db, UserColumns::find(db, v.column)->id, v.code, v.value, &error));
        ASSERT_TRUE(UserColumns::putValue(db, UserColumns::find(db, kHostile)->id, "GCCAPS1", "x'y", &error));
        ASSERT_TRUE(db.commit());
    }
    std::string told() const { return recorder.texts().join(" | ").toStdString(); }
    // Every definition and value of a library, by name: what a carrier must keep.
    static QStringList carried(SqlDatabase &db)
    {
        QStringList out;
        auto rs = db.select("select c.name||'|'||c.type||'|'||c.readonly||'|'||ifnull(c.expression,'')||'|'||v.gcid||'|'||v.value "
                            "from usercolumnvalues v join usercolumns c using (columnid) order by c.name, v.gcid");
        for (; rs && !rs->eof(); rs->moveNext())
            out << rs->idxField(1);
        return out;
    }
    static QString tables()
    {
        return LibraryRows::snapshotOf(lib().connection(), {"usercolumns", "usercolumnvalues", "waypoints"});
    }
    // The codes a smart list of one rule finds.
    static QStringList found(const QString &noun, const QString &operation, const QString &adj)
    {
        SmartListManager::SmartListRules rules;
        rules.rules.push_back({noun, operation, adj});
        const QString sql = SmartListManager::CreateSmartSQL(lib(), SmartListManager::CreateSmartXML(rules));
        return column("select gcid from (" + sql + ") order by gcid");
    }
};

TEST_F(UserColumnsTest, AValueEditedIsOneUndoStepAndAComputedColumnIsNeverEdited)
{
    const QString before = tables();
    const struct {
        const char *code;
        QString column, value;
        bool done;
    } cases[] = {
        {"GC1A2B3", "Parking", "south gate", true},
        {"GC1A2B3", "parking", "east gate", true},   // names ignore case
        {"GCCAPS1", "Finds", "7", true},
        {"GCCAPS1", "Finds", "many", false},         // a number column takes a number
        {"GC1A2B3", "Sum", "3", false},              // computed: shown, never edited
        {"GC1A2B3", "Nope", "x", false},             // no such column
        {"GCNONE1", "Parking", "x", false},          // no such cache
        {"GCEXT11", kHostile, "it's \"new\"", true},
        {"GCEXT11", "Parking", "", true},             // an empty value clears it
    };
    int steps = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column.toStdString() + " = " + c.value.toStdString());
        QString why;
        const bool done = UserColumnEdits::setValue(lib(), c.code, c.column, c.value, &why);
        EXPECT_EQ(done, c.done) << why.toStdString();
        EXPECT_EQ(why.isEmpty(), c.done);
        if (done) {
            ++steps;
            const auto column = UserColumns::find(lib().connection(), c.column);
            EXPECT_EQ(value(QStringLiteral("select ifnull(max(value),'') from usercolumnvalues where gcid='%1' and columnid=%2")
                                .arg(c.code).arg(column->id)),
                      c.value);
        }
    }
    EXPECT_EQ(value("select value from usercolumnvalues where gcid='GC1A2B3' and columnid=(select columnid from usercolumns "
                    "where name='Sum')"),
              "21");
    EXPECT_EQ(count("select count(*) from sqlite_master where name='logs'"), 1) << "the expression was never run";
    EditHistory &history = *EditHistory::of(&lib());
    EXPECT_EQ(history.undoName(), "Edit Column Value");
    for (int i = 0; i < steps; ++i)
        ASSERT_TRUE(history.undo());
    EXPECT_EQ(tables().toStdString(), before.toStdString()) << "each edit was one step of the history";

    // A cache deleted takes its values; Undo brings them back.
    Edits::Edit remove;
    remove.kind = Edits::Kind::DeleteCaches;
    remove.codes = QStringList{"GC1A2B3"};
    ASSERT_TRUE(history.apply(remove).ok);
    EXPECT_EQ(count("select count(*) from usercolumnvalues where gcid='GC1A2B3'"), 0);
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(tables().toStdString(), before.toStdString());
}

// Many values of a cache set at once, as an import stores them: past the
// rows one statement takes, a value replaced, one removed by an empty value,
// a column named twice taking its last, and the other caches' values left.
TEST_F(UserColumnsTest, ManyValuesOfACacheAreSetAtOnceAsOneByOne)
{
    SqlDatabase &db = lib().connection();
    QString error;
    std::vector<std::pair<qint64, QString>> values;
    for (int i = 0; i < 20; ++i) {
        const qint64 id = UserColumns::ensure(db, Column{0, QStringLiteral("C%1").arg(i), Type::Text, 0, QString(), false}, &error);
        ASSERT_NE(id, 0) << error.toStdString();
        values.emplace_back(id, QStringLiteral("v%1").arg(i));
    }
    const qint64 parking = UserColumns::find(db, "Parking")->id, finds = UserColumns::find(db, "Finds")->id;
    values.emplace_back(parking, QString());   // removes "north lot"
    ASSERT_TRUE(UserColumns::putValues(db, "GC1A2B3", values, &error)) << error.toStdString();
    values = {{values[3].first, "again"}, {finds, "13"}, {values[3].first, "last"}, {values[19].first, QString()}};
    ASSERT_TRUE(UserColumns::putValues(db, "GC1A2B3", values, &error)) << error.toStdString();
    ASSERT_TRUE(db.commit());
    QStringList expected = {"C0=v0", "C1=v1", "C2=v2", "C3=last"};
    for (int i = 4; i < 19; ++i)
        expected << QStringLiteral("C%1=v%1").arg(i);
    expected << "Finds=13" << "Sum=21";
    expected.sort();
    EXPECT_EQ(column("select c.name||'='||v.value from usercolumnvalues v join usercolumns c using (columnid) "
                     "where v.gcid='GC1A2B3' order by 1"),
              expected);
    EXPECT_EQ(column("select count(*) from usercolumnvalues where gcid='GC1A2B3' group by columnid having count(*)>1"),
              QStringList()) << "one row a column";
    EXPECT_EQ(column("select value from usercolumnvalues where gcid='GCEXT11' order by value"),
              QStringList({"9.5", "it's by the church"}));
}

TEST_F(UserColumnsTest, ASmartRuleOnAUserColumnFindsTheCachesItsValuesHold)
{
    const struct {
        QString column;
        const char *operation;
        QString adj;
        QStringList codes;
    } cases[] = {
        {"Parking", "is", "North Lot", {"GC1A2B3"}},
        {"Parking", "contains", "it's", {"GCEXT11"}},
        {"Parking", "is empty", "", {"GC4X5Y6", "GC77AA", "GCCAPS1"}},
        {"Finds", "is greater than", "10", {"GC1A2B3", "GCCAPS1"}},   // as numbers: 100 > 10, 9.5 is not
        {"Finds", "is less than", "10", {"GCEXT11"}},
        {"Finds", "is", "9,5", {"GCEXT11"}},
        {"Sum", "is", "21", {"GC1A2B3"}},
        {kHostile, "is", "x'y", {"GCCAPS1"}},
        {kHostile, "contains", "'); delete from waypoints; --", {}},
        {"Missing", "is empty", "", {}},   // a column the library lacks finds nothing
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column.toStdString() + " " + c.operation + " " + c.adj.toStdString());
        EXPECT_EQ(found(UserColumns::ruleNoun(c.column), c.operation, c.adj), c.codes);
    }
    EXPECT_TRUE(recorder.notices.isEmpty()) << told();
    EXPECT_EQ(count("select count(*) from waypoints"), 5);
    // A number column's rule needs a number: the list cannot be read, and says so.
    EXPECT_EQ(found(UserColumns::ruleNoun("Finds"), "is greater than", "ten"), QStringList());
    EXPECT_FALSE(recorder.notices.isEmpty());
}

TEST_F(UserColumnsTest, CopyToLibraryAndTheProgramsGpxCarryThem)
{
    const QStringList source = carried(lib().connection());
    ASSERT_EQ(source.size(), 7);

    QDir(home()).mkpath("elsewhere");
    LibrarySettings settings = testSettings();
    settings.name = "Other";
    std::unique_ptr<Library> other = Library::open(home() + "/elsewhere/Other.rsd", settings).library;
    ASSERT_TRUE(other) << told();
    // The other library has a column of the same name (another type, kept) and a value of its own.
    QString error;
    const qint64 mine = UserColumns::ensure(other->connection(), {0, "PARKING", Type::Date, 0, QString(), false}, &error);
    ASSERT_TRUE(mine && UserColumns::putValue(other->connection(), mine, "GCOWN01", "2024-01-01", &error));
    ASSERT_TRUE(other->connection().commit());
    const LibraryCopy::Result r = LibraryCopy::copyCaches(lib(), *other, {"GC1A2B3", "GCEXT11", "GCCAPS1"});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    QStringList expected = source;
    expected.replaceInStrings(QRegularExpression("^Parking\\|text\\|"), "PARKING|date|");
    expected << "PARKING|date|0||GCOWN01|2024-01-01";
    expected.sort();
    QStringList copied = carried(other->connection());
    copied.sort();
    EXPECT_EQ(copied, expected);
    other.reset();

    // The program's own GPX file, imported into a fresh library, gives the same columns and values.
    const QString path = home() + "/all.gpx";
    ASSERT_TRUE(GpxExportJob::writeNow(lib(), {"All", 0, false, false, true}, path).ok);
    settings.name = "Fresh";
    std::unique_ptr<Library> fresh = Library::open(home() + "/elsewhere/Fresh.rsd", settings).library;
    ASSERT_TRUE(fresh);
    ThreadParseGPX *job = ThreadParseGPX::of(*fresh);
    job->queue(ImportRequest{path, "all.gpx", {}, {}});
    for (int turns = 0; turns < 10000 && job->isBusy(); ++turns)
        QCoreApplication::processEvents();
    EXPECT_EQ(carried(fresh->connection()), source) << told();
    EXPECT_EQ(LibraryRows::snapshotOf(fresh->connection(), {"usercolumns"}, {"columnid"}),
              LibraryRows::snapshotOf(lib().connection(), {"usercolumns"}, {"columnid"}))
        << "the columns in the same order";
}

TEST_F(UserColumnsTest, UndoImportPutsTheValuesAndColumnsBackExactly)
{
    // A file of the program that changes a value, brings a new column and leaves a value it lacks alone.
    const QString path = home() + "/all.gpx";
    ASSERT_TRUE(GpxExportJob::writeNow(lib(), {"All", 0, false, false, true}, path).ok);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    ASSERT_TRUE(text.contains(">north lot<"));
    text.replace(">north lot<", ">west lot<");
    text.replace("<trovella:column name=\"Finds\" type=\"number\">12</trovella:column>",
                 "<trovella:column name=\"Colour\" type=\"text\">red</trovella:column>");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    f.close();
    const QString before = tables();
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(path);
    EXPECT_EQ(value("select value from usercolumnvalues v join usercolumns c using (columnid) where c.name='Parking' and "
                    "gcid='GC1A2B3'"),
              "west lot");
    EXPECT_EQ(value("select value from usercolumnvalues v join usercolumns c using (columnid) where c.name='Finds' and "
                    "gcid='GC1A2B3'"),
              "12") << "a value the file lacks stays";
    EXPECT_EQ(count("select count(*) from usercolumns where name='Colour'"), 1);
    EditHistory &history = *EditHistory::of(&lib());
    ASSERT_EQ(history.undoName(), "Import");
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(tables().toStdString(), before.toStdString()) << "Undo Import gives the columns, values and caches before, exactly";
}

} // namespace
