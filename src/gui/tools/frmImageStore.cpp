/*
 * A top-level window that shows how much the shown library's image store holds and where it is,
 * and can empty it after asking. refresh reads the size from ImageCommands::storeSize and fills
 * both labels; btnEmpty_Action asks for confirmation, calls ImageCommands::emptyStore, shows its
 * messages if it was not done, and refreshes. refresh runs at construction and after each
 * emptying.
 */
#include "gui/tools/frmImageStore.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "gui/platform/Dialogs.h"
#include "gui/shown/ShownForms.h"
#include "workspace/ImageCommands.h"

frmImageStore::frmImageStore(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmImageStore"));
    setWindowTitle(tr("Image Store"));
    lblSize = new QLabel(this);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    lblFolder = new QLabel(this);
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    lblFolder->setWordWrap(true);
    // The folder path can be selected with the mouse and copied.
    lblFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnEmpty = new QPushButton(tr("Empty Store"), this);
    btnEmpty->setObjectName(QStringLiteral("btnEmpty"));
    btnClose = new QPushButton(tr("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(lblSize, 0, 0, 1, 3);
    layout->addWidget(lblFolder, 1, 0, 1, 3);
    layout->setColumnStretch(0, 1);
    layout->addWidget(btnEmpty, 2, 1);
    layout->addWidget(btnClose, 2, 2);
    resize(460, 140);
    connect(btnEmpty, &QPushButton::clicked, this, &frmImageStore::btnEmpty_Action);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    refresh();
}

void frmImageStore::refresh()
{
    Library *library = shownLibrary();
    // With no library, the size label says so, the folder label is emptied and emptying cannot be
    // asked for.
    if (!library) {
        lblSize->setText(tr("No library is open."));
        lblFolder->clear();
        btnEmpty->setEnabled(false);
        return;
    }
    const ImageCommands::StoreSize size = ImageCommands::storeSize(*library);
    lblSize->setText(tr("The pictures kept for this library: %1.").arg(ImageCommands::sizeText(size)));
    lblFolder->setText(tr("Kept in %1, beside the library; the library itself holds none of them.")
                           .arg(QDir::toNativeSeparators(size.folder)));
    // Emptying is offered only when the store holds at least one image.
    btnEmpty->setEnabled(size.images > 0);
}

void frmImageStore::btnEmpty_Action()
{
    Library *library = shownLibrary();
    if (!library)
        return;
    Dialogs::Message ask;
    ask.message = tr("Empty the image store?");
    ask.explanation = tr("Every picture kept for this library is thrown away; they can be fetched again. "
                         "The library's caches, notes and finds stay as they are.");
    ask.actionCaption = tr("Empty Store");
    ask.cancelVisible = true;
    // Cancel is the default answer, and any answer other than Action returns with the store
    // unchanged.
    ask.defaultAnswer = Dialogs::Answer::Cancel;
    if (Dialogs::show(ask, this) != Dialogs::Answer::Action)
        return;
    const Outcome done = ImageCommands::emptyStore(*library);
    // Messages are shown only when the emptying was not done.
    if (!done.done)
        Dialogs::msgBox(done.messages.join(QLatin1Char('\n')), this);
    // Refreshed whether or not the emptying was done, so the size shown is read again from the
    // store.
    refresh();
}
