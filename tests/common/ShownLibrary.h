#pragma once

#include "core/Library.h"

// The library the test has open (the one the program shows).
inline Library &lib() { return *Library::current(); }
