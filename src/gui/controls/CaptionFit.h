#pragma once

class QObject;
class QWidget;

// The windows keep the places and sizes they were drawn with, which came from
// another platform's fonts. With this machine's fonts a caption can be wider
// than its control; as each window is shown, such a caption gets a smaller
// font, down to a readable least size, so it is shown whole.
namespace CaptionFit {

// Makes every caption of the window fit its control (a pop-up menu again
// whenever its choice changes).
void fitWindow(QWidget *window);
// Whether the control's caption (label, button, check box, radio button, the
// entry a pop-up menu shows) is shown whole at its present size and font.
bool fits(const QWidget *control);
// Fits every window when it is shown, for the whole program.
void install(QObject *application);

} // namespace CaptionFit
