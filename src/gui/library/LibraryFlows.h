#pragma once

class QWidget;

// The File menu's roads on the library shown that ask before they act: a
// backup of it, and the finds of a person the user caches with.
namespace LibraryFlows {

// File > Back Up Library...: where to (a save dialog offering "<library>
// backup <day>.rsd"), then the copy, then what was done or why not.
void backUp(QWidget *parent);

// File > Import Finds Of...: whose finds (a name, typed or one kept), then
// their My Finds file (GPX or zip), then what was kept or why not.
void importFindsOf(QWidget *parent);

} // namespace LibraryFlows
