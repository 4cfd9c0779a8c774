// Each kind of the user's data is set by one write, whichever road brings it:
// the editor's edit (as the windows and `trovella-cli set` apply it), the
// exchange's merge of another machine's layer, and the import of a GSAK
// database that holds it. The three roads leave the same rows; the merge is
// one step of Undo made of the editor's edits.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

#include "CoreTest.h"
#include "GsakFixture.h"
#include "core/edits/EditHistory.h"
#include "core/exchange/Exchange.h"
#include "core/exchange/LayerRecord.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "core/platform/SqlDatabase.h"

namespace {

void alter(const QString &file, const QString &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    GsakFixture::asGsak(db);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql.toStdString();
    sqlite3_free(error);
    sqlite3_close(db);
}

QString first(SqlDatabase &db, const QString &sql, const QVariantList &bound = {})
{
    auto q = db.prepare(sql);
    EXPECT_TRUE(q && q->isValid()) << sql.toStdString();
    for (int i = 0; q && i < bound.size(); ++i)
        q->bind(i + 1, bound[i]);
    return q && q->next() ? (q->isNull(0) ? QStringLiteral("(null)") : q->text(0)) : QStringLiteral("<none>");
}

// A cache of the GSAK database with none of the user's data, and one more listed as ignored.
const char *const kCache = "cache";
const char *const kListed = "GCZZZ99";
const QString kNote = QStringLiteral("Parked at the mill; the box is behind the 'third' stone.");

struct OneWritePerKind : CoreTest {
    QTemporaryDir generated;
    QString code, plain, set;
    QString postedLat, postedLon;

    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(GsakFixture::generate(generated.path(), &error)) << error.toStdString();
        plain = home() + "/plain/sqlite.db3";
        set = home() + "/set/sqlite.db3";
        for (const QString &to : {plain, set}) {
            QDir().mkpath(QFileInfo(to).absolutePath());
            ASSERT_TRUE(QFile::copy(generated.filePath("sqlite.db3"), to));
            QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        }
        // A cache of the user's data nowhere: not found, no search, note, flag, lock, correction or column value.
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(plain.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "select Code, Latitude, Longitude from Caches where Found=0 and Lock=0 and HasCorrected=0 "
                               "and Code in (select cCode from Custom) order by Code limit 1", -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        code = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        postedLat = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
        postedLon = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        const QString none = QStringLiteral(
            "update Caches set Found=0, FoundByMeDate='', DNF=0, DNFDate='', UserFlag=0, Lock=0, HasUserNote=0 "
            "where Code='%1'; update CacheMemo set UserNote='' where Code='%1'; update Custom set Parking=null where "
            "cCode='%1'; delete from Ignore where iCode='%2';").arg(code, QLatin1String(kListed));
        alter(plain, none);
        alter(set, none + QStringLiteral(
            "update Caches set Found=1, FoundByMeDate='2024-05-01', DNF=1, DNFDate='2024-04-02', UserFlag=1, Lock=1, "
            "HasUserNote=1, HasCorrected=1, Latitude='47.500000', Longitude='8.250000' where Code='%1';"
            "update CacheMemo set UserNote='%2' where Code='%1'; update Custom set Parking='P3' where cCode='%1';"
            "insert into Corrected (kCode,kBeforeLat,kBeforeLon,kAfterLat,kAfterLon,kType) values "
            "('%1','%3','%4','47.500000','8.250000','gui'); insert into Ignore (iCode,iName) values ('%5','Not for me');")
                       .arg(code, QString(kNote).replace("'", "''"), postedLat, postedLon, QLatin1String(kListed)));
    }

    std::unique_ptr<Library> made(const QString &name, const QString &gsak)
    {
        Library::Opened o = Library::open(home() + "/" + name, testSettings());
        EXPECT_TRUE(o.library) << o.text.toStdString();
        LibraryManager::importFile(*o.library, gsak);
        ThreadParseGPX::of(*o.library)->runQueueToEnd();
        EditHistory::of(o.library.get())->clear();
        // The library's layer is recorded from its start, as the program records it.
        QString error;
        EXPECT_TRUE(LayerRecord::of(*o.library)->catchUp(&error)) << error.toStdString();
        return std::move(o.library);
    }

    // What the library holds of the cache's user data, kind by kind.
    std::vector<std::pair<QString, QString>> kinds(Library &l) const
    {
        SqlDatabase &db = l.connection();
        const auto row = [&](const char *columns) {
            return first(db, QStringLiteral("select %1 from waypoints where gcid=?1").arg(QLatin1String(columns)), {code});
        };
        return {
            {"found", row("foundstatus||'|'||symbol||'|'||ifnull(lastfound,'-')")},
            {"dnf", row("ifnull(lastdnf,'-')")},
            {"note", row("ifnull(usernote,'-')")},
            {"correction", row("corrected||'|'||latitude||'|'||longitude||'|'||oldlatitude||'|'||oldlongitude")},
            {"flag", row("ifnull(userflag,'-')")},
            {"lock", row("ifnull(locked,'-')")},
            {"ignore", first(db, "select code||'|'||ifnull(name,'-') from ignorelist where code=?1", {kListed})},
            {"column", first(db, "select v.value from usercolumnvalues v join usercolumns c using (columnid) where "
                                 "v.gcid=?1 and c.name='Parking'", {code})},
        };
    }
};

TEST_F(OneWritePerKind, TheEditorTheExchangeAndTheGsakImportLeaveTheSameRows)
{
    const std::unique_ptr<Library> gsak = made("gsak.tvdb", set);
    const std::unique_ptr<Library> editor = made("editor.tvdb", plain);
    const std::unique_ptr<Library> merged = made("merged.tvdb", plain);
    const auto before = kinds(*merged);
    ASSERT_EQ(before[0].second, "Not Found|Geocache|-") << "the cache starts with none of the user's data";

    // The editor's road: each kind's edit, as the windows and `trovella-cli set` apply it.
    EditHistory &history = *EditHistory::of(editor.get());
    const auto apply = [&](Edits::Kind kind, const QString &text = QString(), const std::function<void(Edits::Edit &)> &more = {}) {
        Edits::Edit e;
        e.kind = kind;
        e.codes = {code};
        e.text = text;
        if (more)
            more(e);
        const Edits::Result r = history.apply(e);
        ASSERT_TRUE(r.ok) << Edits::kindName(kind) << ": " << r.reason.toStdString();
    };
    const auto day = [&](const char *column) {
        return first(gsak->connection(), QStringLiteral("select %1 from waypoints where gcid=?1").arg(QLatin1String(column)),
                     {code});
    };
    apply(Edits::Kind::Found, day("lastfound"));   // found on that day, as the editor dates a find
    apply(Edits::Kind::Dnf, day("lastdnf"));
    apply(Edits::Kind::Note, kNote);
    apply(Edits::Kind::Correction, {}, [](Edits::Edit &e) {
        e.latitude = 47.5;
        e.longitude = 8.25;
    });
    apply(Edits::Kind::Flag, "1");
    apply(Edits::Kind::Lock, "1");
    apply(Edits::Kind::Ignore, "2026-12-14 10:00:00", [](Edits::Edit &e) {
        e.codes = {kListed};
        e.fields = {{kListed, "Not for me"}};
    });
    const qint64 parking =
        first(editor->connection(), "select columnid from usercolumns where name='Parking'").toLongLong();
    apply(Edits::Kind::UserColumnValue, "P3", [&](Edits::Edit &e) { e.waypointid = parking; });

    // The exchange's road: the editor's library writes its layer, the other merges it.
    QDir(home()).mkpath("meet");
    const Exchange::Result written = Exchange::exchange(*editor, {home() + "/meet", "desk"});
    ASSERT_TRUE(written.done) << written.problems.join("\n").toStdString();
    const Exchange::Result merge = Exchange::exchange(*merged, {home() + "/meet", "laptop"});
    ASSERT_TRUE(merge.done) << merge.problems.join("\n").toStdString();

    const auto byGsak = kinds(*gsak), byEditor = kinds(*editor), byMerge = kinds(*merged);
    for (std::size_t i = 0; i < byGsak.size(); ++i) {
        SCOPED_TRACE(byGsak[i].first.toStdString());
        EXPECT_NE(byGsak[i].second, before[i].second) << "the GSAK database sets it";
        EXPECT_EQ(byEditor[i].second, byGsak[i].second) << "the editor";
        EXPECT_EQ(byMerge[i].second, byGsak[i].second) << "the exchange";
    }

    // The merge is one step of Undo, made of those edits: the library as it was.
    EditHistory &mergedHistory = *EditHistory::of(merged.get());
    EXPECT_EQ(mergedHistory.undoName(), "Exchange");
    ASSERT_TRUE(mergedHistory.undo());
    EXPECT_EQ(kinds(*merged), before);
}

// What a library holds of the user's lists (not an import's), their members
// and own waypoints, every column but the row numbers (which are each
// library's own), typed.
QStringList listsAndWaypoints(Library &l)
{
    QStringList out;
    const auto add = [&](const char *kind, const char *sql) {
        auto q = l.connection().prepare(QLatin1String(sql));
        EXPECT_TRUE(q && q->isValid()) << sql;
        while (q && q->next())
            out << QLatin1String(kind) + QLatin1Char(' ') + q->text(0);
    };
    add("list", "select quote(cachelistname)||'|'||quote(smart)||'|'||quote(liveupdate)||'|'||quote(xmldescription)"
                "||'|'||quote(pocketquery)||'|'||quote(layerid) from cachelistkeys where ifnull(smart,0) in (0,'0') and pocketquery is null");
    add("member", "select quote(i.gcid)||'|'||quote(k.layerid)||'|'||quote(i.tour) from cacheinlists i join "
                  "cachelistkeys k using (cachekeyid) where ifnull(k.smart,0) in (0,'0') and k.pocketquery is null");
    add("waypoint", "select quote(code)||'|'||quote(parent)||'|'||quote(name)||'|'||quote(type)||'|'||quote(symbol)||'|'"
                    "||quote(latitude)||'|'||quote(longitude)||'|'||quote(comment)||'|'||quote(usermade)||'|'"
                    "||quote(layerid) from childwaypoints where usermade<>0");
    out.sort();
    return out;
}

TEST_F(OneWritePerKind, ListsMembershipsAndOwnWaypointsMergeAsTheEditorWritesThem)
{
    const std::unique_ptr<Library> editor = made("editor.tvdb", plain);
    const std::unique_ptr<Library> merged = made("merged.tvdb", plain);
    QDir(home()).mkpath("meet");
    EditHistory &history = *EditHistory::of(editor.get());
    EditHistory &mergedHistory = *EditHistory::of(merged.get());
    const auto exchange = [&] {
        for (const auto &[library, machine] : {std::pair{editor.get(), "desk"}, std::pair{merged.get(), "laptop"}}) {
            const Exchange::Result r = Exchange::exchange(*library, {home() + "/meet", machine});
            ASSERT_TRUE(r.done) << machine << ": " << r.problems.join("\n").toStdString();
        }
    };
    exchange();
    ASSERT_EQ(listsAndWaypoints(*merged), listsAndWaypoints(*editor)) << "the two start alike";
    const auto ownRow = [&] {
        return first(editor->connection(), "select rowid from childwaypoints where parent=?1 and code=?2",
                     {code, "OW" + code.mid(2)})
            .toLongLong();
    };
    Edits::Waypoint waypoint{"OW" + code.mid(2), "Bench by the 'old' oak", "Waypoint|Reference Point",
                             "Reference Point", "Sit here; count the steps.", 47.123456, 8.654321};

    // Each change as the windows and `trovella-cli` make it, in order: a list before its members, a
    // waypoint before its edit.
    const struct {
        const char *change;
        std::function<Edits::Edit()> edit;
    } changes[] = {
        {"a new list", [] {
             Edits::Edit e;
             e.kind = Edits::Kind::NewList;
             e.text = "Sunday's walk";
             return e;
         }},
        {"a cache added to it", [&] {
             Edits::Edit e;
             e.kind = Edits::Kind::AddToList;
             e.codes = {code};
             e.list = "Sunday's walk";
             return e;
         }},
        {"an own waypoint", [&] {
             Edits::Edit e;
             e.kind = Edits::Kind::AddWaypoint;
             e.codes = {code};
             e.waypoint = waypoint;
             return e;
         }},
        {"the waypoint edited", [&] {
             Edits::Edit e;
             e.kind = Edits::Kind::EditWaypoint;
             e.codes = {code};
             e.waypointid = ownRow();
             e.waypoint = waypoint;
             e.waypoint.name = "Bench, moved";
             e.waypoint.latitude = -33.5;
             e.waypoint.comment.clear();
             return e;
         }},
        {"the list renamed", [] {
             Edits::Edit e;
             e.kind = Edits::Kind::RenameList;
             e.list = "Sunday's walk";
             e.text = "Monday's walk";
             return e;
         }},
        {"the cache out of the list", [&] {
             Edits::Edit e;
             e.kind = Edits::Kind::RemoveFromList;
             e.codes = {code};
             e.list = "Monday's walk";
             return e;
         }},
        {"the waypoint deleted", [&] {
             Edits::Edit e;
             e.kind = Edits::Kind::DeleteWaypoint;
             e.codes = {code};
             e.waypointid = ownRow();
             return e;
         }},
        {"the list deleted", [] {
             Edits::Edit e;
             e.kind = Edits::Kind::DeleteList;
             e.list = "Monday's walk";
             return e;
         }},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.change);
        const QStringList before = listsAndWaypoints(*merged);
        const Edits::Result r = history.apply(c.edit());
        ASSERT_TRUE(r.ok) << r.reason.toStdString();
        ASSERT_NE(listsAndWaypoints(*editor), before) << "the editor's edit changes a row";
        exchange();
        EXPECT_EQ(listsAndWaypoints(*merged), listsAndWaypoints(*editor)) << "the merge leaves the editor's rows";
        EXPECT_EQ(mergedHistory.undoName(), "Exchange");
        // An edit made after the merge and taken back (each stamped in the layer) leaves the merge to be undone.
        Edits::Edit later;
        later.kind = Edits::Kind::Note;
        later.codes = {code};
        later.text = c.change;
        ASSERT_TRUE(mergedHistory.apply(later).ok);
        ASSERT_TRUE(mergedHistory.undo());
        ASSERT_TRUE(mergedHistory.undo()) << recorder.texts().join("\n").toStdString();
        EXPECT_EQ(listsAndWaypoints(*merged), before) << "one Undo takes the merge back";
        ASSERT_TRUE(mergedHistory.redo());
        EXPECT_EQ(listsAndWaypoints(*merged), listsAndWaypoints(*editor));
    }
}

TEST_F(OneWritePerKind, AnEntryListedAsIgnoredOnBothMachinesTakesTheNewerNameAndDayOnBoth)
{
    const std::unique_ptr<Library> desk = made("desk.tvdb", plain);
    const std::unique_ptr<Library> laptop = made("laptop.tvdb", plain);
    // Both edits later than all the libraries stamped when they were made, the desk's a minute after the laptop's.
    QDateTime at = QDateTime::currentDateTimeUtc().addSecs(600);
    for (Library *l : {desk.get(), laptop.get()})
        l->setClock([&at] { return at; });
    const auto ignore = [&](Library &l, const char *name, const char *added) {
        Edits::Edit e;
        e.kind = Edits::Kind::Ignore;
        e.codes = {kListed};
        e.fields = {{kListed, name}};
        e.text = added;
        ASSERT_TRUE(EditHistory::of(&l)->apply(e).ok);
        at = at.addSecs(60);
    };
    ignore(*laptop, "Too far", "2026-12-14 09:00:00");
    ignore(*desk, "Not for me", "2026-12-14 09:01:00");   // the newer
    QDir(home()).mkpath("meet");
    const auto listed = [&](Library &l) {
        return first(l.connection(), "select name||'|'||added from ignorelist where code=?1", {kListed});
    };
    for (int round = 0; round < 2; ++round)
        for (const auto &[library, machine] : {std::pair{desk.get(), "desk"}, std::pair{laptop.get(), "laptop"}}) {
            const Exchange::Result r = Exchange::exchange(*library, {home() + "/meet", machine});
            ASSERT_TRUE(r.done) << r.problems.join("\n").toStdString();
        }
    EXPECT_EQ(listed(*laptop), "Not for me|2026-12-14 09:01:00");
    EXPECT_EQ(listed(*desk), "Not for me|2026-12-14 09:01:00");
    // Settled: neither machine has a change of its own to send again.
    Edits::Edit other;
    other.kind = Edits::Kind::Note;
    other.codes = {code};
    other.text = "after";
    ASSERT_TRUE(EditHistory::of(laptop.get())->apply(other).ok);
    const Exchange::Result r = Exchange::exchange(*desk, {home() + "/meet", "desk"});
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.cameIn.count("ignore"), 0u) << "the ignore list came in again";
}

TEST_F(OneWritePerKind, AnOwnWaypointOfAGsakDatabaseIsTheRowTheEditorMakes)
{
    alter(set, "update Waypoints set cByuser=1 where rowid=(select min(rowid) from Waypoints)");
    const std::unique_ptr<Library> gsak = made("gsak.tvdb", set);
    SqlDatabase &db = gsak->connection();
    auto q = db.prepare("select rowid,parent,code,name,type,symbol,latitude,longitude,comment from childwaypoints "
                        "where usermade<>0 order by parent,code limit 1");
    ASSERT_TRUE(q && q->next()) << "the GSAK database has a waypoint its user made";
    const qint64 row = q->integer(0);
    Edits::Edit e;
    e.kind = Edits::Kind::AddWaypoint;
    e.codes = {q->text(1)};
    e.waypoint = {q->text(2), q->text(3), q->text(4), q->text(5), q->text(8), q->real(6), q->real(7)};
    q.reset();
    const auto stored = [&] {
        return first(db, "select quote(code)||'|'||quote(parent)||'|'||quote(name)||'|'||quote(type)||'|'||quote(symbol)"
                         "||'|'||quote(latitude)||'|'||quote(longitude)||'|'||quote(comment)||'|'||quote(usermade)||'|'"
                         "||(layerid is not null) from childwaypoints where parent=?1 and code=?2",
                     {e.codes[0], e.waypoint.code});
    };
    const QString imported = stored();
    EditHistory &history = *EditHistory::of(gsak.get());
    Edits::Edit gone;
    gone.kind = Edits::Kind::DeleteWaypoint;
    gone.codes = e.codes;
    gone.waypointid = row;
    ASSERT_TRUE(history.apply(gone).ok);
    ASSERT_EQ(stored(), "<none>");
    ASSERT_TRUE(history.apply(e).ok);
    EXPECT_EQ(stored(), imported) << "the editor's waypoint, as the import stored the file's";
}

} // namespace
