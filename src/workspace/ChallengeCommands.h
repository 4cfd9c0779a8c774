#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "core/challenges/ChallengeStore.h"
#include "core/challenges/Challenges.h"
#include "workspace/Commands.h"

class Library;

// The challenges' commands for both front ends: the challenge caches with
// their rules and verdicts, a rule confirmed, changed or taken away, every
// rule checked (the Challenges window's Check All and `trovella-cli check`)
// and the caches that would close a gap.
namespace ChallengeCommands {

// A challenge cache (or a cache given a rule) as the library has it.
struct Challenge {
    QString code, name;
    std::optional<Challenges::Rule> kept;       // the rule confirmed
    std::optional<Challenges::Rule> proposed;   // the one its listing's words suggest
    Challenges::Verdict verdict = Challenges::Verdict::Unchecked;   // of the last check of the kept rule
    QString missing;                            // what that check found missing
    bool listingCut = false;                    // the proposal read only the listing's first part
};
// The library's challenge caches and every cache given a rule, by code;
// nothing, the reason in `problem`, when they cannot be read.
std::optional<std::vector<Challenge>> challenges(Library &library, QString *problem);

// The cache's rule confirmed or changed (`rule`) or taken away (none): one
// edit of the history. A rule the library would not read back (an empty
// type, no names listed) is refused.
Outcome setRule(Library &library, const QString &code, const std::optional<Challenges::Rule> &rule);

// Every check of one run, in the order of the caches' codes.
struct Checks {
    std::vector<ChallengeStore::Checked> checked;
    int qualify = 0, close = 0, notYet = 0;
};
// Every rule of the library (of the caches of `listName`, when it names a
// list other than All) checked over the user's finds and its verdict kept,
// dated `now`; nothing, the reason in `problem`, when it could not be done.
std::optional<Checks> checkAll(Library &library, const QString &listName, const QDateTime &now, QString *problem);
// The checks a line each (code, name, verdict, what is missing, the finds
// that count) and a count, or one JSON array with everything of each check.
QString printed(const Checks &checks, bool json);
// `checkAll` as the command line gives it; not done, the checks still
// printed, when the library is only read (the verdicts are not kept: notKept).
Outcome check(Library &library, const QString &listName, bool json, const QDateTime &now);
// What is said when the verdicts checked could not be kept (the library is read only).
QString notKept();
// What is said when Check All finds no kept rule to check.
QString noRuleKept();

// The caches not found yet that would close the gap of the rule kept for
// `code`, the nearest to home first; nothing when there is no rule or the
// library cannot be read (told).
std::optional<std::vector<FindStats::GapCache>> closingCaches(Library &library, const QString &code);

} // namespace ChallengeCommands
