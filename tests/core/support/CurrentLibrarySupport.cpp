// The tests of the library the front end shows (Library::current(), opened
// through tvDatabase::openDB and its questions): what they need of the core
// test support. Each core test begins and ends with no library current, and
// the recorder writes down what the current library says.
#include "CoreTest.h"

#include "core/database/tvDatabase.h"

bool openTestLibrary() { return tvDatabase::openDB(tvDatabase::findDbFile(testSettings().name), testSettings()); }

namespace {

const bool added = [] {
    addAroundEachTest(
        [](CoreTest &test) {
            Library::setCurrent(nullptr);
            CoreRecorder *recorder = &test.recorder;
            QObject::connect(CurrentLibrary::instance(), &CurrentLibrary::changed, recorder,
                             [recorder](Library *library) { recorder->watch(library); });
        },
        [](CoreTest &) { Library::setCurrent(nullptr); });
    return true;
}();

} // namespace
