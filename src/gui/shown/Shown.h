#pragma once

#include "workspace/CacheListFill.h"
#include "workspace/Workspace.h"

// The workspace the windows show: the application's one (made on first use).
Workspace &shownWorkspace();
// Its library; nullptr when none is open.
inline Library *shownLibrary() { return shownWorkspace().library(); }
// How the windows show distances and coordinates: as the preferences say now.
CacheListFill::Display shownDisplay();
