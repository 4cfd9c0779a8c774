#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "core/stats/FindStats.h"
#include "core/tools/GeoShapes.h"

class Library;

// Challenge caches checked against the user's own finds, offline. A
// challenge's rule is one of twelve families with its parameters; a check
// says whether the finds qualify, are close (how much is missing) or are not,
// with the finds that count and, on asking, the caches of the library not yet
// found that would close the gap.
namespace Challenges {

enum class Family {
    DTGrid,        // N of the 81 difficulty/terrain cells (81: all)
    Calendar,      // N of the 366 days of the year found on
    PlacedMonths,  // N months placed (since May 2000), or every month of a year range
    Type,          // N caches of one type
    Regions,       // N distinct countries (or states), or every one listed
    Streak,        // N consecutive days with a find
    OneDay,        // N finds in one day
    Owners,        // N distinct owners
    OlderThan,     // N caches placed before a day
    Attributes,    // N caches with one attribute, or N distinct attributes
    Alphabet,      // names by their first letter, A to Z (N of the 26)
    Distance,      // N caches at least X km from home
};
constexpr int FamilyCount = 12;

// The family's key as the library keeps it ("dt", "calendar", ...) and back.
QString familyKey(Family family);
std::optional<Family> familyOf(const QString &key);
// The family's name in English ("D/T grid"); the windows show their own translation.
QString familyName(Family family);

struct Rule {
    Family family = Family::DTGrid;
    int count = 0;                 // N
    QString text;                  // Type: the type; Regions: "countries" or "states"
    QStringList names;             // Regions: the ones listed (every one needed; N is then their number)
    int fromYear = 0, toYear = 0;  // PlacedMonths: every month of these years (0: N months instead)
    QDate before;                  // OlderThan: placed before this day
    int attribute = 0;             // Attributes: N caches with it; 0: N distinct attributes
    double km = 0;                 // Distance
    bool operator==(const Rule &o) const;
    bool operator!=(const Rule &o) const { return !(*this == o); }
};

// The rule's parameters as the library keeps them (compact JSON, keys in order,
// so one rule has one text) and the rule of a family key and such a text;
// nothing when they are not a rule this program checks.
QString parametersText(const Rule &rule);
std::optional<Rule> readRule(const QString &familyKey, const QString &parameters);
// The rule in English words: "D/T grid: all 81 cells", "Streak: 30 consecutive days".
QString describe(const Rule &rule);
// The usual rule of a family (the parameters the chooser starts from).
Rule defaultRule(Family family);

enum class Verdict { Unchecked, Qualifies, Close, Not };
// "qualifies", "close", "not", "unchecked" and back.
QString verdictKey(Verdict verdict);
std::optional<Verdict> verdictOf(const QString &key);

// What the checks read once for a batch: the user's finds in order with the
// facts of their caches (FindStats::foundCaches), the day the placed months
// end and whether the user has a home (the distance rule needs one).
struct Derived;
struct Finds {
    std::vector<FindStats::FoundCache> found;
    QDate today;
    bool home = false;
    // What the checks work out of the finds (each find's cell, day, month,
    // letter and names as numbers; the days with finds), made once by
    // readFinds for the whole batch. Without it (finds put together by
    // hand), each check works it out for itself.
    std::shared_ptr<const Derived> derived;
};
// The user's finds of the library (nothing when they could not be read: told).
std::optional<Finds> readFinds(Library &library, const QDate &today);

struct Result {
    Verdict verdict = Verdict::Unchecked;
    int have = 0, need = 0;
    // What is still empty, by name (the cells "D1.5/T2", days "02-29", months
    // "2004-07", letters, countries listed); empty where any would do (N
    // caches of a type, N owners ...). `missingText` says it in one line.
    QStringList missing;
    QString missingText;
    std::vector<FindStats::Find> evidence;   // the finds that count, in the order of finds
};

// Close: no more than a tenth of what is needed is missing (at least one).
Result check(const Rule &rule, const Finds &finds);

// The library's caches the user has not found (nor owns) that would add to
// the rule's count, the nearest to home first; none when the rule holds or
// is about the days of finds (a calendar, a streak, a day's finds). Nothing
// when the library could not be read (told).
std::optional<std::vector<FindStats::GapCache>> closingCaches(Library &library, const Rule &rule, const Finds &finds,
                                                               const std::optional<GeoShapes::Point> &home);

// ---- the challenge caches

// The attribute a challenge cache carries.
constexpr int kChallengeAttribute = 71;

// A Mystery (Unknown) cache with the challenge attribute or "Challenge" in its name.
bool isChallenge(const QString &type, const QString &name, bool hasChallengeAttribute);

// How much of a listing the proposer reads: a challenge states its rule at the
// top, and a listing an import keeps may be megabytes long.
constexpr int kListingRead = 100000;

struct ChallengeCache {
    // The description: the first kListingRead characters of the short and of
    // the long description, their texts without markup.
    QString code, name, description;
    bool listingCut = false;   // the listing is longer than what was read of it
};
// The library's challenge caches by code (nothing when it could not be read: told).
std::optional<std::vector<ChallengeCache>> challengeCaches(Library &library);

// The rule the listing's words suggest (its name and description: "D/T grid",
// "Jasmer", "366 days", "30 consecutive days", "A to Z" and the numbers beside
// them); nothing when they suggest none. A Jasmer without a number asks for
// every month from 2000 to the year of `today`. Only the description's first
// kListingRead characters are read, so a long listing costs no more.
std::optional<Rule> propose(const QString &name, const QString &description, const QDate &today);

} // namespace Challenges
