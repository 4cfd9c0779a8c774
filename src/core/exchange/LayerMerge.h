#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "core/exchange/LayerFields.h"
#include "core/exchange/LayerFile.h"

class SqlDatabase;

// How another machine's records meet this library's, field by field, by the
// rule of the field's kind (LayerFields::Rule). The outcome does not depend
// on the order of the records, and records merged already change nothing.
namespace LayerMerge {

// A write of a field's value into the library, in a small form: made into
// the edits of its kind (steps()) only as it is carried out.
struct Write {
    int kind = 0;   // of LayerFields::kinds()
    QString code, key, value;
    bool present = false;   // false: the value goes
};

struct Plan {
    std::vector<Write> writes;              // the library's writes, in their order
    LayerFields::Statements statements;   // the record's writes (and the conflicts kept); all in one step
    LayerFields::Statements stampsOnly;   // records whose field keeps its value in the library: no step of Undo
    std::map<QString, int> cameIn;         // by kind: the fields of the library that changed
    int conflicts = 0;                     // corrections set differently within a day
    int waiting = 0;                       // records of caches the library does not hold: they wait
    qint64 clock = 0;                      // the largest logical clock merged
    std::map<QString, int> ahead;          // by machine: records dated more than a day ahead of `now`
};

// The plan that merges `records` (of other machines; this machine's id is
// `local`) into the library; a text both machines changed is stamped `now`.
// A record of a cache the library does not hold is kept as waiting.
// False with `error` when the library could not be read.
bool plan(SqlDatabase &db, std::vector<LayerFile::Record> records, const QString &local, const QDateTime &now,
          Plan &out, QString *error);

// The edits of its field's kind that carry out a write.
void steps(const Write &write, std::vector<Edits::Edit> &out);

// The separator of two texts both machines changed: a line of its own.
QString textSeparator();

} // namespace LayerMerge
