#pragma once

#include <QString>

class QKeyEvent;

// The key of a key press as a classic list box reports it: the typed text,
// with the arrows as character 28 to 31 (left, right, up, down), Return as 13,
// Enter as 3, Backspace as 8, forward Delete as 127, Tab as 9, Escape as 27.
namespace KeyText {

QString of(const QKeyEvent *event);
// The character code of the first character of a key text, 0 for none.
int code(const QString &key);

} // namespace KeyText
