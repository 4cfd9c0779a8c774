#pragma once

class QDialog;

// Shows the program's own windows modally.
namespace ModalShow {

// Runs the window's modal loop and returns its result. A window that is
// destroyed when it closes (WA_DeleteOnClose, as WindowAccessor makes them) is
// destroyed only when it was really closed (its close box, close()), and then
// only once control is back in the event loop, so the caller can still read
// what the user chose. A window its buttons only hid stays for its next use.
int exec(QDialog *dialog);

// The name of the property that marks a window while its modal loop runs.
inline constexpr const char *RunningProperty = "trovellaModalLoop";

} // namespace ModalShow
