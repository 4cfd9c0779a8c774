/*
 * Fills and reads the radio buttons and combo boxes of export dialogs: export from the library or
 * one list, connect by USB or serial port, and which receiver protocol to use. Each function works
 * only on the controls it is passed, reading the shown window's lists and the preferences.
 * fillListChoice, fillConnection and chooseProtocol set the starting state; listChosen and
 * libraryChosen answer the radio buttons; chosenList gives the result.
 */
#include "gui/export/ExportChoices.h"

#include <QComboBox>

#include "gui/export/SerialPorts.h"
#include "gui/export/WindowPlacement.h"
#include "gui/mainwindow/LibraryPaneBox.h"
#include "gui/shown/ShownWindow.h"
#include "settings/Preferences.h"

using WindowPlacement::selectRow;

namespace ExportChoices {

void fillListChoice(QRadioButton *rdoLibrary, QRadioButton *rdoList, QComboBox *popCacheLists)
{
    popCacheLists->clear();
    ShownWindow *window = shownWindow();
    // The "All" entry is left out: the library button stands for it, and chosenList returns "All"
    // for that button.
    for (const QString &name : window ? window->paneLists() : QStringList())
        if (name.compare(QLatin1String("All"), Qt::CaseInsensitive) != 0)
            popCacheLists->addItem(name);
    popCacheLists->setCurrentIndex(-1);
    const int paneIndex = window ? window->paneIndex() : -1;
    if (paneIndex > -1) {
        rdoList->setChecked(true);
        popCacheLists->setEnabled(true);
        // The pane index is shifted down by one to match the combo box, which lacks the "All"
        // entry.
        selectRow(popCacheLists, paneIndex - 1);
    } else {
        rdoLibrary->setChecked(true);
        popCacheLists->setEnabled(false);
    }
    // If no name ended up selected, the library button takes over, so a checked list button always
    // has a name.
    libraryWhenNoList(rdoLibrary, rdoList, popCacheLists);
}

void libraryWhenNoList(QRadioButton *rdoLibrary, QRadioButton *rdoList, QComboBox *popCacheLists)
{
    if (rdoList->isChecked() && popCacheLists->currentText().isEmpty())
        rdoLibrary->setChecked(true);
}

void listChosen(QRadioButton *rdoList, QComboBox *popCacheLists)
{
    if (!rdoList->isChecked())
        return;
    popCacheLists->setEnabled(true);
    // Switching to a list with none picked selects the first row.
    if (popCacheLists->currentIndex() == -1)
        selectRow(popCacheLists, 0);
}

void libraryChosen(QRadioButton *rdoLibrary, QComboBox *popCacheLists)
{
    if (rdoLibrary->isChecked())
        popCacheLists->setEnabled(false);
}

QString chosenList(QRadioButton *rdoLibrary, QRadioButton *rdoList, QComboBox *popCacheLists)
{
    if (rdoLibrary->isChecked())
        return QStringLiteral("All");
    if (rdoList->isChecked())
        return popCacheLists->currentText();
    // Empty when neither button is checked.
    return QString();
}

void fillConnection(QRadioButton *rdoUSB, QRadioButton *rdoSerial, QComboBox *popSerialPort)
{
    popSerialPort->clear();
    popSerialPort->addItems(SerialPorts::scan());
    popSerialPort->setCurrentIndex(-1);

    // With both flags set, neither button is checked and the port box keeps its state.
    if (Preferences::settings().prefUSB && Preferences::settings().prefSerial)
        return;
    if (Preferences::settings().prefUSB) {
        rdoUSB->setChecked(true);
        popSerialPort->setEnabled(false);
    } else if (Preferences::settings().prefSerial) {
        rdoSerial->setChecked(true);
        popSerialPort->setEnabled(true);
        // Example: ports "COM1" and "COM3" with a saved "com3" stop at row 1; with no match, row
        // ends one past the last item.
        int row = 0;
        while (row < popSerialPort->count()
               && popSerialPort->itemText(row).toLower() != Preferences::settings().prefUseSerial.toLower())
            ++row;
        selectRow(popSerialPort, row);
    }
}

void chooseProtocol(QRadioButton *rdoGarmin, QRadioButton *rdoGPX, QRadioButton *rdoMagellan)
{
    // A type matching none of the three leaves every button as it was.
    const QString type = Preferences::settings().prefGPSrType;
    if (type.compare(QLatin1String("Garmin"), Qt::CaseInsensitive) == 0)
        rdoGarmin->setChecked(true);
    else if (type.compare(QLatin1String("Magellan"), Qt::CaseInsensitive) == 0)
        rdoMagellan->setChecked(true);
    else if (type.compare(QLatin1String("GPX"), Qt::CaseInsensitive) == 0)
        rdoGPX->setChecked(true);
}

} // namespace ExportChoices
