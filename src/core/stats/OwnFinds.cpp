#include "core/stats/OwnFinds.h"

#include <QCoreApplication>
#include <QHash>
#include <vector>

#include "core/Library.h"
#include "core/edits/EditHistory.h"
#include "core/platform/Notice.h"
#include "core/platform/SqlDatabase.h"
#include "core/stats/OwnLogs.h"

namespace OwnFinds {

namespace {

const QString kFoundSymbol = QStringLiteral("Geocache Found");

// A cache with logs of the user's, as stored and as its logs say.
struct Marks {
    Edits::NoteChange change;
    QString foundstatus, lastfound, lastdnf;   // as stored
    QString newestFind, newestDnf;             // of the user's logs
};

// The caches with logs of the user's: one statement over the logs that name
// the user's number or name, each log judged by OwnLogs.
std::optional<std::vector<Marks>> read(Library &library)
{
    const LibrarySettings &s = library.settings();
    const QString sql = QStringLiteral(
        "select w.waypointid,w.gcid,ifnull(w.foundstatus,''),ifnull(w.lastfound,''),ifnull(w.lastdnf,''),w.usernote,"
        "l.foundtype,ifnull(nullif(l.FoundDateTime,''),l.FoundDate),l.FoundBy,l.finderid from logs l join waypoints w "
        "on w.gcid=l.gcid where ") + OwnLogs::ownCondition(QStringLiteral("l"));
    std::unique_ptr<SqlStatement> q = library.connection().prepare(sql);
    if (!q || !q->isValid())
        return std::nullopt;
    OwnLogs::bindOwn(*q, s);
    std::vector<Marks> out;
    QHash<qint64, std::size_t> at;
    while (q->next()) {
        const OwnLogs::Kind kind = OwnLogs::kindOf(q->text(6));
        if (kind == OwnLogs::Kind::Other || !OwnLogs::isOwn(s, q->text(8), q->text(9)))
            continue;
        const qint64 waypointid = q->integer(0);
        if (!at.contains(waypointid)) {
            at.insert(waypointid, out.size());
            Marks m;
            m.change.waypointid = waypointid;
            m.change.code = q->text(1);
            m.change.usernote = q->text(5);
            m.foundstatus = q->text(2);
            m.lastfound = q->text(3);
            m.lastdnf = q->text(4);
            out.push_back(m);
        }
        Marks &m = out[at.value(waypointid)];
        QString &newest = kind == OwnLogs::Kind::Find ? m.newestFind : m.newestDnf;
        const QString moment = OwnLogs::momentText(q->text(7));
        if (moment > newest)
            newest = moment;
    }
    q->reset();
    if (library.connection().error())
        return std::nullopt;
    return out;
}

} // namespace

std::optional<int> markFromLogs(Library &library)
{
    const std::optional<std::vector<Marks>> read = OwnFinds::read(library);
    if (!read) {
        Notice::tell(QCoreApplication::translate("OwnFinds", "The logs could not be read.\n")
                     + library.connection().errorMessage());
        return std::nullopt;
    }
    Edits::Edit edit;
    edit.kind = Edits::Kind::FieldNotes;   // the marks a field note sets, no list
    for (Marks m : *read) {
        const bool found = !m.newestFind.isEmpty() && (m.foundstatus != QLatin1String("Found") || m.newestFind > m.lastfound);
        const bool searched = !m.newestDnf.isEmpty() && m.newestDnf > m.lastdnf;
        if (!found && !searched)
            continue;
        if (found) {
            m.change.foundstatus = QStringLiteral("Found");
            m.change.symbol = kFoundSymbol;
            if (m.newestFind > m.lastfound)
                m.change.lastfound = m.newestFind;
        }
        if (searched)
            m.change.lastdnf = m.newestDnf;
        edit.noteChanges.push_back(m.change);
        edit.codes << m.change.code;
    }
    if (edit.noteChanges.empty())
        return 0;
    EditHistory::Group step(*EditHistory::of(&library), QCoreApplication::translate("Edits", "Own Finds"));
    const Edits::Result r = EditHistory::of(&library)->apply(edit);
    if (!r.ok) {
        Notice::tell(QCoreApplication::translate("OwnFinds", "The finds could not be marked.\n") + r.reason);
        return std::nullopt;
    }
    return int(edit.noteChanges.size());
}

} // namespace OwnFinds
