// quillet's command line: options, usage and version texts, default output name.
#pragma once

#include <string>

// 1 when the program may go on, 0 when the usage text is due.
int ParseCommandLine(int argc, char** argv);
std::string GetDefaultOutputFile(const std::string& input);
int PrintUsage(const char* program);
int PrintVersion();
