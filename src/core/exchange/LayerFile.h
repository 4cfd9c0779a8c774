#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// The user's layer as a file of JSON Lines, one record a line: a field of a
// cache that changed ("code", "field", "value", "changed_at", "machine",
// "op": set, add, remove, delete), or what the writer has merged of another
// machine (op "seen": "machine" names that machine, "changed_at" the newest
// of its changes merged). Each machine writes its own file in the meeting
// folder, "<machine>.trovella-layer.jsonl", and only reads the others'.
namespace LayerFile {

struct Record {
    QString code, field;
    QString value;
    bool hasValue = false;   // false: "value" is null (a tombstone)
    QString changedAt, machine, op;
};

struct Read {
    std::vector<Record> records;
    QStringList problems;   // each line skipped and why; a file refused
    bool refused = false;   // nothing of the file was read
};

// The suffix of a layer file.
QString suffix();
// Whether a machine's name can name its file: 1 to 64 letters, digits, '-',
// '_' or '.', not beginning with '.'.
bool isMachineName(const QString &name);
// Why `name` cannot name a machine's file, as the user is told.
QString machineNameRefused(const QString &name);
// The file of the machine in the folder.
QString fileOf(const QString &folder, const QString &machine);
// The machine a file in the folder belongs to; empty when it is no layer file.
QString machineOf(const QString &fileName);

QByteArray line(const Record &r);
// The records of a file; a line that is no record of a known field, kind
// and machine is skipped and said; a file larger than `maxBytes` is refused.
Read read(const QString &path, qint64 maxBytes);
// Writes the records in place of the file at once (a temporary file renamed); false with `reason`.
bool write(const QString &path, const std::vector<Record> &records, QString *reason);

} // namespace LayerFile
