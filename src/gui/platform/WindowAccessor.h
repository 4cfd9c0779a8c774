#pragma once

#include <QPointer>
#include <QWidget>

// Every window exists at most once: instance<W>() returns the live window or
// makes a new one, which is destroyed when it closes.
namespace WindowAccessor {

// Set on a window that was closed and waits for its deferred destruction: it
// no longer counts as the live window.
inline constexpr const char *ClosedProperty = "trovellaClosed";

template <typename W>
bool isClosed(const W *w)
{
    return w->property(ClosedProperty).toBool();
}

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
    if (!w || isClosed(w.data())) {
        w = new W();
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    return w.data();
}

template <typename W>
bool exists()
{
    return !slot<W>().isNull() && !isClosed(slot<W>().data());
}

template <typename W>
W *existing()
{
    W *w = slot<W>().data();
    return w && !isClosed(w) ? w : nullptr;
}

} // namespace WindowAccessor
