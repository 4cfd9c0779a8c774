#include "workspace/UserColumnCommands.h"

#include <QCoreApplication>

#include "core/Library.h"
#include "core/edits/EditHistory.h"
#include "core/edits/UserColumnEdits.h"

namespace UserColumnCommands {

std::optional<std::vector<UserColumns::Column>> columns(Library &library, QString *problem)
{
    return UserColumns::columns(library.connection(), problem);
}

std::vector<UserColumns::Entry> valuesOf(Library &library, const QString &code)
{
    return UserColumns::valuesOf(library.connection(), code).value_or(std::vector<UserColumns::Entry>());
}

QString valueLine(const UserColumns::Entry &entry)
{
    return entry.column.name + QStringLiteral(": ") + UserColumns::shown(entry.column, entry.value);
}

Outcome setValue(Library &library, const QString &code, const QString &column, const QString &value)
{
    QString why;
    if (!UserColumnEdits::setValue(library, code, column, value, &why))
        return Outcome::failure(why);
    return Outcome::doneWith(QCoreApplication::translate("UserColumnCommands", "%1 of %2 is set.").arg(column, code));
}

Outcome setValues(Library &library, const QString &code, const std::vector<std::pair<QString, QString>> &values)
{
    for (const auto &[column, value] : values) {
        const QString why = UserColumns::editRefusal(library.connection(), column, value);
        if (!why.isEmpty())
            return Outcome::failure(why);
    }
    EditHistory::Group step(*EditHistory::of(&library), QCoreApplication::translate("UserColumnCommands", "User Columns"));
    for (const auto &[column, value] : values) {
        QString why;
        if (!UserColumnEdits::setValue(library, code, column, value, &why))
            return Outcome::failure(why);
    }
    return Outcome::doneWith(QCoreApplication::translate("UserColumnCommands", "The user columns of %1 are set.").arg(code));
}

} // namespace UserColumnCommands
