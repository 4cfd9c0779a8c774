#pragma once

#include <QString>
#include <vector>

#include "core/exchange/Exchange.h"
#include "workspace/Commands.h"

class Library;

// The exchange of the user's layer with the other machines that meet in a
// folder: File > Exchange Now, the start and the quit of the program, and
// `trovella-cli exchange` all call these.
namespace ExchangeCommands {

// The meeting folder and this machine's name as the user set them in the
// preferences; empty when not set.
struct Place {
    QString folder, machine;
};
Place place();
// Keeps them in the preferences (an empty folder: no exchange); false with the reason.
Outcome keepPlace(const Place &place);
// Each part given, or else the kept one (the command line's options).
Place orKept(const Place &given);
// The options of an exchange in that folder as that machine: the values
// given, never the preferences (an empty name is the host's name, made fit
// to name a file).
Exchange::Options options(const Place &place);
// Whether a meeting folder is kept.
bool hasFolder();
QString hostMachineName();

// Merges the others' files and writes this machine's.
Exchange::Result exchange(Library &library, const Exchange::Options &options);
// At the start: merges the others' files; at the quit: writes this machine's.
Exchange::Result mergeOnly(Library &library, const Exchange::Options &options);
Exchange::Result writeOnly(Library &library, const Exchange::Options &options);
// A merge's result (a job's), then this machine's file written after it when it was done.
Exchange::Result writeAfter(Library &library, const Exchange::Options &options, Exchange::Result merged);
// What came in, what was written, what conflicts wait ("From laptop: 2 finds, 1 note. ...").
QString summary(const Exchange::Result &result);
// What the user is told when this machine's file could not be written as the program quits.
QString quitWord(const Exchange::Result &result);
// As the command line prints it: the summary or a JSON document; not done when a file or the folder failed.
Outcome printed(const Exchange::Result &result, bool json);

std::vector<Exchange::Conflict> conflicts(Library &library);
Outcome printedConflicts(Library &library, bool json);
// Keeps this machine's correction or takes the other's (one Undo step).
Outcome settle(Library &library, const Exchange::Conflict &conflict, bool keepMine);

} // namespace ExchangeCommands
