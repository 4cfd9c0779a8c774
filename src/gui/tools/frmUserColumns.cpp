#include "gui/tools/frmUserColumns.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

#include "core/Library.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/ModalShow.h"
#include "gui/shown/Shown.h"
#include "gui/tools/frmWaypoint.h"
#include "workspace/UserColumnCommands.h"

frmUserColumns::frmUserColumns(const QString &cache, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_cache(cache)
{
    setObjectName(QStringLiteral("frmUserColumns"));
    setWindowTitle(tr("User Columns"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    lblCache = new QLabel(cache, this);
    lblCache->setObjectName(QStringLiteral("lblCache"));
    lblCache->setTextFormat(Qt::PlainText);
    layout->addWidget(lblCache);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    Library *library = shownLibrary();
    std::map<qint64, QString> values;
    if (library)
        for (const UserColumns::Entry &e : UserColumnCommands::valuesOf(*library, cache))
            values[e.column.id] = e.value;
    const auto columns = library ? UserColumnCommands::columns(*library) : std::nullopt;
    for (const UserColumns::Column &c : columns.value_or(std::vector<UserColumns::Column>())) {
        auto *field = new QLineEdit(values[c.id], this);
        field->setObjectName(QStringLiteral("txtValue%1").arg(txtValue.size() + 1));
        field->setReadOnly(c.readOnly);
        field->setToolTip(c.readOnly ? tr("Computed: %1").arg(c.expression) : UserColumns::typeName(c.type));
        auto *name = new QLabel(c.name + QLatin1Char(':'), this);
        name->setTextFormat(Qt::PlainText);
        form->addRow(name, field);
        txtValue.push_back(field);
        m_names.push_back(c.name);
        m_before.push_back(values[c.id]);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOK);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &frmUserColumns::btnOK_Action);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmUserColumns::btnOK_Action()
{
    Library *library = shownLibrary();
    if (!library)
        return reject();
    std::vector<std::pair<QString, QString>> changed;
    for (std::size_t i = 0; i < txtValue.size(); ++i)
        if (!txtValue[i]->isReadOnly() && txtValue[i]->text() != m_before[i])
            changed.emplace_back(m_names[i], txtValue[i]->text());
    if (changed.empty())
        return reject();
    const Outcome outcome = UserColumnCommands::setValues(*library, m_cache, changed);
    if (!outcome.done) {
        Dialogs::msgBox(outcome.messages.join(QLatin1Char('\n')), this);
        return;   // the form keeps what was typed
    }
    accept();
}

bool frmUserColumns::editValues(const QString &cache, QWidget *parent)
{
    if (cache.isEmpty())
        return false;
    frmUserColumns form(cache, parent);
    if (ModalShow::exec(&form) != QDialog::Accepted)
        return false;
    frmWaypoint::showChanged(cache);
    return true;
}
