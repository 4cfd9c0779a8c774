#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Field notes: what a Garmin wrote about the caches visited
// (Garmin/geocache_visits.txt): one note a line, CODE,YYYY-MM-DDTHH:MMZ,Type,"text",
// as UTF-16LE with a byte-order mark (UTF-8 is taken too). Reading them marks
// found caches Found (with the found symbol) and stamps lastfound, stamps
// lastdnf for "Didn't find it", adds each note's text with its date to the
// cache's personal note, and puts the caches into the list
// "Field Notes YYYY-MM-DD". A note read before changes nothing: reading the
// same file again leaves the library as it was. The file is only read.
namespace FieldNotes {

struct Note {
    QString code;
    QDateTime when;     // UTC, as the device wrote it
    QString type;       // "Found it", "Didn't find it", "Write note", ...
    QString text;
};

// What one reading did.
struct Summary {
    int read = 0;         // notes in the file
    int found = 0;        // of caches in the library, found ("Found it", "Attended", "Webcam Photo Taken")
    int notFound = 0;     // of caches in the library, "Didn't find it"
    int unknown = 0;      // of caches the library does not hold
    int readBefore = 0;   // of caches in the library, read before: nothing changed for them
    int unreadable = 0;   // lines that are no note
    QStringList unknownCodes;
    QString list;         // the list the caches went into; empty when no note was new
    QString file;
};

// The file's text: UTF-16 (either order) by its byte-order mark, UTF-8 with
// or without one; UTF-16LE without a mark when every other byte is zero.
QString decode(const QByteArray &bytes);
// The notes of the text, in order; `unreadable` counts the lines that are none.
QList<Note> parse(const QString &text, int *unreadable = nullptr);

// True for the note types that mean the cache was found.
bool isFound(const QString &type);
bool isNotFound(const QString &type);
// The line a note adds to the personal note (its date in local time, its type, its text).
QString noteLine(const Note &note);

// Applies the notes to the library at `now` (the list's date) and commits.
Summary apply(const QList<Note> &notes, const QDateTime &now);
// Reads the file and applies its notes; nothing, with the reason in `error`,
// when the file cannot be read.
std::optional<Summary> readFile(const QString &path, const QDateTime &now, QString *error = nullptr);
// The same for a file already open for reading, found at `path`.
std::optional<Summary> read(QFile &file, const QString &path, const QDateTime &now, QString *error = nullptr);
// One message for the user about a reading.
QString summaryText(const Summary &s);

} // namespace FieldNotes
