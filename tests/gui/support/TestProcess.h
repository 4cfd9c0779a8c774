#pragma once

#include <QString>

// The environment every test program runs in, set before any Qt object exists.
namespace TestProcess {

// Points HOME and the XDG folders into `home`, gives the program its own
// temporary folder there (so programs run side by side never share files),
// and chooses the offscreen platform unless one is set, and a web engine that
// runs without its sandbox.
void useTemporaryHome(const QString &home);

} // namespace TestProcess
