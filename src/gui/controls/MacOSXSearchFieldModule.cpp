/*
 * Maps a window to the widget that holds its content, so children go into a QMainWindow's central
 * widget.
 */
#include "gui/controls/MacOSXSearchFieldModule.h"

#include <QMainWindow>

namespace MacOSXSearchFieldModule {

QWidget *GetContentViewForWindow(QWidget *window)
{
    if (!window)
        return nullptr;
    if (auto *main = qobject_cast<QMainWindow *>(window))
        return main->centralWidget();
    return window;
}

} // namespace MacOSXSearchFieldModule
