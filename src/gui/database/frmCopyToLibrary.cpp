/*
 * A fixed-layout dialog asking where the selected caches are copied. fillLibraries lists the
 * database folder's library names that are not open, sorted case-insensitively. Copy or a
 * double-click turns the selected name into a path with tvDatabase::findDbFile. Other File takes a
 * path from a file dialog. Cancel or Escape clears the path. Each choice hides the dialog rather
 * than closing it, and the caller reads chosenPath afterwards.
 */
#include "gui/database/frmCopyToLibrary.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "core/database/DatabaseFiles.h"
#include "core/database/tvDatabase.h"
#include "gui/platform/Dialogs.h"
#include "gui/shown/ShownForms.h"

frmCopyToLibrary::frmCopyToLibrary(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCopyToLibrary"));
    setWindowTitle(tr("Copy to Library"));
    setFixedSize(300, 250);

    lblPrompt = new QLabel(tr("Copy the selected caches to:"), this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setGeometry(20, 12, 260, 20);

    lstLibraries = new QListWidget(this);
    lstLibraries->setObjectName(QStringLiteral("lstLibraries"));
    lstLibraries->setGeometry(20, 36, 260, 150);
    lstLibraries->setSelectionMode(QAbstractItemView::SingleSelection);

    btnOtherFile = new QPushButton(tr("Other File..."), this);
    btnOtherFile->setObjectName(QStringLiteral("btnOtherFile"));
    btnOtherFile->setGeometry(20, 206, 90, 24);
    // Not auto-default, so Return always goes to Copy.
    btnOtherFile->setAutoDefault(false);

    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(120, 206, 75, 24);
    btnCancel->setAutoDefault(false);

    btnCopy = new QPushButton(tr("Copy"), this);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnCopy->setGeometry(205, 206, 75, 24);
    btnCopy->setDefault(true);

    connect(btnCopy, &QPushButton::clicked, this, &frmCopyToLibrary::btnCopy_Action);
    connect(btnCancel, &QPushButton::clicked, this, &frmCopyToLibrary::btnCancel_Action);
    connect(btnOtherFile, &QPushButton::clicked, this, &frmCopyToLibrary::btnOtherFile_Action);
    connect(lstLibraries, &QListWidget::itemDoubleClicked, this, &frmCopyToLibrary::lstLibraries_DoubleClick);
}

void frmCopyToLibrary::fillLibraries()
{
    // Cleared so a choice from an earlier showing is not read again.
    chosenPath.clear();
    lstLibraries->clear();
    QStringList names = DatabaseFiles::names();
    names.sort(Qt::CaseInsensitive);
    for (const QString &name : names)
        if (!DatabaseFiles::isOpen(name))
            lstLibraries->addItem(name);
    // The first row is preselected so Copy works at once.
    if (lstLibraries->count() > 0)
        lstLibraries->setCurrentRow(0);
    // Copy is disabled when every library is open or none exist.
    btnCopy->setEnabled(lstLibraries->count() > 0);
}

void frmCopyToLibrary::btnCopy_Action()
{
    const QListWidgetItem *item = lstLibraries->currentItem();
    // With no current item the dialog stays open.
    if (!item)
        return;
    chosenPath = tvDatabase::findDbFile(item->text());
    hide();
}

void frmCopyToLibrary::btnCancel_Action()
{
    chosenPath.clear();
    hide();
}

void frmCopyToLibrary::btnOtherFile_Action()
{
    const QString file = Dialogs::getOpenFile(tr("Choose the library to copy the caches to."),
                                              tr("Trovella Libraries (*.rsd);;All Files (*)"), this);
    if (file.isEmpty())
        return;   // the chooser stays open
    chosenPath = file;
    hide();
}

// A double-click acts as Copy on the current row.
void frmCopyToLibrary::lstLibraries_DoubleClick() { btnCopy_Action(); }

// Replaces QDialog::reject: the dialog is hidden with an empty path rather than given a rejected
// result.
void frmCopyToLibrary::reject() { btnCancel_Action(); }
