#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "core/stats/GroupFinds.h"
#include "workspace/Commands.h"

class Library;

// The finds of the people the user caches with, for both front ends: a My
// Finds file imported as the finds of a person, the people kept, and their
// figures side by side.
namespace GroupCommands {

// The people whose finds the library keeps, by name.
QStringList people(Library &library);

// The finds of the person `name` become those of the My Finds files `files`
// (GPX or a zip of it); the user's own finds and the caches stay as they
// are. Refused for a name that cannot be one, a seventh person, a library
// only read, and a file without finds (then nothing is kept).
Outcome importFindsOf(Library &library, const QString &name, const QStringList &files);

// The comparison as a table: a row a figure, a column a person.
struct Comparison {
    QStringList people;
    struct Row {
        QString label;
        QStringList values;   // one a person, in the order of people
    };
    std::vector<Row> rows;
    std::vector<GroupFinds::Figures> figures;
};
// The figures of the people named (every person kept when none is named);
// the reason in `problem` when a name is not one the library keeps, or more
// than six are named.
Comparison compare(Library &library, const QStringList &people, QString *problem);

// The comparison as the command line prints it: a tab-separated table with
// a heading line, or the figures as JSON.
Outcome stats(Library &library, const QStringList &people, bool json);

} // namespace GroupCommands
