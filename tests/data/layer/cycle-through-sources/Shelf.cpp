// The top-level file's source includes a folder...
#include "core/Shelf.h"

#include "core/lower/Book.h"

int Shelf::count() const { return Book().pages(); }
