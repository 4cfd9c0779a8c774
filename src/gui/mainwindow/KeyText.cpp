/*
 * Turns key presses into the one-character texts that list-box handlers compare, and reads a
 * character code back out of such a text.
 */
#include "gui/mainwindow/KeyText.h"

#include <QKeyEvent>

namespace KeyText {

QString of(const QKeyEvent *event)
{
    // Navigation and editing keys get fixed control characters. Every other key falls back to the
    // event's typed text, which may be empty.
    switch (event->key()) {
    case Qt::Key_Left: return QString(QChar(28));
    case Qt::Key_Right: return QString(QChar(29));
    case Qt::Key_Up: return QString(QChar(30));
    case Qt::Key_Down: return QString(QChar(31));
    case Qt::Key_Return: return QString(QChar(13));
    // Keypad Enter is kept apart from Return: 3 against 13.
    case Qt::Key_Enter: return QString(QChar(3));
    case Qt::Key_Backspace: return QString(QChar(8));
    case Qt::Key_Delete: return QString(QChar(127));
    case Qt::Key_Tab:
    // Backtab reports the same 9 as Tab.
    case Qt::Key_Backtab: return QString(QChar(9));
    case Qt::Key_Escape: return QString(QChar(27));
    case Qt::Key_Home: return QString(QChar(1));
    case Qt::Key_End: return QString(QChar(4));
    case Qt::Key_PageUp: return QString(QChar(11));
    case Qt::Key_PageDown: return QString(QChar(12));
    default: return event->text();
    }
}

int code(const QString &key)
{
    // Only the first UTF-16 unit counts, so "ab" gives 97. An empty text gives 0, which matches no
    // case in the key handlers.
    return key.isEmpty() ? 0 : key.at(0).unicode();
}

} // namespace KeyText
