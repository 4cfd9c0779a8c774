/*
 * Defines, in the lower folder itself, the Shelf::count that the lower header declares.
 */
#include "Shelf.h"

int Shelf::count() const { return 0; }
