#include "core/export/FieldNotes.h"

namespace FieldNotes {

// A form on the library shown that hands the call on: a caller all the same.
std::optional<Summary> readFile(const QString &path, const QDateTime &now)
{
    return readFile(*shownLibrary(), path, now);
}

} // namespace FieldNotes
