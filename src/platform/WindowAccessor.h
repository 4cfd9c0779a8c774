#pragma once

#include <QPointer>
#include <QWidget>

// Every window exists at most once: instance<W>() returns the live window or
// makes a new one, which is destroyed when it closes.
namespace WindowAccessor {

template <typename W>
QPointer<W> &slot()
{
    static QPointer<W> window;
    return window;
}

template <typename W>
W *instance()
{
    QPointer<W> &w = slot<W>();
    if (!w) {
        w = new W();
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    return w.data();
}

template <typename W>
bool exists()
{
    return !slot<W>().isNull();
}

template <typename W>
W *existing()
{
    return slot<W>().data();
}

} // namespace WindowAccessor
