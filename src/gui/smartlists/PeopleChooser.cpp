#include "gui/smartlists/PeopleChooser.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "gui/platform/ModalShow.h"

PeopleChooser::PeopleChooser(const QStringList &people, const QStringList &chosen, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PeopleChooser"));
    setWindowTitle(tr("Found by"));
    setModal(true);
    resize(300, 320);
    lstPeople = new QListWidget(this);
    lstPeople->setObjectName(QStringLiteral("lstPeople"));
    for (const QString &person : people) {
        auto *item = new QListWidgetItem(person, lstPeople);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(chosen.contains(person) ? Qt::Checked : Qt::Unchecked);
    }
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    auto *hint = new QLabel(people.isEmpty() ? tr("The library keeps nobody's finds yet: File > Import Finds Of... keeps them.")
                                             : tr("The people whose finds the library keeps:"),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addWidget(lstPeople);
    layout->addWidget(buttons);
}

QStringList PeopleChooser::chosen() const
{
    QStringList out;
    for (int i = 0; i < lstPeople->count(); ++i)
        if (lstPeople->item(i)->checkState() == Qt::Checked)
            out << lstPeople->item(i)->text();
    return out;
}

std::optional<QStringList> PeopleChooser::choose(const QStringList &people, const QStringList &chosen, QWidget *parent)
{
    PeopleChooser chooser(people, chosen, parent);
    if (ModalShow::exec(&chooser) != QDialog::Accepted)
        return std::nullopt;
    return chooser.chosen();
}
