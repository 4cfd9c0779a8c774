#include "workspace/Commands.h"

// A verb that goes through the command: not named.
Outcome found(Library &library, const QString &code) { return Commands::markFound(library, code); }
