#pragma once

#include <functional>

// The question an import asks when a cache of the file is already in the
// library. The import asks once per run and keeps the answer for the rest of
// the run (ThreadParseGPX::duplicateAnswer); the program supplies who answers.
namespace DuplicateQuestion {

enum Answer { NotAsked = -1, CancelImport = 0, AddWithNewName = 1, SkipDuplicates = 2, ReplaceExisting = 3 };

using Asker = std::function<Answer()>;

// Installs who answers (the GUI shows its question window); an empty asker
// removes it. Without one, duplicates are skipped.
void setAsker(Asker asker);
// Asks now; the asker's answer, or SkipDuplicates without one.
Answer ask();

} // namespace DuplicateQuestion
