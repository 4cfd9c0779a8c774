#pragma once

#include <QString>
#include <optional>

#include "core/database/Cache.h"

class LibraryHandle;

// What the head of the details pane says of a cache (its page): the facts a
// geocacher reads first, the user's own history with it, the hint and the
// logs' times. The texts are made here so the windows and the command line
// say the same.
namespace CachePage {

// The stored facts of one cache the page's head shows, as the library holds
// them (a column an older library lacks reads empty).
struct Header {
    QString code, name, type, difficulty, terrain, size, owner, placed, status, lastFound, lastDnf, hint, favorites,
        available, archived;
    bool hasPosition = false;
    double latitude = 0, longitude = 0;
};
// The head of the cache `code`; nothing when there is no such cache or after
// a told failure ("error getting description details").
std::optional<Header> header(LibraryHandle &library, const QString &code);

// The user's own history with the cache, from what the library keeps: found
// (the status) on the user's find date, the day of the last "didn't find",
// and the user's own caches: "Found by me on 2026-12-10 · DNF on 2026-11-02";
// "Not found by me" when there is none of it.
QString foundState(const Header &h);
// The type as a person reads it: "Geocache|Traditional Cache" -> "Traditional Cache".
QString typeText(const QString &type);
// "D 1.5 · T 2 · Small · by Owner · placed 2004-08-01": the parts known.
QString factsText(const Header &h);

// When a log was written, as the file wrote it: "2026-12-10 09:42" (seconds
// when not whole minutes, an offset from UTC when the file gave one), the day
// alone for a log without a time of day (none written, or midnight, as the
// site writes date-only logs).
QString logWhen(const Log &log);

// A hint encoded or decoded as geocachers do: ROT13 on the letters, text in
// [brackets] left as it is (the site keeps plain what the owner bracketed).
// The same call encodes and decodes.
QString hintRot13(const QString &text);

} // namespace CachePage
