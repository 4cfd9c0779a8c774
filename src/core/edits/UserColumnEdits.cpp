#include "core/edits/UserColumnEdits.h"

#include "core/Library.h"
#include "core/database/UserColumns.h"
#include "core/edits/EditHistory.h"

namespace UserColumnEdits {

bool setValue(Library &library, const QString &code, const QString &columnName, const QString &value, QString *error)
{
    const QString why = UserColumns::editRefusal(library.connection(), columnName, value);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    Edits::Edit e;
    e.kind = Edits::Kind::UserColumnValue;
    e.codes = QStringList{code};
    e.waypointid = UserColumns::find(library.connection(), columnName)->id;
    e.text = value;
    const Edits::Result r = EditHistory::of(&library)->apply(e);
    if (!r.ok && error)
        *error = r.reason;
    return r.ok;
}

} // namespace UserColumnEdits
