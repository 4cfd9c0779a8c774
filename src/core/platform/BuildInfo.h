#pragma once

// Version facts of this build, filled in by CMake from the project() line.
namespace BuildInfo {
extern const char *const longVersion;   // "1.0.0"
extern const int majorVersion;
extern const int minorVersion;
extern const int bugVersion;
extern const int buildNumber;
}
