// Compiled as core code by the layer-guard test: the core's own headers are found.
#include "core/database/tvDatabase.h"
