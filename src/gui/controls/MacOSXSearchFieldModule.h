#pragma once

class QWidget;

namespace MacOSXSearchFieldModule {

// The widget that holds a window's content: the central widget of a
// QMainWindow, otherwise the window itself; nullptr for no window or a main
// window without a central widget.
QWidget *GetContentViewForWindow(QWidget *window);

} // namespace MacOSXSearchFieldModule
