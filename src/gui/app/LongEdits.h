#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Library;
struct Outcome;

// The edits that may touch thousands of caches, run as cooperative jobs under
// the progress sheet over the main window when they are large (the window
// repaints, the bar moves, Cancel rolls the edit back), and at once when small.
namespace LongEdits {

inline const QString HistoryOwner = QStringLiteral("editHistory");
inline const QString CopyOwner = QStringLiteral("copyToLibrary");

// The next undo (or redo) of the library's history. A cancel leaves the
// library and the history as they were.
void undoOrRedo(Library &library, bool undo);

// The caches `codes` of `source` copied into `target`, which is closed once
// the copy has ended; `ended` hears what it did (not after a cancel, which
// leaves the target as it was).
void copyToLibrary(Library &source, std::unique_ptr<Library> target, const QStringList &codes,
                   std::function<void(const Outcome &)> ended);

// Whether one of them runs under the sheet now.
bool running();

} // namespace LongEdits
