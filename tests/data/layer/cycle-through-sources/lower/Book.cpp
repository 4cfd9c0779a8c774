// ...whose source includes the top-level file back: the layer test names the cycle.
#include "core/lower/Book.h"

#include "core/Shelf.h"

int Book::pages() const { return 1; }
