// Compiled as core code by the layer-guard test, which expects the build to stop here.
#include "gui/mainwindow/MainWindow.h"
