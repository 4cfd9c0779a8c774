#pragma once

#include "workspace/Workspace.h"

// The workspace the windows show: the application's one (made on first use).
Workspace &shownWorkspace();
// Its library; nullptr when none is open.
inline Library *shownLibrary() { return shownWorkspace().library(); }
