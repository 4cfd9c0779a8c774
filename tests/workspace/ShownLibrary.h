#pragma once

#include "workspace/Workspace.h"

// The workspace of the tests of the library a front end shows: empty when
// each test begins and ends, and the recorder writes down what its library says.
Workspace &testWorkspace();
// Opens the library testSettings() names in the database folder in it
// (Workspace::open, with its questions); false after a message.
bool openTestLibrary();
// The library shown (the test has opened one).
inline Library &shown() { return *testWorkspace().library(); }
// Saves nothing, closes the library shown and shows none.
void closeShown();
