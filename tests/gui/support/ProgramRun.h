#pragma once

// One run of the program inside a test program. A GUI test program keeps one
// application object for all its tests, and each test starts the program as a
// user does (MainWindowSetup::startProgram, or the windows it opens). The run
// ends here as the program's own end ends it, so the next test meets what a
// new start of the program meets: no window of the run, no open library, an
// event loop that runs, and the pointer resting outside the windows.
namespace ProgramRun {

// Ends the run: the event loop ends as the program's does (what a close of
// the main window or a quit asked of it is done, the application object's
// close runs, deferred deletions happen), the library is closed, and every
// window the run made is destroyed, as the application object's destruction
// destroys them. The application object's own menu bar stays with it. Does
// nothing when no application object exists (it ended the run itself).
void end();

// Ends the run after every test, for tests that have no TestHome (which ends
// it before the home goes). Called once the application object exists.
void endAfterEveryTest();

} // namespace ProgramRun
