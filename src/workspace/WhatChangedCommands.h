#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/library/ChangeRecord.h"
#include "workspace/Commands.h"

class Library;

// What Changed for both front ends: the changes of a refresh, grouped by
// kind (the What Changed window shows the groups, `trovella-cli changes`
// and the import print them).
namespace WhatChangedCommands {

// The changes of one kind, in the order they were found.
struct Group {
    ChangeRecord::What what = ChangeRecord::What::Logs;
    QString heading;   // "New logs"
    std::vector<ChangeRecord::Change> changes;
};
// One refresh's changes, grouped in the order of the kinds.
struct Changes {
    qint64 run = 0;
    QString at;        // when ("YYYY-MM-DD HH:MM:SS")
    QString source;    // the file, archive or folder
    QStringList codes; // every cache changed, each once, in order
    std::vector<Group> groups;
};
Changes grouped(const ChangeRecord::Run &run);
// The run of that number (the last one for 0) grouped; nothing when there is none.
std::optional<Changes> read(Library &library, qint64 run = 0);

// "What changed in 9876543.zip (2026-12-14 09:00:00): 3 caches", then a group
// a heading with its count and a change a line under it.
QString text(const Changes &changes);
// {"run","at","source","caches","changes":[{"code","name","what","before","after","amount","text"}]}
QString json(const Changes &changes);
// The last refresh's changes as the command line prints them;
// "No refresh has changed a cache yet." when there is none.
Outcome changes(Library &library, bool json);

} // namespace WhatChangedCommands
