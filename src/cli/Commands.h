#pragma once

#include "cli/CommandLine.h"

class PrintingSink;

// The commands of trovella-cli, each on the library the options name.
namespace CliCommands {

enum ExitStatus { Done = 0, Failed = 1, BadArguments = 2 };

// Runs the command; the exit status.
int run(const CommandLine::Options &options, PrintingSink &sink);

} // namespace CliCommands
