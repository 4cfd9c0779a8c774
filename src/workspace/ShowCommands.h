#pragma once

#include <QJsonObject>
#include <QString>
#include <limits>
#include <optional>
#include <vector>

#include "core/database/Cache.h"
#include "core/database/CachePage.h"
#include "core/database/CacheQueries.h"
#include "core/database/DetailsRows.h"
#include "core/database/UserColumns.h"
#include "core/library/ChangeRecord.h"
#include "workspace/Commands.h"
#include "workspace/TourCommands.h"

class Library;

// One cache as the user reads it: the details pane under the list and
// `trovella-cli show` both show the one value read here, so what the one
// shows the other prints. A new fact of a cache is one field of `Details`,
// filled in `read` and written in `json` and `text` (the pane lays it out).
namespace ShowCommands {

// An image the library keeps of the cache: its link, its name and what it says of it (each empty when it has none).
struct Image {
    QString link, name, description;
};
// The cache's place in the tour a list keeps.
struct TourLeg {
    QString list;
    TourCommands::PlaceInTour place;
};

struct Details {
    Cache cache;                      // every stored value
    CachePage::Header header;         // the page's head: facts, favourites, the user's history, the position
    bool locked = false;              // a refresh leaves the cache as it is
    QStringList gsak;                 // what GSAK keeps of the user's: "Flagged", "County: King", ... (shown words)
    DetailsRows::Bounded<Image> images;
    std::vector<CacheQueries::Log> logs;   // newest first
    DetailsRows::Bounded<CacheQueries::ChildWaypoint> waypoints;
    DetailsRows::Bounded<CacheQueries::CacheAttribute> attributes;
    DetailsRows::Bounded<CacheQueries::TravelBug> trackables;
    std::vector<UserColumns::Entry> userColumns;   // each of the user's columns, in their order
    std::vector<TourLeg> tours;                    // each list whose tour holds the cache, by name
    std::optional<ChangeRecord::Run> changed;      // what the newest refresh that changed it changed

    // The leg of the tour of `listName`; null when that list's tour does not hold the cache.
    const TourLeg *tourOf(const QString &listName) const;
};

// Every row, none left out.
constexpr int kEvery = std::numeric_limits<int>::max();

// The cache `code`; the waypoints, trackables and images at most `most` each
// (the pane lays out a bounded part and counts the rest). Nothing when there
// is no such cache (`refused` says so) or after a failure the core told.
std::optional<Details> read(Library &library, const QString &code, int most = kEvery, Outcome *refused = nullptr);

// The value as `trovella-cli show --json` prints it: the cache's own values
// by name, then logs, waypoints, attributes, trackables, userColumns, locked,
// images, tours and favorites.
QJsonObject json(const Details &details);
// The value as `trovella-cli show` prints it: a line a fact, then the logs.
QString text(const Details &details);
// The cache `code` read whole and printed (`json`: as JSON).
Outcome show(Library &library, const QString &code, bool json);

} // namespace ShowCommands
