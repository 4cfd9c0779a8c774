#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

// The user's layer as a file of JSON Lines, one record a line: a field of a
// cache that changed ("code", "field", "value", "changed_at", "machine" (the
// id of the machine that made the change), "op": set, add, remove, delete;
// "seq": its place in that machine's sequence, "clock": its logical clock,
// "over": the change it replaced). The last line ("op" "seen", "end") says
// what the file is: how many records it has, what its writer holds of every
// machine ("holds": machine -> seq), from where on it carries each machine's
// records ("since") and the writer's name. Each machine writes its own file
// in the meeting folder, "<name>.<id>.trovella-layer.jsonl", and only reads
// the others'. An earlier version reads the records and skips what it does
// not know: it takes the new fields for none, and the last line for a mark
// of a machine it does not know.
namespace LayerFile {

struct Record {
    QString code, field;
    QString value;
    bool hasValue = false;   // false: "value" is null (a tombstone)
    QString changedAt, machine, op;
    qint64 seq = 0, clock = 0;   // 0: written by an earlier version
    QString over;
};

using Versions = std::map<QString, qint64>;

// What a file says of itself on its last line.
struct Trailer {
    bool present = false;
    qint64 records = 0;
    QString machine, label, nonce, writtenAt;
    Versions holds, since;
};

struct Read {
    std::vector<Record> records;   // none when they were handed on as they were read
    qint64 count = 0;              // the records read
    Trailer trailer;
    bool whole = false;       // its last line is there and counts every record: what it says holds
    QStringList problems;     // each line skipped and why; a file refused
    bool refused = false;     // nothing of the file was read
    bool stopped = false;     // the reader asked for no more records
};

// What a name in the folder is.
struct Name {
    enum Kind { None, Layer, ConflictCopy, Temporary } kind = None;
    QString machine;   // the machine's id (an earlier version's file: its name)
    QString label;     // the machine's name as the user gave it
};

// The suffix of a layer file.
QString suffix();
// Whether a machine's name can name its file: 1 to 64 letters, digits, '-',
// '_' or '.', not beginning with '.'.
bool isMachineName(const QString &name);
// Why `name` cannot name a machine's file, as the user is told.
QString machineNameRefused(const QString &name);
// The file of the machine in the folder: its name, then its id.
QString fileOf(const QString &folder, const QString &label, const QString &id);
// What a file of the folder is: a machine's layer file, a sync tool's
// conflict copy of one (Syncthing's ".sync-conflict-…", the "(… conflicted
// copy …)" of Dropbox, Nextcloud and ownCloud), a file a sync tool or a
// writer has not finished (".syncthing.….tmp", "~syncthing~….tmp", "….!sync",
// ".….~…", this program's ".….XXXXXX"), or none of these.
Name nameOf(const QString &fileName);
// The machine a file in the folder belongs to; empty when it is no layer file.
QString machineOf(const QString &fileName);

QByteArray line(const Record &r);
QByteArray line(const Trailer &t);
// The records of a file; a line that is no record of a known field, kind
// and machine is skipped and said; a file larger than `maxBytes`, or no
// regular file (a pipe, a device), is refused; a link is not followed. The
// file is read a piece at a time; given `each`, every record goes to it as it
// is read and none is kept; false from it stops the reading (`stopped`).
Read read(const QString &path, qint64 maxBytes, const std::function<bool(Record &&)> &each = {});
// The last line of a file alone (the file's end is read, not the whole); not present when it has none.
Trailer trailerOf(const QString &path);
// Writes the records and the trailer in place of the file at once (a
// temporary file renamed). Only a regular file is replaced: a link, a
// folder, a pipe in its place is refused and left. False with `reason`.
bool write(const QString &path, const std::vector<Record> &records, const Trailer &trailer, QString *reason);
// The same, the records taken one at a time from `next` (false: no more)
// and written as they come, so that none is held; `last` then fills in the
// trailer (its count of records made already). False with `reason`, also when
// `failed` says after the last record that the records could not be had.
bool write(const QString &path, const std::function<bool(Record &)> &next, const std::function<void(Trailer &)> &last,
           const std::function<bool()> &failed, QString *reason);

} // namespace LayerFile
