#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "core/tools/GeoShapes.h"

class Library;

// The user's own record of finds, worked out from the library: the user's own
// find logs ("Found it", "Attended", "Webcam Photo Taken" of the owner name or
// the finder number of the settings), each a find with its date as written
// (a cache found twice counts twice), and the finds the user dated by hand
// (field notes, the editor's Found) on a day without such a log. From them
// the totals, the finds over time, the grids geocachers fill and the lists of
// caches that would fill a gap.
namespace FindStats {

struct Find {
    QString code;
    QString name;
    QDate date;
    QString moment;   // as written ("2024-05-01T10:20:00Z" or "2024-05-01 10:20:00")
    int number = 0;   // the find's number in the order of finds, from 1
};

struct Milestone {
    int number = 0;
    QString code;
    QString name;
    QDate date;
};

struct PlacedCache {
    QString code;
    QString name;
    QDate placed;
    double km = 0;   // from home
};

struct Stats {
    int finds = 0;           // every find with a date, a cache found twice counted twice
    // Finds whose date cannot be read (not among `finds`), and finds dated
    // outside the game's days (among `finds`, left out of every figure over
    // time: years, months, weekdays, the calendar, days, streaks and gaps).
    int undated = 0;
    int findsOutOfRange = 0;
    // The game's days: from the first cache placed (May 2000) to the end of
    // the year after today's. The caches found that were placed outside them
    // are counted here, not in the grid of months placed.
    QDate firstDay, lastDay;
    int placedOutOfRange = 0;
    int caches = 0;          // distinct caches found
    int dnfs = 0;            // the user's own "Didn't find it" logs
    int findDays = 0;        // days with at least one find
    std::optional<Find> first, last;
    std::map<int, int> perYear;
    std::array<int, 12> perMonth{};     // January first, over all years
    std::array<int, 7> perWeekday{};    // Monday first
    QDate bestDay;
    int bestDayFinds = 0;
    int longestStreak = 0;              // consecutive days with a find
    QDate streakStart, streakEnd;
    int longestGap = 0;                 // days without a find between two finds
    QDate gapStart, gapEnd;             // the first and last day of that gap
    std::vector<Milestone> milestones;  // the first find, every 100th
    // Finds per difficulty and terrain: [d][t], 1 to 5 in halves (index 0 is 1, 8 is 5).
    std::array<std::array<int, 9>, 9> dt{};
    // Finds per day of the year, 29 February included (index 59).
    std::array<int, 366> calendar{};
    // Finds per month the cache was placed ("2004-07"), every month from May
    // 2000 to today's or the last placed within the game's days.
    std::map<QString, int> placedMonths;
    QStringList placedMonthKeys;        // those months in order
    std::map<QString, int> types, sizes, countries, states;
    int owners = 0;                     // distinct owners of the caches found
    std::vector<PlacedCache> oldest;    // the ten placed first
    std::vector<PlacedCache> furthest;  // the ten furthest from home (none without home)
    std::map<int, int> attributes;      // caches found with the attribute (by its number)
};

struct Options {
    QString list;                    // empty or "All": every find; else the finds of the list's caches
    QDate today;                     // the last month of the placed-month grid
    std::optional<GeoShapes::Point> home;
};

// Nothing when the library could not be read (told) or the list is not there.
std::optional<Stats> compute(Library &library, const Options &options);

// One find with what the challenges ask of its cache.
struct FoundCache {
    Find find;
    QString type, size, country, state, owner;
    double difficulty = 0, terrain = 0;
    QDate placed;                  // invalid when not known
    double km = -1;                // from home; -1 without home or position
    std::vector<int> attributes;   // the attributes the cache has, in order of their numbers
};
// The user's finds in the order of finds (of the list's caches when `list`
// names one), each with its cache's facts. Nothing when the library could not
// be read (told) or the list is not there.
std::optional<std::vector<FoundCache>> foundCaches(Library &library, const QString &list,
                                                   const std::optional<GeoShapes::Point> &home);

// Index of a rating 1, 1.5 ... 5 in the grid; -1 for another value.
int ratingIndex(double rating);
// The index of a day in Stats::calendar.
int calendarIndex(const QDate &date);

// The statistics as JSON (UTF-8, indented).
QByteArray json(const Stats &stats);
// The words of a page: English (a page written to a file, whatever the
// language of the windows) or the program's language (a page shown in a window:
// its translation and its way of writing numbers).
enum class Words { English, Shown };
// One self-contained HTML page: its styles inside, no script, nothing fetched.
// With `links` each empty or thin cell of the grids is a link "trovella-gap:CELL"
// (CELL as gapCell reads it); without, the page links nowhere.
QByteArray html(const Stats &stats, const QString &title, bool links = false, Words words = Words::English);

// A cell of a grid that caches fill: "dt:2.5:3", "placed:2004-07", "type:Letterbox Hybrid",
// "size:Micro", "country:Norway", "state:Bern".
struct Cell {
    enum Kind { DT, Placed, Type, Size, Country, State } kind = DT;
    double difficulty = 0, terrain = 0;
    QString text;   // the month "2004-07" or the name
};
std::optional<Cell> gapCell(const QString &text);
QString cellText(const Cell &cell);

struct GapCache {
    QString code;
    QString name;
    double km = -1;   // from home; -1 without home
};
// The library's caches the user has not found (nor owns) that would fill the
// cell, the nearest to home first (by code without home). Nothing when the
// library could not be read (told).
std::optional<std::vector<GapCache>> gapList(Library &library, const Cell &cell,
                                             const std::optional<GeoShapes::Point> &home);

} // namespace FindStats
