// quillet's command line: options, usage and version texts, default output name.
#pragma once

#include <string>

// 1 when the program may go on (also for --help and -v/--version), 0 when
// the usage text is due.
int ParseCommandLine(int argc, char** argv);
std::string GetDefaultOutputFile(const std::string& input);
int PrintUsage(const char* program);
// The usage text and what each option does; returns 0.
int PrintHelp(const char* program);
int PrintVersion();
