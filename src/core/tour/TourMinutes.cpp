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

} // namespace TourMinutes
