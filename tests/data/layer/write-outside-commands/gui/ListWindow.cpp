#include "core/edits/EditHistory.h"
#include "core/library/LibraryManager.h"

// A window that puts caches into a list itself instead of through a command.
void ListWindow::btnAdd_Action()
{
    EditHistory::Group step(*EditHistory::of(library), "Add");
    LibraryManager::addToList(*library, chosenCodes(), listName);   // LibraryManager::removeCaches( in a comment is none
}
