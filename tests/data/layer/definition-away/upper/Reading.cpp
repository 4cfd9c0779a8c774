// Defines what the lower folder's header declares: the layer test names both.
#include "../lower/Shelf.h"

namespace Labels {
int width() { return 1; }
}

int Shelf::count() const { return 2; }
