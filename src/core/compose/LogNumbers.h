#pragma once

#include <QList>
#include <QString>
#include <QTimeZone>
#include <vector>

#include "core/export/FieldNotes.h"

// The number a find of a day's visits takes in the user's record of finds:
// every own find before the visit, plus one. The record is the one the
// statistics count (the user's find logs and the finds dated by hand), each
// find at its moment in the user's time zone. A visit that is in the record
// already (a find of the same cache on the same day in the user's time zone:
// the field notes read, a log stored) is not counted twice; a cache found
// again on another day counts again, as in the statistics.
namespace LogNumbers {

struct RecordFind {
    QString code;
    QString moment;   // "YYYY-MM-DD HH:MM:SS" in the user's time zone (OwnLogs::momentText)
};

// The visit's moment as the record writes moments, in `zone`.
QString momentOf(const QDateTime &when, const QTimeZone &zone);

// Each visit's number, in the visits' order: for a find ("Found it",
// "Attended", "Webcam Photo Taken") its number, for another visit the
// number of finds before it. The visits count in the order of their moments
// (the file's order among equal moments), whatever their order in the file.
std::vector<int> numbers(const std::vector<RecordFind> &record, const QList<FieldNotes::Note> &visits,
                         const QTimeZone &zone);

} // namespace LogNumbers
