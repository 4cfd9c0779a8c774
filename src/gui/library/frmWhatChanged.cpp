/*
 * Shows one refresh run in a non-modal dialog. showRun stores the run and fills a two-level tree:
 * each top item is a group and each child is a cache carrying its code under kCodeRole.
 * chosenCodes turns the tree's selection into codes, and both action buttons work from that
 * result. One selects those caches in the shown window's list; the other makes a library list of
 * them. Each reports what it did in the bottom label.
 */
#include "gui/library/frmWhatChanged.h"

#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>

#include "core/Library.h"
#include "gui/platform/WindowAccessor.h"
#include "gui/shown/Shown.h"
#include "gui/shown/ShownWindow.h"
#include "workspace/Commands.h"
#include "workspace/ShownList.h"

namespace {
// Role that holds a child line's cache code; group items hold none, so they give no code of their
// own.
constexpr int kCodeRole = Qt::UserRole + 1;
}

frmWhatChanged::frmWhatChanged(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWhatChanged"));
    setWindowTitle(tr("What Changed"));
    setModal(false);
    resize(560, 420);

    lblSource = new QLabel(this);
    lblSource->setObjectName(QStringLiteral("lblSource"));
    lblSource->setGeometry(12, 10, 536, 20);
    tvChanges = new QTreeWidget(this);
    tvChanges->setObjectName(QStringLiteral("tvChanges"));
    tvChanges->setGeometry(12, 36, 536, 308);
    tvChanges->setColumnCount(2);
    tvChanges->setHeaderLabels({tr("Cache"), tr("Change")});
    tvChanges->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvChanges->header()->resizeSection(0, 240);
    lblSaid = new QLabel(this);
    lblSaid->setObjectName(QStringLiteral("lblSaid"));
    lblSaid->setGeometry(12, 352, 536, 20);
    btnSelect = new QPushButton(tr("Select in List"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setGeometry(12, 382, 130, 26);
    btnMakeList = new QPushButton(tr("Make List"), this);
    btnMakeList->setObjectName(QStringLiteral("btnMakeList"));
    btnMakeList->setGeometry(150, 382, 110, 26);
    btnClose = new QPushButton(tr("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(458, 382, 90, 26);
    btnClose->setDefault(true);

    connect(btnSelect, &QPushButton::clicked, this, &frmWhatChanged::btnSelect_Action);
    connect(btnMakeList, &QPushButton::clicked, this, &frmWhatChanged::btnMakeList_Action);
    connect(btnClose, &QPushButton::clicked, this, &frmWhatChanged::btnClose_Action);
}

frmWhatChanged *frmWhatChanged::instance() { return WindowAccessor::instance<frmWhatChanged>(); }

void frmWhatChanged::showRun(const WhatChangedCommands::Changes &changes)
{
    // The run is kept so chosenCodes can fall back to all of its codes when nothing is selected.
    m_run = changes;
    // Counted from the run's codes, not from the tree lines; a count of 1 gives "1 cache" and 8
    // gives "8 caches".
    const int caches = int(changes.codes.size());
    lblSource->setText(tr("What changed in %1 (%2): %3 %4")
                           .arg(changes.source, changes.at)
                           .arg(caches)
                           .arg(caches == 1 ? tr("cache") : tr("caches")));
    // The message and lines of the previous run are removed, so the dialog shows only this run.
    lblSaid->clear();
    tvChanges->clear();
    for (const WhatChangedCommands::Group &g : changes.groups) {
        auto *group = new QTreeWidgetItem({QStringLiteral("%1 (%2)").arg(g.heading).arg(g.changes.size())});
        for (const ChangeRecord::Change &c : g.changes) {
            auto *line = new QTreeWidgetItem(group, {c.code + QLatin1Char(' ') + c.name, c.text()});
            line->setData(0, kCodeRole, c.code);
        }
        tvChanges->addTopLevelItem(group);
        // Expansion takes effect only once the item is in the tree, so it comes after
        // addTopLevelItem.
        group->setExpanded(true);
    }
}

QStringList frmWhatChanged::chosenCodes() const
{
    const QList<QTreeWidgetItem *> chosen = tvChanges->selectedItems();
    if (chosen.isEmpty())
        return m_run.codes;
    // The selected items go into a set for lookups, while the tree itself is walked in display
    // order. The codes therefore come out in the window's order, not the order of the clicks.
    QSet<const QTreeWidgetItem *> picked(chosen.begin(), chosen.end());
    QStringList codes;
    QSet<QString> seen;
    const auto take = [&](const QTreeWidgetItem *line) {
        const QString code = line->data(0, kCodeRole).toString();
        // A code already taken under an earlier group is skipped, and so is a line that carries no
        // code.
        if (!code.isEmpty() && !seen.contains(code)) {
            seen.insert(code);
            codes << code;
        }
    };
    for (int g = 0; g < tvChanges->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = tvChanges->topLevelItem(g);
        // A selected group takes all its lines; otherwise only its selected lines count. For
        // example, selecting group A and one line of group B gives all of A's codes, then that one
        // line's code.
        for (int i = 0; i < group->childCount(); ++i)
            if (picked.contains(group) || picked.contains(group->child(i)))
                take(group->child(i));
    }
    return codes;
}

void frmWhatChanged::btnSelect_Action()
{
    ShownWindow *window = shownWindow();
    if (!window)
        return;
    const QStringList codes = chosenCodes();
    // selectAll returns how many of the codes it managed to select; a smaller count means some
    // caches are not in the list shown.
    const int selected = window->list().selectAll(codes);
    lblSaid->setText(selected == codes.size()
                         ? tr("%1 selected in the list.").arg(selected)
                         : tr("%1 of %2 selected: the others are not in the list shown.")
                               .arg(selected)
                               .arg(codes.size()));
}

void frmWhatChanged::btnMakeList_Action()
{
    Library *library = shownLibrary();
    const QStringList codes = chosenCodes();
    // With no library or no codes nothing is made, and the label keeps its last message.
    if (!library || codes.isEmpty())
        return;
    // "What Changed 2026-12-14", numbered when taken.
    const QString name =
        Commands::freeListName(*library, QStringLiteral("What Changed ") + QDate::currentDate().toString(Qt::ISODate));
    // When making the list fails, the label is left as it was.
    if (!Commands::makeList(*library, name, codes).done)
        return;
    lblSaid->setText(tr("The list \"%1\" holds the %2 %3.")
                         .arg(name)
                         .arg(codes.size())
                         .arg(codes.size() == 1 ? tr("cache") : tr("caches")));
}

void frmWhatChanged::btnClose_Action() { close(); }
