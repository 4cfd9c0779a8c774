#pragma once

#include <QString>
#include <QStringView>
#include <QByteArrayView>

struct LibrarySettings;
class SqlStatement;

// Which logs are the user's own and what they say: a find ("Found it",
// "Attended", "Webcam Photo Taken") or a search without a find ("Didn't find
// it"). A log is the user's when its finder's number is the user's finder
// number, or its finder's name is the owner name of the settings (ignoring
// case and the blanks around it; the name "Not Set" is nobody's).
namespace OwnLogs {

enum class Kind { Other, Find, Dnf };

Kind kindOf(QStringView logType);
// The same of a type as the library stores it (UTF-8), read where it is.
Kind kindOf(QByteArrayView logTypeUtf8);
inline bool isFind(QStringView logType) { return kindOf(logType) == Kind::Find; }

bool isOwn(const LibrarySettings &settings, QStringView finder, QStringView finderId);

// The condition on the logs that may be the user's: the finder's number is ?1
// or the finder's name, trimmed, is ?2 ignoring case. Each side is looked up
// in an index of its own (logs_finderid, logs_finder), never by reading every
// log; isOwn then judges each log found. `logs` is how the statement names
// the table of logs ("logs", or its alias).
QString ownCondition(const QString &logs);
// Binds ?1 and ?2 of ownCondition to the user's finder number and name.
void bindOwn(SqlStatement &statement, const LibrarySettings &settings);

// A log's date as the library keeps the user's moments: "YYYY-MM-DD HH:MM:SS"
// from "2026-12-10T09:42:00Z" (the time as written, its zone left off; a
// date alone gets 00:00:00). Empty for a text that does not begin with a day.
QString momentText(QStringView written);

} // namespace OwnLogs
