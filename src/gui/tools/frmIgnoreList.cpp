/*
 * A top-level window that lists the shown library's ignore entries in a three-column table and
 * adds or removes codes through IgnoreCommands. Each button handler runs its command, shows any
 * messages from its Outcome, then calls refresh, which rebuilds m_entries and every table row from
 * the library and selects again the rows whose codes were selected. refresh also runs whenever the
 * library's EditHistory reports a change, so Undo and Redo show here. The window deletes itself
 * when it is closed.
 */
#include "gui/tools/frmIgnoreList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Library.h"
#include "core/edits/EditHistory.h"
#include "gui/platform/Dialogs.h"
#include "gui/shown/Shown.h"
#include "gui/shown/ShownWindow.h"
#include "workspace/IgnoreCommands.h"
#include "workspace/ShownList.h"

namespace {

// Sets a widget's objectName and returns it, so each control is made, named and stored in one
// line.
template <class T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// What a command said went wrong, shown; true when it was done.
bool shown(const Outcome &o, QWidget *parent)
{
    // Messages are shown even when the command reports it was done; several are joined one per
    // line.
    if (!o.messages.isEmpty())
        Dialogs::msgBox(o.messages.join(QLatin1Char('\n')), parent);
    return o.done;
}

} // namespace

frmIgnoreList::frmIgnoreList(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmIgnoreList"));
    // Close or the window's close button destroys the window, and Qt drops its connection to the
    // edit history with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Ignore List"));
    resize(560, 420);
    tblIgnored = named(new QTableWidget(0, 3, this), "tblIgnored");
    tblIgnored->setHorizontalHeaderLabels({tr("GC Code"), tr("Name"), tr("Added")});
    tblIgnored->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblIgnored->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblIgnored->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tblIgnored->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    tblIgnored->verticalHeader()->hide();
    lblCount = named(new QLabel(this), "lblCount");
    txtCodes = named(new QLineEdit(this), "txtCodes");
    txtCodes->setPlaceholderText(tr("GC codes, separated by commas"));
    btnAdd = named(new QPushButton(tr("Add"), this), "btnAdd");
    btnAddSelected = named(new QPushButton(tr("Add Selected Caches"), this), "btnAddSelected");
    btnRemove = named(new QPushButton(tr("Remove"), this), "btnRemove");
    btnClose = named(new QPushButton(tr("Close"), this), "btnClose");

    auto *adding = new QHBoxLayout;
    adding->addWidget(txtCodes, 1);
    adding->addWidget(btnAdd);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAddSelected);
    buttons->addWidget(btnRemove);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("No import adds or refreshes the caches listed here."), this));
    layout->addWidget(tblIgnored, 1);
    layout->addWidget(lblCount);
    layout->addLayout(adding);
    layout->addLayout(buttons);

    connect(btnAdd, &QPushButton::clicked, this, &frmIgnoreList::btnAdd_Action);
    connect(txtCodes, &QLineEdit::returnPressed, this, &frmIgnoreList::btnAdd_Action);
    connect(btnAddSelected, &QPushButton::clicked, this, &frmIgnoreList::btnAddSelected_Action);
    connect(btnRemove, &QPushButton::clicked, this, &frmIgnoreList::btnRemove_Action);
    connect(btnClose, &QPushButton::clicked, this, &frmIgnoreList::btnClose_Action);
    // The edit history followed is that of the library shown when the window is made; with no
    // library shown then, no history is followed.
    followHistory();
    refresh();
}

void frmIgnoreList::followHistory()
{
    // Undo and Redo change the list too.
    if (Library *library = shownLibrary())
        connect(EditHistory::of(library), &EditHistory::changed, this, &frmIgnoreList::refresh);
}

void frmIgnoreList::refresh()
{
    // Cleared first, so a missing library or a failed listing leaves an empty table; the error
    // text is not shown.
    m_entries.clear();
    if (Library *library = shownLibrary()) {
        QString error;
        if (const auto listed = IgnoreCommands::listed(*library, &error))
            m_entries = *listed;
    }
    // Selection is remembered by code before the rows are rebuilt, because rows shift when entries
    // come and go: a selected code moving from row 2 to row 1 is selected on row 1.
    QSet<QString> selected;
    for (const QModelIndex &i : tblIgnored->selectionModel()->selectedRows())
        selected.insert(tblIgnored->item(i.row(), 0)->text());
    // setRowCount adds or drops rows to match the entries; each cell then gets a new item, and
    // QTableWidget deletes the item it replaces.
    tblIgnored->setRowCount(int(m_entries.size()));
    for (int r = 0; r < int(m_entries.size()); ++r) {
        const IgnoreList::Entry &e = m_entries[size_t(r)];
        const QString cells[] = {e.code, e.name, e.added};
        for (int c = 0; c < 3; ++c)
            tblIgnored->setItem(r, c, new QTableWidgetItem(cells[c]));
        if (selected.contains(e.code))
            tblIgnored->selectRow(r);
    }
    // %n picks the translated plural form from the count, so 1 and 5 can read differently.
    lblCount->setText(tr("%n cache(s) ignored", nullptr, int(m_entries.size())));
}

void frmIgnoreList::btnAdd_Action()
{
    Library *library = shownLibrary();
    // Codes are split on any run of commas or whitespace with empty pieces dropped: "GC1, GC2
    // GC3," gives three codes.
    const QStringList codes = txtCodes->text().split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    if (!library || codes.isEmpty())
        return;
    // The typed codes are cleared only when the add was done, so a refused entry stays to be
    // corrected; the table is rebuilt either way.
    if (shown(IgnoreCommands::add(*library, codes, library->now()), this))
        txtCodes->clear();
    refresh();
}

void frmIgnoreList::btnAddSelected_Action()
{
    Library *library = shownLibrary();
    ShownWindow *main = shownWindow();
    if (!library || !main)
        return;
    // The codes come from the selection in the main window's list, not from this window's table.
    const QStringList codes = main->list().selectedCodes();
    if (codes.isEmpty()) {
        Dialogs::msgBox(tr("Select the caches to ignore in the main window's list first."), this);
        return;
    }
    shown(IgnoreCommands::add(*library, codes, library->now()), this);
    refresh();
}

void frmIgnoreList::btnRemove_Action()
{
    Library *library = shownLibrary();
    QStringList codes;
    for (const QModelIndex &i : tblIgnored->selectionModel()->selectedRows())
        codes << tblIgnored->item(i.row(), 0)->text();
    // With no library or no row selected, IgnoreCommands is not called and nothing is refreshed.
    if (!library || codes.isEmpty())
        return;
    shown(IgnoreCommands::remove(*library, codes), this);
    refresh();
}

void frmIgnoreList::btnClose_Action() { close(); }
