#include "ShownLibrary.h"

#include "CoreTest.h"
#include "core/database/tvDatabase.h"

Workspace &testWorkspace()
{
    static Workspace *workspace = new Workspace;
    return *workspace;
}

bool openTestLibrary() { return testWorkspace().open(tvDatabase::findDbFile(testSettings().name), testSettings()); }

namespace {

const bool added = [] {
    addAroundEachTest(
        [](CoreTest &test) {
            testWorkspace().show(nullptr);
            CoreRecorder *recorder = &test.recorder;
            QObject::connect(&testWorkspace(), &Workspace::changed, recorder,
                             [recorder](Library *library) { recorder->watch(library); });
        },
        [](CoreTest &) { testWorkspace().show(nullptr); });
    return true;
}();

} // namespace

void closeShown()
{
    if (Library *library = testWorkspace().library())
        tvDatabase::closeDB(*library);
    testWorkspace().show(nullptr);
}
