#include "gui/smartlists/AttributeChooser.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/database/Attributes.h"
#include "gui/controls/AttributeIcons.h"
#include "gui/platform/ModalShow.h"

namespace {

constexpr int kIdRole = Qt::UserRole;
constexpr int kWithRole = Qt::UserRole + 1;

} // namespace

AttributeChooser::AttributeChooser(const std::vector<SmartRules::AttributeChoice> &chosen, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AttributeChooser"));
    setWindowTitle(tr("Attributes"));
    setModal(true);
    resize(360, 480);

    lstAttributes = new QListWidget(this);
    lstAttributes->setObjectName(QStringLiteral("lstAttributes"));
    lstAttributes->setIconSize(QSize(24, 24));
    for (const int id : Attributes::ids())
        for (const bool with : {true, false}) {
            auto *item = new QListWidgetItem(AttributeIcons::icon(id, with), Attributes::label(id, with), lstAttributes);
            item->setData(kIdRole, id);
            item->setData(kWithRole, with);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            const bool ticked = std::find(chosen.begin(), chosen.end(), SmartRules::AttributeChoice{id, with}) != chosen.end();
            item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        }
    // A click anywhere on a row (its box included) ticks it or unticks it.
    connect(lstAttributes, &QListWidget::itemClicked, this, [](QListWidgetItem *item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });

    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lstAttributes);
    layout->addLayout(buttons);
}

std::vector<SmartRules::AttributeChoice> AttributeChooser::chosen() const
{
    std::vector<SmartRules::AttributeChoice> out;
    for (int i = 0; i < lstAttributes->count(); ++i) {
        const QListWidgetItem *item = lstAttributes->item(i);
        if (item->checkState() == Qt::Checked)
            out.push_back({item->data(kIdRole).toInt(), item->data(kWithRole).toBool()});
    }
    return out;
}

std::optional<std::vector<SmartRules::AttributeChoice>>
AttributeChooser::choose(const std::vector<SmartRules::AttributeChoice> &chosen, QWidget *parent)
{
    AttributeChooser chooser(chosen, parent);
    if (ModalShow::exec(&chooser) != QDialog::Accepted)
        return std::nullopt;
    return chooser.chosen();
}
