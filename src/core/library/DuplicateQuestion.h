#pragma once

#include <QString>
#include <functional>

// The question an import asks when a cache of the file is already in the
// library. The import asks once per run and keeps the answer for the rest of
// the run (ThreadParseGPX::duplicateAnswer); the program supplies who answers.
namespace DuplicateQuestion {

enum Answer { NotAsked = -1, CancelImport = 0, AddWithNewName = 1, SkipDuplicates = 2, ReplaceExisting = 3 };

using Asker = std::function<Answer()>;

// What the question is about: how many of the document's caches the library
// holds already, of how many, and the document's name.
struct Known {
    int inLibrary = 0;
    int inFile = 0;
    QString file;
};

// Installs who answers (the GUI shows its question window); an empty asker
// removes it. Without one, duplicates are skipped.
void setAsker(Asker asker);
// Asks now; the asker's answer, or SkipDuplicates without one. While the
// asker runs, known() says what the question is about.
Answer ask(const Known &known = Known());
const Known &known();
// "12 of the 500 caches in 23456789.gpx are in the library already."
QString knownText(const Known &known);

} // namespace DuplicateQuestion
