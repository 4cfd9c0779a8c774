#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "core/stats/FindStats.h"
#include "workspace/Commands.h"

class Library;

// The statistics' commands for both front ends: the user's figures worked
// out (the Statistics window shows them as a page, `trovella-cli stats`
// prints them), the page kept in a file, and the caches that would fill a
// cell of a grid.
namespace StatisticsCommands {

// The user's figures of the library (of the finds of the list's caches when
// `listName` names one other than All), the grids ending at `today`; nothing,
// the reason in `problem`, when the library or the list cannot be read.
std::optional<FindStats::Stats> figures(Library &library, const QString &listName, const QDate &today,
                                        QString *problem);

// The page's title: "My finds", with the list's name when one is named.
QString title(const QString &listName);
// The figures as one page; with `links` each thin cell of a grid links to its gap list.
// A page kept in a file is in English (`words` English, as savePage writes it);
// the page a window shows speaks the program's language (Shown).
QByteArray page(const FindStats::Stats &stats, const QString &title, bool links,
                FindStats::Words words = FindStats::Words::English);
// The figures as JSON.
QByteArray json(const FindStats::Stats &stats);
// The main figures a line each, "name<TAB>value".
QString summary(const FindStats::Stats &stats);

// The figures' page (no links, in English as every file the program writes) written to `file`.
Outcome savePage(Library &library, const QString &listName, const QDate &today, const QString &file);
// The figures as the command line prints them: the summary, or the JSON.
Outcome stats(Library &library, const QString &listName, const QDate &today, bool json);

// The caches not found yet that would fill the cell a page's link names
// ("dt:5:5"), the nearest to home first, and the cell in words; nothing when
// the text names no cell or the library cannot be read (told).
struct Gap {
    QString cell;   // "dt:5:5"
    std::vector<FindStats::GapCache> caches;
};
std::optional<Gap> gap(Library &library, const QString &cellText);

} // namespace StatisticsCommands
