#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "core/database/UserColumns.h"
#include "workspace/Commands.h"

class Library;

// The user's own columns for both front ends: the library's columns, a
// cache's values of them, and a value typed by the user (one edit of the
// history; a computed column is shown, never edited).
namespace UserColumnCommands {

// The library's columns in their order; nothing (the reason in `problem`) when they cannot be read.
std::optional<std::vector<UserColumns::Column>> columns(Library &library, QString *problem = nullptr);
// The cache's values, in the columns' order; none for a library from before the user columns.
std::vector<UserColumns::Entry> valuesOf(Library &library, const QString &code);
// "Name: value", one line a column with a value, as the details pane and `trovella-cli show` say them.
QString valueLine(const UserColumns::Entry &entry);
// The cache's value of the column typed by the user (empty clears it): one
// edit of the history, said as "<column> of <code> is set."; a computed
// column, a number column given no number, a column or cache the library
// lacks is refused with the reason.
Outcome setValue(Library &library, const QString &code, const QString &column, const QString &value);
// Several values of the cache (column name, value) as one step of the history,
// "User Columns"; nothing is set when one of them is refused.
Outcome setValues(Library &library, const QString &code, const std::vector<std::pair<QString, QString>> &values);

} // namespace UserColumnCommands
