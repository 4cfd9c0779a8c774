#pragma once

#include <QString>
#include <QStringView>

struct LibrarySettings;

// Which logs are the user's own and what they say: a find ("Found it",
// "Attended", "Webcam Photo Taken") or a search without a find ("Didn't find
// it"). A log is the user's when its finder's number is the user's finder
// number, or its finder's name is the owner name of the settings (ignoring
// case and the blanks around it; the name "Not Set" is nobody's).
namespace OwnLogs {

enum class Kind { Other, Find, Dnf };

Kind kindOf(QStringView logType);
inline bool isFind(QStringView logType) { return kindOf(logType) == Kind::Find; }

bool isOwn(const LibrarySettings &settings, QStringView finder, QStringView finderId);

// A log's date as the library keeps the user's moments: "YYYY-MM-DD HH:MM:SS"
// from "2026-12-10T09:42:00Z" (the time as written, its zone left off; a
// date alone gets 00:00:00). Empty for a text that does not begin with a day.
QString momentText(QStringView written);

} // namespace OwnLogs
