/*
 * Holds two File menu flows on the library that is shown. Each returns quietly when no library is
 * shown or the user cancels a dialog. Otherwise it passes the user's choices to BackupCommands or
 * GroupCommands and reports the returned Outcome in one message box.
 */
#include "gui/library/LibraryFlows.h"

#include <QCoreApplication>
#include <QDir>
#include <QInputDialog>
#include <QStandardPaths>

#include "core/Library.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/ModalShow.h"
#include "gui/shown/Shown.h"
#include "workspace/BackupCommands.h"
#include "workspace/GroupCommands.h"

namespace LibraryFlows {

namespace {

void tellOutcome(const Outcome &o, QWidget *parent)
{
    // A done outcome shows only its summary; a failed one shows its messages, one per line.
    Dialogs::msgBox(o.done ? o.summary : o.messages.join(QLatin1Char('\n')), 0, QString(), parent);
}

} // namespace

void backUp(QWidget *parent)
{
    Library *library = shownLibrary();
    if (!library)
        return;
    // When the platform gives no Documents folder, the offered file goes in the home folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString offered = QDir(folder.isEmpty() ? QDir::homePath() : folder)
                                .filePath(BackupCommands::offeredName(*library, library->now().date()));
    const QString file = Dialogs::getSaveFile(QCoreApplication::translate("LibraryFlows", "Back up the library to:"), offered, parent, QCoreApplication::translate("LibraryFlows", "Back Up Library"));
    // An empty path means the save dialog was cancelled, so nothing is copied and nothing is told.
    if (file.isEmpty())
        return;
    tellOutcome(BackupCommands::backUp(*library, file), parent);
}

void importFindsOf(QWidget *parent)
{
    Library *library = shownLibrary();
    if (!library)
        return;
    QInputDialog ask(parent);
    ask.setObjectName(QStringLiteral("dlgFindsOf"));
    ask.setWindowTitle(QCoreApplication::translate("LibraryFlows", "Import Finds Of"));
    ask.setLabelText(QCoreApplication::translate("LibraryFlows", "Whose My Finds file is it? (a name of up to 60 characters, no comma)"));
    // The people the library already knows are offered, and the box is editable so a new name can
    // be typed.
    ask.setComboBoxItems(GroupCommands::people(*library));
    ask.setComboBoxEditable(true);
    ask.setTextValue(QString());
    // A rejected dialog, or a name that is empty after trimming, ends the flow before any file is
    // asked for.
    if (ModalShow::exec(&ask) != QDialog::Accepted || ask.textValue().trimmed().isEmpty())
        return;
    const QString person = ask.textValue().trimmed();
    const QString file = Dialogs::getOpenFile(QCoreApplication::translate("LibraryFlows", "The My Finds file of %1:").arg(person),
                                              QCoreApplication::translate("LibraryFlows", "My Finds (*.gpx *.zip);;All files (*)"), parent,
                                              QCoreApplication::translate("LibraryFlows", "Import Finds Of %1").arg(person));
    if (file.isEmpty())
        return;
    // The single chosen file is passed as a one-element list.
    tellOutcome(GroupCommands::importFindsOf(*library, person, {file}), parent);
}

} // namespace LibraryFlows
