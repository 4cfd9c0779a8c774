#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <algorithm>

#include "CoreTest.h"
#include "core/challenges/ChallengeStore.h"
#include "core/database/UserColumns.h"
#include "core/edits/CacheEdits.h"
#include "core/edits/UserColumnEdits.h"
#include "core/edits/EditHistory.h"
#include "core/edits/StoredRows.h"
#include "core/edits/UserWaypoints.h"
#include "core/exchange/Exchange.h"
#include "core/exchange/LayerFields.h"
#include "core/exchange/LayerFile.h"
#include "core/exchange/LayerStore.h"
#include "core/library/IgnoreList.h"
#include "core/database/LayerSchema.h"
#include "core/exchange/LayerRecord.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "core/platform/SqlDatabase.h"
#include "core/solver/SolverStore.h"

namespace {

// Two libraries that imported the same pocket queries each on its own, a
// clock both share, and the folder they meet in.
struct ExchangeTest : CoreTest {
    QDateTime clock = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    std::unique_ptr<Library> a, b;

    void SetUp() override
    {
        QDir(home()).mkpath("meet");
        a = made("a.tvdb");
        b = made("b.tvdb");
    }
    QString meet() const { return home() + "/meet"; }

    std::unique_ptr<Library> made(const QString &name)
    {
        Library::Opened o = Library::open(home() + "/" + name, testSettings());
        EXPECT_TRUE(o.library) << o.text.toStdString();
        for (const char *fixture : {"library/refresh/week1/23456789.gpx", "library/pocketquery/9876543.gpx",
                                    "library/pocketquery/9876543-wpts.gpx"}) {
            LibraryManager::importFile(*o.library, testDataPath(fixture));
            ThreadParseGPX::of(*o.library)->runQueueToEnd();
        }
        o.library->setClock([this] { return clock; });
        EditHistory::of(o.library.get())->clear();
        LayerRecord::of(*o.library);   // as the workspace does: each edit is stamped when it is made
        return std::move(o.library);
    }

    Exchange::Result exchange(Library &l)
    {
        const QString name = &l == a.get() ? "desk" : "laptop";
        return Exchange::exchange(l, {meet(), name});
    }
    // One exchange each way: A's layer out, B merges it and writes, A merges B's.
    void bothWays()
    {
        for (Library *l : {a.get(), b.get(), a.get()}) {
            const Exchange::Result r = exchange(*l);
            ASSERT_TRUE(r.done) << r.problems.join("\n").toStdString();
        }
    }
    void tick(int minutes = 10) { clock = clock.addSecs(60 * minutes); }

    static QString value(Library &l, const QString &sql, const QVariantList &bound = {})
    {
        auto q = l.connection().prepare(sql);
        for (int i = 0; i < bound.size(); ++i)
            q->bind(i + 1, bound[i]);
        return q->next() ? q->text(0) : QString("<none>");
    }
    static LayerFields::State layer(Library &l)
    {
        LayerFields::State s;
        EXPECT_TRUE(LayerFields::readAll(l.connection(), nullptr, true, s));
        return s;
    }
    // Every row of every table of the library, sorted; of the index of
    // positions its rows, not the layout of its tree's nodes.
    // Every table but this machine's logical clock, which only moves on (a
    // merge undone or stopped leaves it where it got to).
    static QString withoutClock(QString tables) { return tables.remove(QRegularExpression("\nclock\\|\\d+")); }
    static QString everyTable(Library &l)
    {
        QStringList tables, out;
        auto q = l.connection().prepare("select name from sqlite_master where type='table' and name not like "
                                        "'sqlite_%' and name not glob 'spatial_*_*' order by name");
        while (q->next())
            tables << q->text(0);
        for (const QString &table : tables) {
            QStringList rows;
            auto r = l.connection().prepare("select * from \"" + table + "\"");
            EXPECT_TRUE(r && r->isValid()) << table.toStdString();
            while (r && r->next()) {
                QStringList row;
                for (int i = 0; i < r->columnCount(); ++i)
                    row << (r->isNull(i) ? QString("(null)") : r->text(i));
                rows << row.join('|');
            }
            rows.sort();
            out << "== " + table << rows;
        }
        return out.join('\n');
    }

    static void apply(Library &l, Edits::Edit e) { ASSERT_TRUE(EditHistory::of(&l)->apply(e).ok); }
    static void list(Library &l, Edits::Kind kind, const QString &name, const QStringList &codes = {},
                     const QString &text = {})
    {
        Edits::Edit e;
        e.kind = kind;
        e.list = name;
        e.codes = codes;
        e.text = text;
        apply(l, e);
    }
    static void cacheField(Library &l, const QString &code, const QString &column, const QVariant &v)
    {
        Edits::Edit e;
        e.kind = Edits::Kind::EditCache;
        e.codes = {code};
        e.waypointid = value(l, "select waypointid from waypoints where gcid=?1", {code}).toLongLong();
        e.fields = {{column, v}};
        apply(l, e);
    }
    static qint64 ownWaypointRow(Library &l, const QString &code)
    {
        return value(l, "select rowid from childwaypoints where parent=?1 and usermade=1", {code}).toLongLong();
    }
};

struct Case {
    const char *what;
    std::function<void(ExchangeTest &, Library &)> onA, onB;
    std::function<QString(ExchangeTest &, Library &)> seen;   // what both libraries show afterwards
    const char *expected;   // null: only the same on both, and not empty
};

const char *const kNote = "select ifnull(usernote,'') from waypoints where gcid=?1";

QString members(Library &l, const QString &list)
{
    auto q = l.connection().prepare("select i.gcid from cacheinlists i join cachelistkeys k on "
                                    "k.cachekeyid=i.cachekeyid where k.cachelistname=?1 order by i.gcid");
    q->bindText(1, list);
    QStringList codes;
    while (q->next())
        codes << q->text(0);
    return codes.join(",");
}

TEST_F(ExchangeTest, TwoLibrariesEditedApartAgreeAfterOneExchangeEachWay)
{
    using K = Edits::Kind;
    // What both held before: exchanged once, so a list, a waypoint and some notes are the same on both.
    list(*a, K::NewList, {}, {}, "Trip");
    list(*a, K::AddToList, "Trip", {"GC2RF01"});
    list(*a, K::NewList, {}, {}, "Old");
    list(*a, K::AddToList, "Old", {"GC2RF02"});
    ASSERT_TRUE(UserWaypoints::add(*a, "GC2RF02", UserWaypoints::waypoint(0, "Car", 47.1, 8.1, "lot")));
    ASSERT_TRUE(CacheEdits::setUserNote(*a, "GC2RF03", "base"));
    ASSERT_TRUE(CacheEdits::setUserNote(*a, "GC2RF04", "gone soon"));
    ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(*a, "GC2RF02", 47.5, 8.5));
    ASSERT_TRUE(IgnoreList::add(*a, {{"GC9ZZ02", "Gone soon", {}}}, "2026-03-01 08:00:00").ok);
    bothWays();
    tick(25 * 60);   // the edits below come more than a day after those

    const std::vector<Case> cases{
        {"the same find on both: found, the newer date",
         [](auto &t, Library &l) { t.clock = t.clock.addDays(-1); cacheField(l, "GC1PQ01", "foundstatus", "Found");
             cacheField(l, "GC1PQ01", "lastfound", "2026-03-01"); t.clock = t.clock.addDays(1); },
         [](auto &, Library &l) { cacheField(l, "GC1PQ01", "foundstatus", "Found");
             cacheField(l, "GC1PQ01", "lastfound", "2026-03-02"); },
         [](auto &, Library &l) { return value(l, "select foundstatus||' '||lastfound from waypoints where gcid='GC1PQ01'"); },
         "Found 2026-03-02"},
        {"a find here and a DNF there: both kept",
         [](auto &, Library &l) { ASSERT_TRUE(CacheEdits::markFound(l, {"GC1PQ02"})); },
         [](auto &, Library &l) { cacheField(l, "GC1PQ02", "lastdnf", "2026-03-01"); },
         [](auto &, Library &l) { return value(l, "select foundstatus||' '||lastdnf from waypoints where gcid='GC1PQ02'"); },
         "Found 2026-03-01"},
        {"two corrections within a day: the later wins",
         [](auto &, Library &l) { ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(l, "GC1PQ03", 46.0, 7.0)); },
         [](auto &, Library &l) { ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(l, "GC1PQ03", 46.5, 7.5)); },
         [](auto &, Library &l) { return value(l, "select latitude||' '||longitude||' '||corrected from waypoints where gcid='GC1PQ03'"); },
         "46.5 7.5 1"},
        {"a correction on one side",
         [](auto &, Library &l) { ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(l, "GC2RF04", 45.25, 6.25)); },
         nullptr,
         [](auto &, Library &l) { return value(l, "select latitude||' '||longitude from waypoints where gcid='GC2RF04'"); },
         "45.25 6.25"},
        {"a correction reset there",
         nullptr, [](auto &, Library &l) { ASSERT_TRUE(CacheEdits::resetToPosted(l, "GC2RF02")); },
         [](auto &, Library &l) { return value(l, "select corrected from waypoints where gcid='GC2RF02'"); }, "0"},
        {"a note changed on one side",
         nullptr, [](auto &, Library &l) { ASSERT_TRUE(CacheEdits::setUserNote(l, "GC2RF03", "base and more")); },
         [](auto &, Library &l) { return value(l, kNote, {"GC2RF03"}); }, "base and more"},
        {"a note changed on both sides: both kept, the older first",
         [](auto &, Library &l) { ASSERT_TRUE(CacheEdits::setUserNote(l, "GC2RF05", "left")); },
         [](auto &, Library &l) { ASSERT_TRUE(CacheEdits::setUserNote(l, "GC2RF05", "right")); },
         [](auto &, Library &l) { return value(l, kNote, {"GC2RF05"}); }, "left\n--\nright"},
        {"a note cleared on one side",
         [](auto &, Library &l) { ASSERT_TRUE(CacheEdits::setUserNote(l, "GC2RF04", "")); }, nullptr,
         [](auto &, Library &l) { return value(l, kNote, {"GC2RF04"}); }, ""},
        {"a list renamed here and added to there",
         [](auto &, Library &l) { list(l, K::RenameList, "Trip", {}, "Trip 2026"); },
         [](auto &, Library &l) { list(l, K::AddToList, "Trip", {"GC2RF06"}); },
         [](auto &, Library &l) { return members(l, "Trip 2026"); }, "GC2RF01,GC2RF06"},
        {"a list deleted there stays deleted though a cache went into it here before",
         [](auto &, Library &l) { list(l, K::AddToList, "Old", {"GC2RF03"}); },
         [](auto &t, Library &l) { t.tick(); list(l, K::DeleteList, "Old"); },
         [](auto &, Library &l) { return value(l, "select count(*) from cachelistkeys where cachelistname='Old'"); }, "0"},
        {"a new list with its caches",
         nullptr, [](auto &, Library &l) { list(l, K::NewList, {}, {}, "Night"); list(l, K::AddToList, "Night", {"GC1PQ01", "GC2RF08"}); },
         [](auto &, Library &l) { return members(l, "Night"); }, "GC1PQ01,GC2RF08"},
        {"a waypoint deleted here and edited there later: the edit wins",
         [](auto &, Library &l) { ASSERT_TRUE(UserWaypoints::remove(l, "GC2RF02", ownWaypointRow(l, "GC2RF02"))); },
         [](auto &t, Library &l) { t.tick();
             ASSERT_TRUE(UserWaypoints::edit(l, "GC2RF02", ownWaypointRow(l, "GC2RF02"),
                                             UserWaypoints::waypoint(0, "Car park", 47.2, 8.2, "lot"))); },
         [](auto &, Library &l) { return value(l, "select name||' '||latitude from childwaypoints where parent='GC2RF02' and usermade=1"); },
         "Car park 47.2"},
        {"a waypoint of the user's made there",
         nullptr, [](auto &, Library &l) { ASSERT_TRUE(UserWaypoints::add(l, "GC2RF08", UserWaypoints::waypoint(2, "Final", 47.3, 8.3, ""))); },
         [](auto &, Library &l) { return value(l, "select count(*)||' '||name from childwaypoints where parent='GC2RF08' and usermade=1"); },
         "1 Final"},
        {"a solver sheet",
         [](auto &, Library &l) { SolverSheet s; s.coordinates = "N 47 1A.B E 008 2C.D"; s.conditions = {"B > A"};
             ASSERT_TRUE(SolverStore::save(l.connection(), "GC2RF06", s)); },
         nullptr,
         [](auto &, Library &l) { return value(l, "select group_concat(kind||'='||value,';') from (select * from solver where gcid='GC2RF06' order by position)"); },
         nullptr},
        {"a challenge rule",
         nullptr, [](auto &, Library &l) { ASSERT_TRUE(ChallengeStore::setRule(l, "GC2RF08", Challenges::readRule("dt", "{\"n\":81}"))); },
         [](auto &, Library &l) { return value(l, "select family from challengerules where gcid='GC2RF08'"); }, "dt"},
        {"a DNF on both: the newer date",
         [](auto &, Library &l) { cacheField(l, "GC2RF01", "lastdnf", "2026-03-05"); },
         [](auto &, Library &l) { cacheField(l, "GC2RF01", "lastdnf", "2026-02-20"); },
         [](auto &, Library &l) { return value(l, "select lastdnf from waypoints where gcid='GC2RF01'"); }, "2026-03-05"},
        {"a user flag",
         [](auto &, Library &l) { cacheField(l, "GC2RF05", "userflag", "True"); }, nullptr,
         [](auto &, Library &l) { return value(l, "select userflag from waypoints where gcid='GC2RF05'"); }, "True"},
        {"a cache neither library holds ignored here: listed there with its name and time",
         [](auto &, Library &l) { ASSERT_TRUE(IgnoreList::add(l, {{"GC9ZZ01", "Far away", {}}}, "2026-03-02 10:00:00").ok); },
         nullptr,
         [](auto &, Library &l) { return value(l, "select name||' '||added from ignorelist where code='GC9ZZ01'"); },
         "Far away 2026-03-02 10:00:00"},
        {"a cache both hold ignored there",
         nullptr, [](auto &, Library &l) { ASSERT_TRUE(IgnoreList::add(l, {{"GC2RF07", {}, {}}}, "2026-03-02 11:00:00").ok); },
         [](auto &, Library &l) { return value(l, "select count(*) from ignorelist where code='GC2RF07'"); }, "1"},
        {"a value of a user column only this library has: the column is made there",
         [](auto &, Library &l) {
             UserColumns::Column rating;
             rating.name = "Rating \"5\"; drop";
             rating.type = UserColumns::Type::Number;
             QString error;
             ASSERT_GT(UserColumns::ensure(l.connection(), rating, &error), 0) << error.toStdString();
             ASSERT_TRUE(l.connection().commit());
             ASSERT_TRUE(UserColumnEdits::setValue(l, "GC2RF06", rating.name, "4", &error)) << error.toStdString(); },
         nullptr,
         [](auto &, Library &l) { return value(l, "select c.type||' '||v.value from usercolumnvalues v join usercolumns c "
                                                  "on c.columnid=v.columnid where c.name='Rating \"5\"; drop' and v.gcid='GC2RF06'"); },
         "number 4"},
        {"a cache taken off the ignore list there",
         nullptr, [](auto &, Library &l) { ASSERT_TRUE(IgnoreList::remove(l, {"GC9ZZ02"}).ok); },
         [](auto &, Library &l) { return value(l, "select count(*) from ignorelist where code='GC9ZZ02'"); }, "0"},
    };
    for (const Case &c : cases)
        if (c.onA) {
            c.onA(*this, *a);
            tick();
        }
    for (const Case &c : cases)
        if (c.onB) {
            c.onB(*this, *b);
            tick();
        }
    bothWays();
    for (const Case &c : cases) {
        const QString desk = c.seen(*this, *a), laptop = c.seen(*this, *b);
        EXPECT_EQ(desk, laptop) << c.what;
        if (c.expected)
            EXPECT_EQ(desk, c.expected) << c.what;
        else
            EXPECT_TRUE(!desk.isEmpty() && desk != "<none>") << c.what << ": " << desk.toStdString();
    }
    EXPECT_EQ(layer(*a), layer(*b));
    EXPECT_EQ(Exchange::conflicts(*a).size(), 1u);
    EXPECT_EQ(Exchange::conflicts(*b).size(), 1u);
}

TEST_F(ExchangeTest, AFileMergedTwiceIsMergedOnceAndItsUndoGivesTheLibraryBefore)
{
    ASSERT_TRUE(CacheEdits::setUserNote(*b, "GC2RF03", "from the laptop"));
    ASSERT_TRUE(CacheEdits::markFound(*b, {"GC1PQ01"}));
    ASSERT_TRUE(Exchange::write(*b, {meet(), "laptop"}).done);
    ASSERT_TRUE(Exchange::merge(*a, {meet(), "desk"}).done);   // the record of A's own fields is made
    EditHistory::of(a.get())->clear();
    // A's own edit after that, then the laptop's file once more.
    ASSERT_TRUE(CacheEdits::setUserNote(*b, "GC2RF04", "second"));
    // And a value of a column the desk does not have: the merge makes it, its Undo takes it away.
    UserColumns::Column trip;
    trip.name = "Trip";
    QString error;
    ASSERT_GT(UserColumns::ensure(b->connection(), trip, &error), 0) << error.toStdString();
    ASSERT_TRUE(b->connection().commit());
    ASSERT_TRUE(UserColumnEdits::setValue(*b, "GC2RF04", "Trip", "Alps", &error)) << error.toStdString();
    ASSERT_TRUE(Exchange::write(*b, {meet(), "laptop"}).done);
    const QString before = everyTable(*a);
    const Exchange::Result first = Exchange::merge(*a, {meet(), "desk"});
    ASSERT_TRUE(first.done);
    EXPECT_EQ(first.cameIn.at("note"), 1);
    EXPECT_EQ(value(*a, "select v.value from usercolumnvalues v join usercolumns c on c.columnid=v.columnid where c.name='Trip'"),
              "Alps");
    const QString once = everyTable(*a);
    EXPECT_NE(once, before);
    ASSERT_TRUE(Exchange::merge(*a, {meet(), "desk"}).done);
    EXPECT_EQ(everyTable(*a), once);
    EXPECT_EQ(EditHistory::of(a.get())->undoName(), "Exchange");
    const QString clockMerged = value(*a, "select value from layermeta where key='clock'");
    ASSERT_TRUE(EditHistory::of(a.get())->undo());
    // Every row as before, but this machine's logical clock, which only moves on.
    EXPECT_EQ(withoutClock(everyTable(*a)).toStdString(), withoutClock(before).toStdString());
    EXPECT_EQ(value(*a, "select value from layermeta where key='clock'"), clockMerged);
}

TEST_F(ExchangeTest, TheOrderOfTheExchangesDoesNotChangeTheResult)
{
    const QDateTime start = clock;
    // The same edits, then A first or B first; the layer both end with is the same.
    const auto edit = [this] {
        ASSERT_TRUE(CacheEdits::setUserNote(*a, "GC2RF05", "desk"));
        tick();
        ASSERT_TRUE(CacheEdits::setUserNote(*b, "GC2RF05", "laptop"));
        ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(*b, "GC1PQ03", 46.5, 7.5));
        tick();
        ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(*a, "GC1PQ03", 46.0, 7.0));
        ASSERT_TRUE(CacheEdits::markFound(*a, {"GC1PQ01"}));
    };
    edit();
    bothWays();
    const LayerFields::State aFirst = layer(*a);
    EXPECT_EQ(layer(*b), aFirst);

    QDir(meet()).removeRecursively();
    QDir(home()).mkpath("meet");
    a = made("c.tvdb");
    b = made("d.tvdb");
    clock = start;
    edit();
    for (Library *l : {b.get(), a.get(), b.get()})
        ASSERT_TRUE(exchange(*l).done);
    EXPECT_EQ(layer(*a), aFirst);
    EXPECT_EQ(layer(*b), aFirst);
}

// The file of a machine in the folder, found by its name.
QString fileNamed(const QString &folder, const QString &label)
{
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        if (LayerFile::nameOf(name).kind == LayerFile::Name::Layer && LayerFile::nameOf(name).label == label)
            return folder + "/" + name;
    return QString();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString note(Library &l, const QString &code) { return ExchangeTest::value(l, kNote, {code}); }

TEST_F(ExchangeTest, AChangeOfACacheNotHeldWaitsAndComesWithTheCache)
{
    // The desk has not imported the pocket query yet.
    ASSERT_TRUE(a->connection().executeEach({"delete from waypoints where gcid='GC1PQ01'"}, nullptr));
    ASSERT_TRUE(a->connection().commit());
    ASSERT_TRUE(CacheEdits::markFound(*b, {"GC1PQ01"}));
    ASSERT_TRUE(CacheEdits::setUserNote(*b, "GC1PQ01", "behind the bench"));
    for (Library *l : {b.get(), a.get(), b.get(), a.get()}) {
        const Exchange::Result r = exchange(*l);
        ASSERT_TRUE(r.done);
        if (l == a.get()) {
            EXPECT_EQ(r.waitingForCaches, 2);
        }
    }
    // The cache comes by an import; the next exchange applies what waited, and nothing is lost after more rounds.
    LibraryManager::importFile(*a, testDataPath("library/pocketquery/9876543.gpx"));
    ThreadParseGPX::of(*a)->runQueueToEnd();
    tick();
    bothWays();
    bothWays();
    EXPECT_EQ(value(*a, "select foundstatus from waypoints where gcid='GC1PQ01'"), "Found");
    EXPECT_EQ(note(*a, "GC1PQ01"), "behind the bench");
    EXPECT_EQ(exchange(*a).waitingForCaches, 0);
    EXPECT_EQ(layer(*a), layer(*b));
}

// The records of the layer and this machine's counters, row by row.
QString stampsOf(Library &l)
{
    QStringList rows;
    for (const char *sql : {"select * from layerstate order by code, field",
                            "select key, value from layermeta where key in ('seq','clock') order by key"}) {
        auto q = l.connection().prepare(sql);
        while (q->next()) {
            QStringList row;
            for (int i = 0; i < q->columnCount(); ++i)
                row << (q->isNull(i) ? QString("(null)") : q->text(i));
            rows << row.join('|');
        }
    }
    return rows.join('\n');
}

TEST_F(ExchangeTest, AStampingDoneInSlicesGivesTheStampsOfOneDoneWhole)
{
    // Two libraries alike, changed alike by other roads than the history; A is stamped two caches at a time
    // (ten caches held, ignored ones not held before and after them all), B whole.
    const QStringList rounds[] = {
        {"insert into cacheListKeys (cachelistname, layerid) values ('Weekend','11aa'), ('Gone soon','22bb')",
         "insert into cacheInLists (gcid, cachekeyid) select gcid, (select cachekeyid from cacheListKeys where "
         "layerid='11aa') from waypoints where gcid in ('GC1PQ02','GC2RF03','GC2RF08')",
         "update waypoints set usernote='note of '||gcid where gcid in ('GC1PQ01','GC2RF02','GC2RF05')",
         "update waypoints set userflag='1' where gcid in ('GC2RF01','GC2RF06')",
         "insert into ignorelist (code, name, added) values ('GC0IGN','Before all','2026-01-01'), "
         "('GCZZIGN','After all','2026-01-02')",
         "insert into layerstate (code,field,value,changed_at,machine,op,seq,clock,pending) values "
         "('GC9AWAY','note','away','2026-03-01T09:00:00.000Z','pal','set',4,1772355600000,1)"},
        {"delete from waypoints where gcid='GC2RF02'",
         "update waypoints set usernote='' where gcid='GC1PQ01'",
         "update waypoints set usernote='changed' where gcid='GC2RF05'",
         "update waypoints set userflag=null where gcid='GC2RF06'",
         "delete from cacheInLists where gcid='GC2RF03'",
         "update cacheListKeys set cachelistname='Long weekend' where layerid='11aa'",
         "delete from cacheListKeys where layerid='22bb'",
         "delete from ignorelist where code='GCZZIGN'",
         "insert into layerstate (code,field,value,changed_at,machine,op,seq,clock,pending) values "
         "('GC2RF04','note','came with its cache','2026-03-01T09:00:00.000Z','pal','set',5,1772355600001,1)"},
    };
    ASSERT_GT(value(*a, "select count(*) from waypoints").toInt(), 6);
    for (const QStringList &round : rounds) {
        for (Library *l : {a.get(), b.get()}) {
            QString error;
            ASSERT_TRUE(l->connection().executeEach(round, &error)) << error.toStdString();
            ASSERT_TRUE(l->connection().commit());
        }
        QString error;
        ASSERT_TRUE(LayerStore::stamp(a->connection(), nullptr, true, clock, &error, 2)) << error.toStdString();
        ASSERT_TRUE(LayerStore::stamp(b->connection(), nullptr, true, clock, &error, 1 << 30)) << error.toStdString();
        EXPECT_EQ(stampsOf(*a), stampsOf(*b));
        EXPECT_EQ(layer(*a), layer(*b));
        tick();
    }
    // What the second round stamped, on A.
    const struct {
        const char *code, *field, *op, *pending;
    } expected[] = {
        {"GC1PQ01", "note", "delete", "(null)"},          // a value gone
        {"GC2RF02", "note", "set", "(null)"},             // its cache gone: left as it was
        {"GC2RF05", "note", "set", "(null)"},
        {"GC2RF06", "flag", "delete", "(null)"},
        {"GC2RF03", "list:11aa", "remove", "(null)"},
        {"", "listname:11aa", "set", "(null)"},
        {"", "listname:22bb", "delete", "(null)"},
        {"GCZZIGN", "ignore", "remove", "(null)"},       // past the last slice's first code
        {"GC0IGN", "ignore", "add", "(null)"},            // before the first
        {"GC2RF04", "note", "set", "(null)"},             // waited, and its cache is here
        {"GC9AWAY", "note", "set", "1"},                  // waits on
    };
    for (const auto &e : expected)
        EXPECT_EQ(value(*a, "select op||'/'||ifnull(pending,'(null)') from layerstate where code=?1 and field=?2",
                        {e.code, e.field}),
                  QString(e.op) + "/" + e.pending)
            << e.code << " " << e.field;
    EXPECT_EQ(note(*a, "GC2RF04"), "came with its cache");
    EXPECT_EQ(value(*a, "select value from layerstate where code='GC2RF05' and field='note'"), "changed");
}

TEST_F(ExchangeTest, ListsMadeApartUnderOneNameStayTwoAndNameMadeIdsAreMended)
{
    using K = Edits::Kind;
    list(*a, K::NewList, {}, {}, "New Cachelist");
    list(*a, K::AddToList, "New Cachelist", {"GC2RF01"});
    tick();
    list(*b, K::NewList, {}, {}, "New Cachelist");
    list(*b, K::AddToList, "New Cachelist", {"GC2RF02"});
    bothWays();
    bothWays();
    for (Library *l : {a.get(), b.get()}) {
        EXPECT_EQ(value(*l, "select count(*) from cachelistkeys where cachelistname like 'New Cachelist%'"), "2");
        EXPECT_EQ(value(*l, "select group_concat(n) from (select count(*) n from cacheinlists i join cachelistkeys k on "
                            "k.cachekeyid=i.cachekeyid where k.cachelistname like 'New Cachelist%' group by k.cachekeyid)"),
                  "1,1");
    }
    EXPECT_EQ(layer(*a), layer(*b));

    // Libraries of an earlier version: a list's id made from its name, the same list on both, and a list of
    // one name made apart on each. At the first open the exchanged list keeps one id on both, the others part.
    list(*a, K::NewList, {}, {}, "Shared");
    tick();
    bothWays();
    list(*a, K::NewList, {}, {}, "Apart");
    tick();
    list(*b, K::NewList, {}, {}, "Apart");
    for (Library *l : {a.get(), b.get()}) {
        ASSERT_TRUE(LayerRecord::of(*l)->catchUp());
        ASSERT_TRUE(l->connection().executeEach(
            {"update cachelistkeys set layerid=lower(hex(cachelistname)) where cachelistname in ('Shared','Apart')",
             "update layerstate set field='listname:'||lower(hex(value)) where field like 'listname:%' and value in ('Shared','Apart')",
             "delete from layermeta where key='ids'"}, nullptr));
        ASSERT_TRUE(l->connection().commit());
        QString problem;
        ASSERT_TRUE(LayerSchema::ensure(l->connection(), &problem)) << problem.toStdString();
    }
    const QString shared = "select layerid from cachelistkeys where cachelistname='Shared'";
    const QString apart = "select layerid from cachelistkeys where cachelistname='Apart'";
    EXPECT_EQ(value(*a, shared), value(*b, shared));
    EXPECT_NE(value(*a, shared), QString::fromLatin1(QByteArray("Shared").toHex()));
    EXPECT_NE(value(*a, apart), value(*b, apart));
    bothWays();
    bothWays();
    for (Library *l : {a.get(), b.get()}) {
        EXPECT_EQ(value(*l, "select count(*) from cachelistkeys where cachelistname='Shared'"), "1");
        EXPECT_EQ(value(*l, "select count(*) from cachelistkeys where cachelistname like 'Apart%'"), "2");
    }
    EXPECT_EQ(layer(*a), layer(*b));
}

TEST_F(ExchangeTest, ASettledConflictStaysSettledOnBothMachines)
{
    for (const bool keepMine : {true, false}) {
        SCOPED_TRACE(keepMine ? "Keep Mine" : "Take Theirs");
        const QString code = keepMine ? "GC1PQ03" : "GC2RF04";
        ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(*a, code, 46.0, 7.0));
        tick();
        ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(*b, code, 46.5, 7.5));
        tick();
        bothWays();
        std::vector<Exchange::Conflict> waiting = Exchange::conflicts(*a);
        ASSERT_EQ(waiting.size(), 1u);
        EXPECT_EQ(waiting[0].machine, "laptop");
        EXPECT_EQ(Exchange::conflicts(*b).size(), 1u);
        QString error;
        ASSERT_TRUE(Exchange::settle(*a, waiting[0], keepMine, &error)) << error.toStdString();
        tick();
        for (int round = 0; round < 3; ++round)
            bothWays();
        EXPECT_TRUE(Exchange::conflicts(*a).empty());
        EXPECT_TRUE(Exchange::conflicts(*b).empty());
        const QString kept = keepMine ? "46 7" : "46.5 7.5";
        for (Library *l : {a.get(), b.get()})
            EXPECT_EQ(value(*l, "select latitude||' '||longitude from waypoints where gcid=?1", {code}), kept);
    }
}

TEST_F(ExchangeTest, TwoMachinesOfOneNameEachWriteTheirOwnFileAndMeet)
{
    ASSERT_TRUE(CacheEdits::setUserNote(*a, "GC2RF03", "from one"));
    ASSERT_TRUE(CacheEdits::setUserNote(*b, "GC2RF04", "from the other"));
    // Both are "debian"; on a FAT stick one is "Debian": the case makes no other file.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Exchange::exchange(*a, {meet(), "debian"}).done);
        const Exchange::Result r = Exchange::exchange(*b, {meet(), "Debian"});
        ASSERT_TRUE(r.done);
        EXPECT_EQ(r.machines.size(), 1);
        EXPECT_TRUE(r.machines.value(0).startsWith("debian (")) << r.machines.join(",").toStdString();
    }
    ASSERT_TRUE(Exchange::exchange(*a, {meet(), "debian"}).done);
    EXPECT_EQ(QDir(meet()).entryList(QDir::Files).size(), 2);
    EXPECT_NE(Exchange::machineId(*a), Exchange::machineId(*b));
    for (Library *l : {a.get(), b.get()}) {
        EXPECT_EQ(note(*l, "GC2RF03"), "from one");
        EXPECT_EQ(note(*l, "GC2RF04"), "from the other");
    }
}

TEST_F(ExchangeTest, ALibraryPutBackFromABackupGetsBackWhatTheOthersHeldSince)
{
    ASSERT_TRUE(CacheEdits::setUserNote(*a, "GC2RF03", "before the backup"));
    bothWays();
    const QString backup = home() + "/backup.tvdb";
    ASSERT_TRUE(a->connection().executeEach({"vacuum into '" + backup + "'"}, nullptr));
    // After the backup: the desk finds a cache, the laptop writes a note; both exchange.
    tick();
    ASSERT_TRUE(CacheEdits::markFound(*a, {"GC2RF05"}));
    ASSERT_TRUE(CacheEdits::setUserNote(*b, "GC2RF06", "laptop, after the backup"));
    bothWays();
    bothWays();
    // The desk's disk fails; the backup is put back in its place.
    const QString path = a->path();
    a.reset();
    QFile::remove(path);
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    ASSERT_TRUE(QFile::copy(backup, path));
    Library::Opened o = Library::open(path, testSettings());
    ASSERT_TRUE(o.library) << o.text.toStdString();
    a = std::move(o.library);
    a->setClock([this] { return clock; });
    LayerRecord::of(*a);
    tick();
    const Exchange::Result first = exchange(*a);
    ASSERT_TRUE(first.done);
    EXPECT_TRUE(first.becameCopy);
    EXPECT_TRUE(first.problems.join(" ").contains("is a copy")) << first.problems.join("\n").toStdString();
    bothWays();
    EXPECT_EQ(note(*a, "GC2RF06"), "laptop, after the backup");
    EXPECT_EQ(value(*a, "select foundstatus from waypoints where gcid='GC2RF05'"), "Found");
    EXPECT_EQ(layer(*a), layer(*b));
    EXPECT_FALSE(exchange(*a).becameCopy);
}

TEST_F(ExchangeTest, AClockAYearAheadIsToldAndLaterChangesWinOnceItIsPutRight)
{
    const QDateTime right = clock;
    b->setClock([this] { return clock.addDays(365); });
    ASSERT_TRUE(CacheEdits::setUserNote(*b, "GC2RF03", "from the future"));
    ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(*b, "GC2RF04", 45.0, 6.0));
    ASSERT_TRUE(exchange(*b).done);
    const Exchange::Result r = exchange(*a);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.ahead.at("laptop"), 2);
    EXPECT_TRUE(r.problems.join(" ").contains("more than a day ahead")) << r.problems.join("\n").toStdString();
    EXPECT_EQ(note(*a, "GC2RF03"), "from the future");
    // The desk edits after it saw them: its edits win though their date is earlier.
    tick();
    ASSERT_TRUE(CacheEdits::setUserNote(*a, "GC2RF03", "the desk, later"));
    ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(*a, "GC2RF04", 45.5, 6.5));
    // The laptop's clock is put right; its later edits still go out.
    b->setClock([this] { return clock; });
    ASSERT_TRUE(CacheEdits::setUserNote(*b, "GC2RF05", "the laptop, clock right"));
    tick();
    bothWays();
    bothWays();
    for (Library *l : {a.get(), b.get()}) {
        EXPECT_EQ(note(*l, "GC2RF03"), "the desk, later");
        EXPECT_EQ(note(*l, "GC2RF05"), "the laptop, clock right");
        EXPECT_EQ(value(*l, "select latitude||' '||longitude from waypoints where gcid='GC2RF04'"), "45.5 6.5");
    }
    EXPECT_EQ(layer(*a), layer(*b));
    Q_UNUSED(right);
}

TEST_F(ExchangeTest, TimesWithOffsetsAreComparedAsInstants)
{
    ASSERT_TRUE(CacheEdits::setUserNote(*a, "GC2RF03", "desk at 10:30 UTC"));
    clock = QDateTime(QDate(2026, 3, 2), QTime(10, 30), Qt::UTC);
    ASSERT_TRUE(exchange(*a).done);
    // 11:00+02:00 is 09:00 UTC: earlier than the desk's note, though its text sorts later.
    writeFile("meet/pal.trovella-layer.jsonl",
              R"({"code":"GC2RF03","field":"flag","value":"True","changed_at":"2026-03-02T11:00:00.000+02:00","machine":"pal","op":"set"})"
              "\n"
              R"({"code":"GC2RF04","field":"flag","value":"True","changed_at":"2026-03-02T11:00:00.000+02:00","machine":"pal","op":"set"})"
              "\n");
    cacheField(*a, "GC2RF04", "userflag", "False");
    ASSERT_TRUE(exchange(*a).done);
    EXPECT_EQ(value(*a, "select changed_at from layerstate where code='GC2RF03' and field='flag'"), "2026-03-02T09:00:00.000Z");
    EXPECT_EQ(value(*a, "select userflag from waypoints where gcid='GC2RF04'"), "False");
}

TEST_F(ExchangeTest, FilesAsTheyAreInTheFolder)
{
    ASSERT_TRUE(CacheEdits::setUserNote(*a, "GC2RF03", "mine"));
    ASSERT_TRUE(exchange(*a).done);
    const QString own = fileNamed(meet(), "desk");
    ASSERT_FALSE(own.isEmpty());
    const QString outside = writeFile("notes.txt", "the user's notes\n");
    struct Road {
        const char *what;
        std::function<void()> make;
        const char *said;
    };
    const std::vector<Road> roads{
        {"a link to a file outside", [&] { ASSERT_EQ(::symlink(outside.toUtf8().constData(), own.toUtf8().constData()), 0); },
         "a link is in its place"},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(own)); }, "a folder is in its place"},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(own.toUtf8().constData(), 0600), 0); }, "no regular file"},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.what);
        QFile::remove(own);
        road.make();
        tick();
        ASSERT_TRUE(CacheEdits::setUserNote(*a, "GC2RF04", road.what));
        const Exchange::Result r = exchange(*a);
        EXPECT_FALSE(r.done);
        EXPECT_TRUE(r.writeFailed);
        EXPECT_TRUE(r.written.isEmpty());
        EXPECT_TRUE(r.problems.join(" ").contains(road.said)) << r.problems.join("\n").toStdString();
        EXPECT_EQ(readFile(outside), "the user's notes\n");
        // The next start says the others miss this machine's edits.
        const Exchange::Result next = Exchange::merge(*a, {meet(), "desk"});
        EXPECT_FALSE(next.unsentSince.isEmpty());
        EXPECT_TRUE(next.problems.value(0).contains("miss its edits")) << next.problems.join("\n").toStdString();
        QDir(own).removeRecursively();
        QFile::remove(own);
    }
    // Written again: the others' miss is over.
    ASSERT_TRUE(exchange(*a).done);
    EXPECT_TRUE(Exchange::merge(*a, {meet(), "desk"}).unsentSince.isEmpty());
    // Another machine's file as a pipe, a link or a folder is said and never waited on.
    ASSERT_EQ(::mkfifo((meet() + "/pipe.0123456789abcdef.trovella-layer.jsonl").toUtf8().constData(), 0600), 0);
    ASSERT_EQ(::symlink(outside.toUtf8().constData(), (meet() + "/link.trovella-layer.jsonl").toUtf8().constData()), 0);
    const Exchange::Result r = exchange(*a);
    ASSERT_TRUE(r.done);
    EXPECT_TRUE(r.problems.join(" ").contains("pipe.0123456789abcdef.trovella-layer.jsonl is not read: it is no regular file"))
        << r.problems.join("\n").toStdString();
    EXPECT_TRUE(r.problems.join(" ").contains("link.trovella-layer.jsonl is not read: it is a link"));
    // The library inside the folder is refused before anything is read or written.
    const Exchange::Result inside = Exchange::exchange(*a, {home(), "desk"});
    EXPECT_FALSE(inside.done);
    EXPECT_TRUE(inside.problems.join(" ").contains("inside the exchange folder"));
    EXPECT_TRUE(fileNamed(home(), "desk").isEmpty());
}

TEST_F(ExchangeTest, SyncToolsCopiesAreReadAndTheirUnfinishedFilesSkipped)
{
    ASSERT_TRUE(CacheEdits::setUserNote(*b, "GC2RF03", "first"));
    ASSERT_TRUE(exchange(*b).done);
    const QString laptop = fileNamed(meet(), "laptop");
    const QString stem = laptop.left(laptop.size() - QString(".jsonl").size());
    // The sync tool kept the earlier file as a conflict copy; the laptop wrote its next one over it.
    ASSERT_TRUE(QFile::copy(laptop, stem + ".sync-conflict-20261214-101010-ABCDEFG.jsonl"));
    ASSERT_TRUE(QFile::copy(laptop, stem + " (Ann's conflicted copy 2026-12-14).jsonl"));
    // A partly copied file of a third machine, and the laptop's next file while the tool still copies it.
    tick();
    ASSERT_TRUE(CacheEdits::setUserNote(*b, "GC2RF03", "second"));
    ASSERT_TRUE(CacheEdits::setUserNote(*b, "GC2RF04", "only in the second"));
    ASSERT_TRUE(exchange(*b).done);
    const QByteArray second = readFile(laptop);
    ASSERT_TRUE(QFile::remove(laptop));
    writeFile("meet/.syncthing." + QFileInfo(laptop).fileName() + ".tmp", second.left(second.size() / 2));
    writeFile("meet/" + QFileInfo(laptop).fileName() + ".!sync", second);
    // The conflict copies hold the first note: read and named.
    Exchange::Result r = exchange(*a);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.conflictCopies.size(), 2);
    EXPECT_EQ(r.unfinished.size(), 2);
    EXPECT_EQ(note(*a, "GC2RF03"), "first");
    const QString said = r.problems.join("\n");
    EXPECT_TRUE(said.contains(".!sync is skipped")) << said.toStdString();
    // The file arrives cut in the middle of a line: what it has comes, and what it lacks comes when it is whole.
    writeFile(laptop.mid(home().size() + 1), second.left(second.indexOf("only in the second") + 5));
    r = exchange(*a);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(note(*a, "GC2RF03"), "second");
    writeFile(laptop.mid(home().size() + 1), second);
    r = exchange(*a);
    EXPECT_EQ(note(*a, "GC2RF04"), "only in the second");
}

// A merge carried out on a connection of its own (as the window's start runs
// it, on a thread) and stopped at any point leaves the library as it was; the
// one that is not stopped takes everything, as one step of Undo.
TEST_F(ExchangeTest, AMergeStoppedAnywhereLeavesTheLibraryAsItWasAndTheNextOneTakesItAll)
{
    ASSERT_TRUE(CacheEdits::setUserNote(*b, "GC2RF03", "from the laptop"));
    ASSERT_TRUE(CacheEdits::markFound(*b, {"GC1PQ01"}));
    ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(*b, "GC2RF04", 45.5, 9.5));
    ASSERT_TRUE(Exchange::write(*b, {meet(), "laptop"}).done);
    ASSERT_TRUE(LayerRecord::of(*a)->catchUp());
    const QString before = everyTable(*a);
    const auto carriedOut = [&](const Exchange::Progress &progress) {
        Exchange::Merge merge(*a, {meet(), "desk"});
        EXPECT_TRUE(merge.begun());
        SqlDatabase own;
        own.setDatabaseFile(a->connection().databaseFile());
        EXPECT_TRUE(own.connect());
        merge.carryOut(own, progress);
        own.close();
        return std::make_pair(merge.stopped(), merge.end());
    };
    // Stopped as the file is read, once it is planned, and as its values are written.
    for (const int stopAt : {0, 30, 40, 56, 80, 99}) {
        std::vector<int> said;
        const auto [stopped, r] = carriedOut([&](int percent) {
            said.push_back(percent);
            return percent < stopAt;
        });
        EXPECT_TRUE(stopped) << stopAt;
        EXPECT_FALSE(r.done) << stopAt;
        EXPECT_TRUE(std::is_sorted(said.begin(), said.end())) << stopAt;
        EXPECT_EQ(withoutClock(everyTable(*a)).toStdString(), withoutClock(before).toStdString()) << stopAt;
        EXPECT_FALSE(EditHistory::of(a.get())->canUndo()) << stopAt;
    }
    const auto [stopped, r] = carriedOut([](int) { return true; });
    EXPECT_FALSE(stopped);
    ASSERT_TRUE(r.done) << r.problems.join("\n").toStdString();
    EXPECT_EQ(r.cameIn.at("note"), 1);
    EXPECT_EQ(r.cameIn.at("found"), 1);
    EXPECT_EQ(r.cameIn.at("correction"), 1);
    EXPECT_EQ(note(*a, "GC2RF03"), "from the laptop");
    EXPECT_EQ(EditHistory::of(a.get())->undoName(), "Exchange");
    // The same as the merge on the library's own connection gives.
    const QString merged = everyTable(*a);
    ASSERT_TRUE(EditHistory::of(a.get())->undo());
    EXPECT_EQ(withoutClock(everyTable(*a)).toStdString(), withoutClock(before).toStdString());
    ASSERT_TRUE(Exchange::merge(*a, {meet(), "desk"}).done);
    EXPECT_EQ(withoutClock(everyTable(*a)).toStdString(), withoutClock(merged).toStdString());
}

// A merge large enough that its Undo keeps its rows on disk (here every
// merge: the bound of what is held in memory is set to nothing), carried out
// on a connection of its own as the window's start does: stopped anywhere it
// leaves the library as it was and no file behind; carried out, its Undo and
// Redo give the library back byte for byte, each as often as asked.
TEST_F(ExchangeTest, AMergeWhoseUndoIsOnDiskUndoesAndRedoesExactlyAndAStopLeavesNothing)
{
    const struct Bound {
        std::size_t was = Edits::setHeldInMemory(0);
        ~Bound() { Edits::setHeldInMemory(was); }
    } bound;
    ASSERT_TRUE(CacheEdits::setUserNote(*b, "GC2RF03", "from the laptop"));
    ASSERT_TRUE(CacheEdits::markFound(*b, {"GC1PQ01", "GC2RF04"}));
    ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(*b, "GC2RF04", 45.5, 9.5));
    UserColumns::Column trip;
    trip.name = "Trip";
    QString error;
    ASSERT_GT(UserColumns::ensure(b->connection(), trip, &error), 0) << error.toStdString();
    ASSERT_TRUE(b->connection().commit());
    ASSERT_TRUE(UserColumnEdits::setValue(*b, "GC2RF03", "Trip", "Alps", &error)) << error.toStdString();
    ASSERT_TRUE(Exchange::write(*b, {meet(), "laptop"}).done);
    ASSERT_TRUE(LayerRecord::of(*a)->catchUp());
    EditHistory::of(a.get())->clear();
    const int files = Edits::StoredRows::open();
    const QString before = withoutClock(everyTable(*a));
    const auto carriedOut = [&](const Exchange::Progress &progress) {
        Exchange::Merge merge(*a, {meet(), "desk"});
        SqlDatabase own;
        own.setDatabaseFile(a->connection().databaseFile());
        EXPECT_TRUE(own.connect());
        merge.carryOut(own, progress);
        own.close();
        return merge.end();
    };
    for (const int stopAt : {56, 70, 85, 99}) {
        EXPECT_FALSE(carriedOut([&](int percent) { return percent < stopAt; }).done) << stopAt;
        EXPECT_EQ(withoutClock(everyTable(*a)).toStdString(), before.toStdString()) << stopAt;
        EXPECT_EQ(Edits::StoredRows::open(), files) << stopAt;
        EXPECT_FALSE(EditHistory::of(a.get())->canUndo()) << stopAt;
    }
    const Exchange::Result r = carriedOut([](int) { return true; });
    ASSERT_TRUE(r.done) << r.problems.join("\n").toStdString();
    EXPECT_EQ(r.cameIn.at("found"), 2);
    const QString merged = withoutClock(everyTable(*a));
    EXPECT_EQ(Edits::StoredRows::open(), files + 1) << "the merge's Undo is on disk";
    EditHistory &history = *EditHistory::of(a.get());
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(history.undo());
        EXPECT_EQ(withoutClock(everyTable(*a)).toStdString(), before.toStdString()) << round;
        ASSERT_TRUE(history.redo());
        EXPECT_EQ(withoutClock(everyTable(*a)).toStdString(), merged.toStdString()) << round;
    }
    EXPECT_EQ(note(*a, "GC2RF03"), "from the laptop");
    history.clear();
    EXPECT_EQ(Edits::StoredRows::open(), files) << "the history's files go with it";
}

// A file is read a piece at a time: a line longer than a piece comes whole,
// one longer than a line may be is skipped and said, a last line cut off
// (a copy broken off) is said and leaves the file not whole.
TEST_F(ExchangeTest, AFileReadAPieceAtATimeKeepsEveryLineWhole)
{
    const auto record = [](const char *code, const QByteArray &value) {
        return R"({"code":")" + QByteArray(code) + R"(","field":"note","value":")" + value
               + R"(","changed_at":"2026-03-02T10:00:00.000Z","machine":"pal","op":"set"})";
    };
    const QByteArray longNote(3 * 1024 * 1024 / 2, 'n');
    const QByteArray file = record("GC2RF03", longNote) + "\n" + record("GC2RF04", "short") + "\n\n"
                            + record("GC2RF05", QByteArray(5 * 1024 * 1024, 'x')) + "\n" + record("GC2RF06", "cut").left(40);
    const QString path = writeFile("pieces.jsonl", file);
    std::vector<LayerFile::Record> handed;
    const LayerFile::Read read = LayerFile::read(path, 64 * 1024 * 1024, [&](LayerFile::Record &&r) {
        handed.push_back(std::move(r));
        return true;
    });
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_TRUE(read.records.empty());
    EXPECT_EQ(read.count, 2);
    EXPECT_EQ(handed[0].value.size(), longNote.size());
    EXPECT_EQ(handed[1].code, "GC2RF04");
    EXPECT_EQ(handed[1].value, "short");
    EXPECT_FALSE(read.whole);
    const QString said = read.problems.join("\n");
    EXPECT_TRUE(said.contains("Line 4 of pieces.jsonl is skipped: the line is too long")) << said.toStdString();
    EXPECT_TRUE(said.contains("Line 5 of pieces.jsonl is skipped: it is no JSON object")) << said.toStdString();
    // The reader may stop it: no record after the one it refused.
    int taken = 0;
    const LayerFile::Read stopped = LayerFile::read(path, 64 * 1024 * 1024, [&](LayerFile::Record &&) { return ++taken < 1; });
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(taken, 1);
}

TEST_F(ExchangeTest, HostileFilesAreSaidAndChangeNothingTheyDoNotName)
{
    ASSERT_TRUE(CacheEdits::setUserNote(*a, "GC2RF03", "mine"));
    const QString good = R"({"code":"GC2RF04","field":"note","value":"theirs","changed_at":"2026-03-02T10:00:00.000Z","machine":"pal","op":"set"})";
    const struct {
        const char *line, *said;
    } lines[] = {
        {"{not json", "it is no JSON object"},
        {R"({"code":"GC2RF03","field":"colour","value":"x","changed_at":"2026-03-02T10:00:00.000Z","machine":"pal","op":"set"})",
         "names a field this program does not know"},
        {R"({"code":"GC2RF03","field":"note","value":"x","changed_at":"yesterday","machine":"pal","op":"set"})", "is no time"},
        {R"({"code":"GC2RF03","field":"note","value":"x","changed_at":"2026-03-02T10:00:00.000Z","machine":"../etc","op":"set"})",
         "is no machine's name"},
        {R"({"code":"GC2RF03","field":"found","value":null,"changed_at":"2026-03-02T10:00:00.000Z","machine":"pal","op":"delete"})",
         "is not done to the field found"},
        {R"({"code":"GC9NONE","field":"note","value":"x","changed_at":"2026-03-02T10:00:00.000Z","machine":"pal","op":"set"})", nullptr},
    };
    QByteArray file;
    for (const auto &l : lines)
        file += QByteArray(l.line) + "\n";
    file += good.toUtf8() + "\n";
    writeFile("meet/pal.trovella-layer.jsonl", file);
    writeFile("meet/big.trovella-layer.jsonl", QByteArray(2 * 1024 * 1024, 'x'));
    writeFile("meet/.hidden.trovella-layer.jsonl", good.toUtf8());
    Exchange::Options o{meet(), "desk"};
    o.maxFileBytes = 1024 * 1024;
    const Exchange::Result r = Exchange::merge(*a, o);
    ASSERT_TRUE(r.done);
    const QString said = r.problems.join("\n");
    for (const auto &l : lines) {
        if (l.said) {
            EXPECT_TRUE(said.contains(l.said)) << l.said << "\n" << said.toStdString();
        }
    }
    EXPECT_TRUE(said.contains("big.trovella-layer.jsonl is not read")) << said.toStdString();
    EXPECT_EQ(r.waitingForCaches, 1);
    EXPECT_EQ(r.machines, QStringList{"pal"});
    EXPECT_EQ(value(*a, kNote, {"GC2RF04"}), "theirs");
    EXPECT_EQ(value(*a, kNote, {"GC2RF03"}), "mine");
    // A name that is no file's name is refused before anything is read or written.
    const Exchange::Result bad = Exchange::exchange(*a, {meet(), "../desk"});
    EXPECT_FALSE(bad.done);
    EXPECT_FALSE(QFile::exists(home() + "/desk.trovella-layer.jsonl"));
}

} // namespace
