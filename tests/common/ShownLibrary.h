#pragma once

#include "gui/shown/Shown.h"

// The library the test has open (the one the program shows).
inline Library &lib() { return *shownLibrary(); }
