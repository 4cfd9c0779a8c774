/*
 * Asks the user for a smart list's name in a small modal dialog and, for an area drawn on the map,
 * makes that list and brings it into view. The constructor fills the name field with the proposal.
 * OK goes through btnOK_Action, which asks SmartListManager::listNameRefusal whether the name is
 * acceptable and keeps the dialog open while it is refused. ask() runs the dialog through
 * ModalShow and returns the trimmed name, or nothing when the dialog was not accepted.
 * makeDrawnAreaList chains these steps: it checks the area text, asks for a name, makes the list
 * through Commands and selects it in the shown window.
 */
#include "gui/smartlists/SmartListNameDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/platform/Dialogs.h"
#include "gui/platform/ModalShow.h"
#include "gui/shown/ShownForms.h"
#include "workspace/Commands.h"
#include "gui/shown/ShownWindow.h"

SmartListNameDialog::SmartListNameDialog(const QString &proposal, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SmartListNameDialog"));
    setWindowTitle(tr("New Smart Cachelist"));
    setModal(true);

    lblName = new QLabel(tr("Name:"), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    txtName = new QLineEdit(proposal, this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setMinimumWidth(260);
    // The proposal starts selected, so the first key typed replaces it rather than adding to it.
    txtName->selectAll();
    txtName->setFocus();
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Return typed while Cancel has the focus still goes to OK, the only default button.
    btnCancel->setAutoDefault(false);
    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    // OK does not accept directly; btnOK_Action decides whether the dialog may close.
    connect(btnOK, &QPushButton::clicked, this, &SmartListNameDialog::btnOK_Action);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *field = new QHBoxLayout;
    field->addWidget(lblName);
    field->addWidget(txtName, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(field);
    layout->addLayout(buttons);
}

void SmartListNameDialog::btnOK_Action()
{
    const QString refusal = SmartListManager::listNameRefusal(txtName->text());
    // An empty refusal means the name is acceptable; any other text is shown as it is, and the
    // name is selected again for retyping.
    if (!refusal.isEmpty()) {
        Dialogs::msgBox(refusal, this);
        txtName->setFocus();
        txtName->selectAll();
        return;
    }
    accept();
}

std::optional<QString> SmartListNameDialog::ask(const QString &proposal, QWidget *parent)
{
    SmartListNameDialog dialog(proposal, parent);
    if (ModalShow::exec(&dialog) != QDialog::Accepted)
        return std::nullopt;
    // The result is trimmed after the check, so the name that is kept carries no surrounding
    // blanks.
    return dialog.txtName->text().trimmed();
}

namespace SmartListNaming {

QString makeDrawnAreaList(const QString &areaText, QWidget *parent)
{
    // Area text whose corners cannot be read ends the call at once, before any dialog is shown.
    if (!DrawnArea::readCorners(areaText))
        return QString();
    const std::optional<QString> name = SmartListNameDialog::ask(SmartListManager::freeSmartListName(), parent);
    if (!name)
        return QString();
    QString made;
    // made stays empty when no library is shown or when the command fills in no name; the window
    // is then left as it was.
    if (Library *library = shownLibrary())
        Commands::makeAreaList(*library, areaText, *name, &made);
    if (ShownWindow *main = shownWindow(); main && !made.isEmpty()) {
        main->showLists();
        main->selectList(made);
    }
    return made;
}

} // namespace SmartListNaming
