#include "core/tour/TourMinutes.h"

#include "core/Library.h"
#include "core/edits/EditHistory.h"
#include "core/platform/SqlDatabase.h"

namespace TourMinutes {

std::map<QString, double> kept(Library &library)
{
    std::map<QString, double> out;
    auto q = library.connection().prepare(QStringLiteral("select gcid,minutes from tourminutes"));
    if (!q || !q->isValid())
        return out;
    while (q->next())
        out[q->text(0)] = q->real(1);
    q->reset();
    return out;
}

bool keep(Library &library, const QString &code, std::optional<double> minutes, QString *error)
{
    Edits::Edit e;
    e.kind = Edits::Kind::TourMinutes;
    e.codes = QStringList{code};
    if (minutes)
        e.text = QString::number(*minutes, 'g', 10);
    const Edits::Result r = EditHistory::of(&library)->apply(e);
    if (!r.ok && error)
        *error = r.sql + QLatin1Char('\n') + r.reason;
    return r.ok;
}

bool copyInto(SqlDatabase &from, SqlDatabase &to, const QString &code, QString *error)
{
    const auto failed = [error](SqlDatabase &db) {
        if (error)
            *error = db.errorMessage();
        return false;
    };
    auto read = from.prepare(QStringLiteral("select minutes from tourminutes where gcid=?1 limit 1"));
    if (!read || !read->isValid())
        return failed(from);
    read->bindText(1, code);
    if (!read->next())
        return true;
    const double minutes = read->real(0);
    read->reset();
    auto remove = to.prepare(QStringLiteral("delete from tourminutes where gcid=?1"));
    auto insert = to.prepare(QStringLiteral("insert into tourminutes (gcid,minutes) values (?1,?2)"));
    if (!remove || !remove->isValid() || !insert || !insert->isValid())
        return failed(to);
    remove->bindText(1, code);
    insert->bindText(1, code);
    insert->bind(2, minutes);
    return (remove->exec() && insert->exec()) || failed(to);
}

} // namespace TourMinutes
