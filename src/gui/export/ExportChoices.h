#pragma once

#include <QRadioButton>
#include <QString>

class QComboBox;

// The choices the export and GPS windows share: which caches (the entire
// library or one cache list), and the receiver's connection and protocol as
// the receiver settings have them.
namespace ExportChoices {

// Calls the window's handler whenever the button becomes the chosen one.
template <typename W>
void onChosen(W *window, QRadioButton *button, void (W::*handler)())
{
    QObject::connect(button, &QRadioButton::toggled, window, [window, handler](bool on) {
        if (on)
            (window->*handler)();
    });
}

// ---- which caches

// Fills the list pop-up with the lists of the main window's library pane (all
// but "All") and chooses the list the pane has selected; the entire library
// when the pane selects no list, or none the pop-up holds.
void fillListChoice(QRadioButton *rdoLibrary, QRadioButton *rdoList, QComboBox *popCacheLists);
// The entire library when "Cache List:" is chosen without a list.
void libraryWhenNoList(QRadioButton *rdoLibrary, QRadioButton *rdoList, QComboBox *popCacheLists);
// "Cache List:" chosen: the pop-up is enabled, its first list taken when none is.
void listChosen(QRadioButton *rdoList, QComboBox *popCacheLists);
// "Entire Library" chosen: the pop-up is disabled.
void libraryChosen(QRadioButton *rdoLibrary, QComboBox *popCacheLists);
// What to export: "All" for the entire library, the list's name for a list.
QString chosenList(QRadioButton *rdoLibrary, QRadioButton *rdoList, QComboBox *popCacheLists);

// ---- the receiver

// Fills the serial port pop-up with the ports there are and chooses USB or the
// saved serial port (neither when both or none are saved).
void fillConnection(QRadioButton *rdoUSB, QRadioButton *rdoSerial, QComboBox *popSerialPort);
// Chooses the saved protocol (none when it is none of the three).
void chooseProtocol(QRadioButton *rdoGarmin, QRadioButton *rdoGPX, QRadioButton *rdoMagellan);

} // namespace ExportChoices
