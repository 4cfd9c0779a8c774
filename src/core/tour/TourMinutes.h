#pragma once

#include <QString>
#include <map>
#include <optional>

class Library;

// The minutes a day's plan spends at a cache when the user gave them, kept in
// the library; a cache without uses those of its difficulty and terrain.
namespace TourMinutes {

// Every cache's minutes the user gave, by code.
std::map<QString, double> kept(Library &library);
// Keeps `minutes` for the cache `code` (none: its D/T's again), one step of
// Undo; false with the reason in `error` when it could not.
bool keep(Library &library, const QString &code, std::optional<double> minutes, QString *error);

} // namespace TourMinutes
