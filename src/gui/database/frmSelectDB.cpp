/*
 * Builds and runs the database chooser: a list of the names held in dbNameList, with a check box
 * marking the library that opens at start-up and a star marking the current one. Open loads
 * dbNameList from the database folder, and each activation rebuilds the rows from it unless a name
 * is being typed. Adding a database or double-clicking a row opens the name cell in an editor.
 * When that editor closes, Mode decides whether the typed name creates a file or renames one, and
 * both paths keep dbNameList row-aligned with the list. Select writes the current and default
 * names to the preferences and, when a library was already current, reopens from them. m_filling
 * lets the window set check boxes itself without its itemChanged handler taking them for user
 * clicks.
 */
#include "gui/database/frmSelectDB.h"
#include "core/Library.h"
#include "gui/app/LibraryOpening.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <functional>

#include "core/platform/DebugInfo.h"
#include "gui/app/Pellow1.h"
#include "gui/controls/UtilityButton.h"
#include "core/database/DatabaseFiles.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "gui/shown/ShownWindow.h"
#include "gui/platform/Dialogs.h"
#include "core/platform/SpecialFolders.h"
#include "gui/platform/WindowAccessor.h"
#include "settings/Preferences.h"
#include "gui/shown/ShownForms.h"

namespace {

// Column indices of lstDatabases; the header labels and column widths set in the constructor
// follow this order.
enum Column { HiddenColumn = 0, DefaultColumn = 1, NameColumn = 2, ActiveColumn = 3 };
// The editor's maximum length and isValidName share this limit, so a typed name cannot grow past
// it; the error text in lstDatabases_CellLostFocus repeats the number 50 by hand.
constexpr int kMaxNameLength = 50;

// The list's cell editor (a one-line field that the window watches key by key)
// and its text colours, which the window decides.
class ChooserDelegate : public QStyledItemDelegate {
public:
    // The window is the Qt parent, so the delegate is deleted with the dialog.
    explicit ChooserDelegate(frmSelectDB *window) : QStyledItemDelegate(window), m_window(window) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setMaxLength(kMaxNameLength);
        editor->setFrame(false);
        // The window's eventFilter sees each key press in the field before the field does, and
        // swallows the characters lstDatabases_CellKeyDown refuses.
        editor->installEventFilter(m_window);
        // The window stores the field through this callback, so eventFilter can recognise it and
        // the destructor can detach from it; an empty callback is skipped.
        if (onEditor)
            onEditor(editor);
        return editor;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The window sets the pen colour on the painter; the colour is read out before restore, so
        // the window's pen change does not carry into the base paint.
        painter->save();
        m_window->lstDatabases_CellTextPaint(*painter, index.row(), index.column(), option.rect.x(),
                                             option.rect.y());
        const QColor text = painter->pen().color();
        painter->restore();
        QStyleOptionViewItem o(option);
        // The Default column's check box keeps the style's own colours: a
        // white mark on its white box would look disabled.
        if (index.column() != DefaultColumn) {
            o.palette.setColor(QPalette::Text, text);
            o.palette.setColor(QPalette::HighlightedText, text);
        }
        QStyledItemDelegate::paint(painter, o, index);
    }

    std::function<void(QLineEdit *)> onEditor;

private:
    frmSelectDB *m_window;
};

// Names are compared without regard to case throughout the list and the preferences, so "Main" and
// "main" count as the same database.
bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// An orderly end of the application.
void quitApplication()
{
    // Does nothing when App() returns null.
    if (Pellow1 *app = App())
        app->quitApplication(0);
}

// Work that writes into the open library: while it runs, no database is
// chosen, renamed or deleted, so nothing lands in a library it was not meant
// for. A list refresh only reads: it is finished first.
bool refuseWhileWorkRuns(QWidget *parent)
{
    // Only a busy import thread on the shown library refuses; with no shown library or no thread,
    // the check passes.
    if (shownLibrary() && ThreadParseGPX::existing(*shownLibrary()) && ThreadParseGPX::existing(*shownLibrary())->isBusy()) {
        Dialogs::msgBox(QCoreApplication::translate("frmSelectDB", "An import is running. Databases can be chosen, renamed or deleted once it "
                                                                   "has ended."),
                        parent);
        return true;
    }
    // A running refresh is told to finish, and the function still returns false, so the caller
    // goes on.
    if (ShownWindow *window = shownWindow(); window && window->isRefreshing())
        window->finishRefresh();
    return false;
}

} // namespace

// Both go through WindowAccessor rather than a pointer kept in this class.
frmSelectDB *frmSelectDB::instance() { return WindowAccessor::instance<frmSelectDB>(); }
bool frmSelectDB::exists() { return WindowAccessor::exists<frmSelectDB>(); }

// Builds every control at fixed positions in a fixed-size window, then calls Open to load the
// names; the rows themselves are filled by Activate when the window becomes active.
frmSelectDB::frmSelectDB(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectDB"));
    setWindowTitle(tr("Select Database"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setFixedSize(356, 269);

    lstDatabases = new QTreeWidget(this);
    lstDatabases->setObjectName(QStringLiteral("lstDatabases"));
    lstDatabases->setGeometry(20, 14, 316, 171);
    lstDatabases->setColumnCount(4);
    lstDatabases->setHeaderLabels({QString(), tr("Default"), tr("Database"),
                                   tr("Active")});
    lstDatabases->setRootIsDecorated(false);
    lstDatabases->setIndentation(0);
    lstDatabases->setUniformRowHeights(true);
    lstDatabases->setSelectionMode(QAbstractItemView::SingleSelection);
    lstDatabases->setSelectionBehavior(QAbstractItemView::SelectRows);
    // No built-in edit trigger: editing starts only through editName, so Mode and m_editRow are
    // set before any editor opens.
    lstDatabases->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstDatabases->setDragEnabled(false);
    lstDatabases->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstDatabases->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QHeaderView *header = lstDatabases->header();
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    lstDatabases->setColumnWidth(DefaultColumn, 100);
    lstDatabases->setColumnWidth(ActiveColumn, 60);
    // Column 0 is hidden; the names sit in NameColumn.
    lstDatabases->setColumnHidden(HiddenColumn, true);
    auto *delegate = new ChooserDelegate(this);
    delegate->onEditor = [this](QLineEdit *editor) { m_editor = editor; };
    lstDatabases->setItemDelegate(delegate);
    // editorClosed receives the end hint as an int and tells Escape apart from a commit by it.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *editor, QAbstractItemDelegate::EndEditHint hint) { editorClosed(editor, int(hint)); });
    // Mouse presses and double clicks on the rows reach eventFilter before the list handles them.
    lstDatabases->viewport()->installEventFilter(this);

    lblStartup = new QLabel(this);
    lblStartup->setObjectName(QStringLiteral("lblStartup"));
    lblStartup->setTextFormat(Qt::PlainText);
    lblStartup->setGeometry(76, 190, 260, 20);

    chkAskStartup = new QCheckBox(tr("Ask at Startup"), this);
    chkAskStartup->setObjectName(QStringLiteral("chkAskStartup"));
    chkAskStartup->setGeometry(20, 229, 132, 20);
    // Activate overwrites this with the saved preference.
    chkAskStartup->setChecked(true);

    btnSelect = new QPushButton(tr("Select"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setGeometry(256, 229, 80, 20);
    btnSelect->setDefault(true);

    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(164, 229, 80, 20);
    btnCancel->setAutoDefault(false);
    // Stays hidden until Activate finds a current database in the preferences.
    btnCancel->hide();
    btnSelect->setAutoDefault(true);

    btnDeleteDB = new UtilityButton(UtilityButton::RemoveType, this);
    btnDeleteDB->setObjectName(QStringLiteral("btnDeleteDB"));
    btnDeleteDB->move(44, 188);
    btnDeleteDB->setToolTip(tr("Deletes a Database"));
    // The add and remove buttons take no focus, so the tab order set below runs list, check box,
    // Select, Cancel.
    btnDeleteDB->setFocusPolicy(Qt::NoFocus);

    btnAddDB = new UtilityButton(UtilityButton::AddType, this);
    btnAddDB->setObjectName(QStringLiteral("btnAddDB"));
    btnAddDB->move(20, 188);
    btnAddDB->setToolTip(tr("Create a new database"));
    btnAddDB->setFocusPolicy(Qt::NoFocus);

    setTabOrder(lstDatabases, chkAskStartup);
    setTabOrder(chkAskStartup, btnSelect);
    setTabOrder(btnSelect, btnCancel);

    connect(chkAskStartup, &QCheckBox::toggled, this, &frmSelectDB::chkAskStartup_Action);
    connect(btnSelect, &QPushButton::clicked, this, &frmSelectDB::btnSelect_Action);
    connect(btnCancel, &QPushButton::clicked, this, &frmSelectDB::btnCancel_Action);
    connect(btnDeleteDB, &UtilityButton::Action, this, &frmSelectDB::btnDeleteDB_Action);
    connect(btnAddDB, &UtilityButton::Action, this, &frmSelectDB::btnAddDB_Action);
    // The rows are repainted on each selection change, since the delegate picks the text colour by
    // selection.
    connect(lstDatabases, &QTreeWidget::itemSelectionChanged, lstDatabases->viewport(),
            qOverload<>(&QWidget::update));
    // itemChanged also fires for the window's own setCheckState calls; m_filling filters those
    // out, so only user clicks on a box reach defaultChecked.
    connect(lstDatabases, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (column == DefaultColumn && !m_filling)
            defaultChecked(lstDatabases->indexOfTopLevelItem(item));
    });

    Open();
}

frmSelectDB::~frmSelectDB()
{
    // The list and its editor go after this body: an edit they end then must
    // not reach this window's handlers.
    m_editRow = -1;
    if (QAbstractItemDelegate *d = lstDatabases->itemDelegate())
        d->disconnect(this);
    lstDatabases->viewport()->removeEventFilter(this);
    // m_editor is a QPointer, so it reads null once Qt has deleted the field, and the filter is
    // only removed from a live one.
    if (m_editor)
        m_editor->removeEventFilter(this);
}

// ---------------------------------------------------------------- rows

int frmSelectDB::rowCount() const { return lstDatabases->topLevelItemCount(); }

// Returns null for a row out of range; callers that take a row from outside check for it.
QTreeWidgetItem *frmSelectDB::rowItem(int row) const { return lstDatabases->topLevelItem(row); }

QTreeWidgetItem *frmSelectDB::addListRow()
{
    // The previous value is restored rather than cleared, so a call from fillDbListBox, which has
    // it set, leaves it set; setCheckState below would otherwise reach defaultChecked through
    // itemChanged.
    const bool filling = m_filling;
    m_filling = true;
    auto *item = new QTreeWidgetItem(lstDatabases);
    // The Default column is a check box the user checks on the box itself.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    item->setCheckState(DefaultColumn, Qt::Unchecked);
    m_filling = filling;
    return item;
}

int frmSelectDB::selectedRow() const
{
    const QList<QTreeWidgetItem *> sel = lstDatabases->selectedItems();
    // The list allows one selected row, so the first selected item is that row.
    return sel.isEmpty() ? -1 : lstDatabases->indexOfTopLevelItem(sel.first());
}

// Example: "My caches" passes; "a.b", an empty name, a name holding a tab, or one of 51 characters
// fail.
bool frmSelectDB::isValidName(const QString &name)
{
    if (name.isEmpty() || name.size() > kMaxNameLength)
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('.') || c == QLatin1Char(':') || c == QLatin1Char('/')
            || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool frmSelectDB::isOpenDatabase(const QString &name) const { return DatabaseFiles::isOpen(name); }

// ---------------------------------------------------------------- window events

void frmSelectDB::Open() { initTheseDBNames(); }

void frmSelectDB::Activate()
{
    // Cancel is offered only when some database is already current; with none, the user has to
    // Select.
    btnCancel->setVisible(!Preferences::settings().prefCurrentDatabase.isEmpty());
    chkAskStartup->setChecked(Preferences::settings().prefAskDbAtStart);
    // Rebuilding the rows would drop a name being typed.
    if (m_editRow < 0)
        fillDbListBox();
}

void frmSelectDB::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Runs each time the window becomes active, so returning from another window rereads the
    // preferences and the folder list.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Activate();
}

void frmSelectDB::paintEvent(QPaintEvent *event)
{
    // Set by changeDbName after a rename; fillDbListBox has by then selected the current or
    // default row, and this moves the selection back onto the renamed row.
    if (chgName > -1) {
        if (QTreeWidgetItem *item = rowItem(chgName))
            lstDatabases->setCurrentItem(item);
        chgName = -1;
    }
    QDialog::paintEvent(event);
}

bool frmSelectDB::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lstDatabases->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *me = static_cast<QMouseEvent *>(event);
            const QModelIndex index = lstDatabases->indexAt(me->position().toPoint());
            if (!index.isValid())
                return true;   // a click beside the rows keeps the selection
            const QRect r = lstDatabases->visualRect(index);
            // lstDatabases_CellClick returns false, so the press goes on to the list.
            if (lstDatabases_CellClick(index.row(), index.column(), me->position().toPoint().x() - r.x(),
                                       me->position().toPoint().y() - r.y()))
                return true;
            // With single selection, a Control-click on the selected row would clear the
            // selection; swallowing it keeps that row selected.
            if ((me->modifiers() & Qt::ControlModifier) && rowItem(index.row())->isSelected())
                return true;   // some row stays selected
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // Consumed so the list never starts an edit of its own; lstDatabases_DoubleClick
            // decides whether a rename begins.
            lstDatabases_DoubleClick();
            return true;
        }
    } else if (watched == m_editor.data() && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // m_editRow is the row whose name is being typed; returning true drops the key, so ' . : /
        // never reach the field.
        if (lstDatabases_CellKeyDown(m_editRow, NameColumn, ke->text()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- folder and list

void frmSelectDB::initTheseDBNames()
{
    // Keys run 0 to n-1 in folder order at load; later creates and deletes can leave gaps, so rows
    // map to entries through key(row) and valueAt(row), never through the key itself.
    dbNameList = {};
    int key = 0;
    for (const QString &name : DatabaseFiles::names())
        dbNameList.setValue(key++, name);
    // With no database file at all, both preferences take one fixed name and the chooser hides
    // itself.
    if (dbNameList.isEmpty()) {
        Preferences::settings().prefCurrentDatabase = QStringLiteral("Default Trovella Library");
        Preferences::settings().prefDefaultDatabase = QStringLiteral("Default Trovella Library");
        hide();
    }
}

void frmSelectDB::fillDbListBox()
{
    // m_filling stays set across the whole rebuild, so no row's check box reaches defaultChecked.
    m_filling = true;
    lstDatabases->clear();
    for (int p = 0; p < dbNameList.count(); ++p) {
        QTreeWidgetItem *item = addListRow();
        const QString name = dbNameList.valueAt(p);
        item->setText(NameColumn, name);
        // Only the row matching the default preference gets the check; if none matches, no row is
        // checked until checkForDefaultDbCheckBox fills one in on Select.
        if (sameName(name, Preferences::settings().prefDefaultDatabase))
            item->setCheckState(DefaultColumn, Qt::Checked);
        // The star marks the current database; highlightActiveOrDefault and
        // checkForDefaultDbCheckBox read it back as the text "*".
        item->setText(ActiveColumn,
                      sameName(name, Preferences::settings().prefCurrentDatabase) ? QStringLiteral("*") : QString());
    }
    m_filling = false;
    highlightActiveOrDefault();
    showStartupLibrary();
}

void frmSelectDB::showStartupLibrary()
{
    // Falls back to the preference when no row is checked; were several checked, the last one
    // would win.
    QString name = Preferences::settings().prefDefaultDatabase;
    for (int i = 0; i < rowCount(); ++i)
        if (rowItem(i)->checkState(DefaultColumn) == Qt::Checked)
            name = rowItem(i)->text(NameColumn);
    lblStartup->setText(tr("Opens at start-up: \"%1\"").arg(name));
}

void frmSelectDB::defaultChecked(int row)
{
    QTreeWidgetItem *item = rowItem(row);
    if (!item)
        return;
    m_filling = true;
    // Checking one box clears all others, so at most one stays checked.
    if (item->checkState(DefaultColumn) == Qt::Checked) {
        for (int i = 0; i < rowCount(); ++i)
            if (i != row)
                rowItem(i)->setCheckState(DefaultColumn, Qt::Unchecked);
    } else {
        // One library always opens at start-up: the checked box cannot be cleared.
        bool another = false;
        // Example: rows 0 and 2 checked and row 2 cleared by the user leaves another, so row 2
        // stays clear; row 2 checked alone and cleared gets its check back.
        for (int i = 0; i < rowCount(); ++i)
            another = another || (i != row && rowItem(i)->checkState(DefaultColumn) == Qt::Checked);
        if (!another)
            item->setCheckState(DefaultColumn, Qt::Checked);
    }
    m_filling = false;
    showStartupLibrary();
}

void frmSelectDB::highlightActiveOrDefault()
{
    int active = -1, def = -1;
    for (int i = 0; i < rowCount(); ++i) {
        if (rowItem(i)->checkState(DefaultColumn) == Qt::Checked)
            def = i;
        if (rowItem(i)->text(ActiveColumn) == QLatin1String("*"))
            active = i;
    }
    // The current database wins over the default. Example: the star on row 2 and the check on row
    // 0 select row 2; with no star, row 0; with neither, nothing.
    const int row = active == -1 ? def : active;
    if (row >= 0)
        lstDatabases->setCurrentItem(rowItem(row));
    else
        lstDatabases->clearSelection();
}

// Returns the checked row; with none, the starred row becomes the default. Select calls
// updateActiveDB first, which stars the selected row, so from Select a starred row is there.
int frmSelectDB::checkForDefaultDbCheckBox()
{
    for (int i = 0; i < rowCount(); ++i)
        if (rowItem(i)->checkState(DefaultColumn) == Qt::Checked)
            return i;
    for (int i = 0; i < rowCount(); ++i) {
        if (rowItem(i)->text(ActiveColumn) == QLatin1String("*")) {
            rowItem(i)->setCheckState(DefaultColumn, Qt::Checked);
            return i;
        }
    }
    // With neither a checked nor a starred row the application quits and -1 goes back to the
    // caller.
    Dialogs::msgBox(tr("Serious error:  #S21"), this);
    quitApplication();
    return -1;
}

// Sets only the pen; the delegate reads its colour back and hands it to the base paint.
bool frmSelectDB::lstDatabases_CellTextPaint(QPainter &g, int row, int, int, int)
{
    const QTreeWidgetItem *item = rowItem(row);
    // White on the selection, black elsewhere, as the desktop's palette has them (a dark one the other way round).
    const QPalette &p = lstDatabases->palette();
    g.setPen(item && item->isSelected() ? p.color(QPalette::HighlightedText) : p.color(QPalette::Text));
    return false;
}

// ---------------------------------------------------------------- name editing

void frmSelectDB::editName(int row)
{
    QTreeWidgetItem *item = rowItem(row);
    if (!item)
        return;
    // m_editRow is set before editItem, so eventFilter and editorClosed know which row the field
    // belongs to.
    m_editRow = row;
    lstDatabases->setCurrentItem(item);
    lstDatabases->editItem(item, NameColumn);
}

void frmSelectDB::editorClosed(QWidget *, int hint)
{
    // m_editRow and m_editor are cleared first, so a second close of the same field returns at
    // once.
    const int row = m_editRow;
    m_editRow = -1;
    m_editor = nullptr;
    if (row < 0)
        return;
    // RevertModelCache is the hint Escape gives; Enter and focus loss go on to the name check and
    // the create or rename.
    if (hint == QAbstractItemDelegate::RevertModelCache) {
        // Escape: a new row goes away again, a rename is dropped.
        if (Mode == QLatin1String("NewDB") && row >= dbNameList.count() && row < rowCount()) {
            delete lstDatabases->takeTopLevelItem(row);
            highlightActiveOrDefault();
        }
        return;
    }
    lstDatabases_CellLostFocus(row, NameColumn);
}

bool frmSelectDB::lstDatabases_CellKeyDown(int, int, const QString &key)
{
    // Refuses the characters one key at a time; pasted text and control characters are caught
    // later by isValidName.
    return key == QLatin1String("'") || key == QLatin1String(".") || key == QLatin1String(":")
           || key == QLatin1String("/");
}

void frmSelectDB::lstDatabases_CellLostFocus(int row, int column)
{
    QTreeWidgetItem *item = rowItem(row);
    if (!item)
        return;
    const QString text = item->text(column);
    if (!isValidName(text)) {
        Dialogs::msgBox(tr("\"%1\" can not be used as a database name. A name must not be empty, be at "
                           "most 50 characters long and hold none of ' . : /")
                            .arg(text),
                        this);
        if (Mode == QLatin1String("NewDB") && row >= dbNameList.count()) {
            // The row goes; the selection returns to the open (or default) database.
            delete lstDatabases->takeTopLevelItem(row);
            highlightActiveOrDefault();
        } else if (row < dbNameList.count())
            item->setText(column, dbNameList.valueAt(row));
        return;
    }
    // Mode is not reset here; btnAddDB_Action and lstDatabases_DoubleClick set it again before the
    // next edit.
    if (Mode == QLatin1String("NewDB"))
        createNewDb(text);
    else if (Mode == QLatin1String("Change"))
        changeDbName(row, text);
}

void frmSelectDB::lstDatabases_DoubleClick()
{
    const int row = selectedRow();
    // No rename while another name is being typed or while an import runs.
    if (row < 0 || m_editRow >= 0 || refuseWhileWorkRuns(this))
        return;
    Mode = QStringLiteral("Change");
    editName(row);
}

bool frmSelectDB::lstDatabases_CellClick(int, int, int, int)
{
    // A click in the Default column selects the row like any other; only its
    // check box (handled by the list itself) changes the start-up library.
    return false;
}

// ---------------------------------------------------------------- commands

void frmSelectDB::btnAddDB_Action()
{
    // One edit at a time: Add is ignored while a name is being typed.
    if (m_editRow >= 0)
        return;
    // The row is appended past the end of dbNameList, which is how editorClosed and
    // lstDatabases_CellLostFocus recognise a new row.
    addListRow();
    Mode = QStringLiteral("NewDB");
    editName(rowCount() - 1);
}

void frmSelectDB::createNewDb(const QString &name)
{
    DebugInfo::ad(QStringLiteral("Running createNewDb"));
    // A key no other entry holds.
    int key = 0;
    // Example: keys 0, 1 and 4 give key 5.
    for (const auto &entry : dbNameList)
        key = std::max(key, entry.first + 1);
    // The entry is added before the file exists and removed again below if the file cannot be
    // made.
    dbNameList.setValue(key, name);
    DebugInfo::ad(QStringLiteral("Creating db file"));

    // A file already under that name blocks creation; it is neither reused nor overwritten.
    const QString path = tvDatabase::findDbFile(name);
    bool made = false;
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        Dialogs::msgBox(tr("File already seems to exist."), this);
    } else {
        made = DatabaseFiles::create(path);
        if (!made)
            Dialogs::msgBox(tr("Database creation file."), this);
    }
    if (!made) {
        // Every entry stands for a file: the new row goes away again.
        dbNameList.remove(key);
        // The appended row is the last one, so it goes only when the list holds more rows than
        // entries.
        if (rowCount() > dbNameList.count())
            delete lstDatabases->takeTopLevelItem(rowCount() - 1);
        highlightActiveOrDefault();
    }
}

void frmSelectDB::changeDbName(int row, const QString &newName)
{
    // A row without an entry cannot be renamed; rebuilding the list drops it.
    if (row < 0 || row >= dbNameList.count()) {
        fillDbListBox();
        return;
    }
    // The key is kept, so the renamed entry keeps its place and its row.
    const int key = dbNameList.key(row);
    const QString oldName = dbNameList.valueAt(row);

    bool renamed = newName == oldName;   // the same name touches no file
    if (!renamed) {
        const QString oldPath = tvDatabase::findDbFile(oldName);
        const QString existing = tvDatabase::findDbFile(newName);
        // A file already under the new name blocks the rename unless it is the very file being
        // renamed.
        if (QFileInfo::exists(existing) && !DatabaseFiles::sameFile(existing, oldPath)) {
            Dialogs::msgBox(tr("Name Change Failed.\nThere already is a database named \"%1\".").arg(newName),
                            this);
            rowItem(row)->setText(NameColumn, oldName);
            return;
        }
        if (refuseWhileWorkRuns(this)) {
            rowItem(row)->setText(NameColumn, oldName);
            return;
        }
        // The open database is saved and closed while its file is renamed; a
        // library whose changes cannot be saved keeps its name.
        const bool open = isOpenDatabase(oldName);
        if (open && !tvDatabase::saveChanges(QString(), tr("Cancel"))) {
            rowItem(row)->setText(NameColumn, oldName);
            return;
        }
        if (open)
            DatabaseFiles::closeOpen();
        // A change a crash left in the journal is finished first, so the file
        // is whole under its new name; a file another program writes keeps its name.
        const QString busy = oldPath.isEmpty() ? QString() : DatabaseFiles::settle(oldPath);
        if (!busy.isEmpty()) {
            renamed = false;
            Dialogs::msgBox(tr("Name Change Failed.\n") + busy, this);
        } else {
            // The file moves within the database folder to the new name plus ".rsd", its companion
            // files with it; an empty old path counts as a failure.
            renamed = !oldPath.isEmpty()
                      && DatabaseFiles::renameWithCompanions(oldPath, DatabaseFiles::folder() + QLatin1Char('/')
                                                                              + newName + QStringLiteral(".rsd"));
        }
        // The library reopens under whichever name the file now has; if that fails the application
        // quits.
        if (open) {
            Preferences::settings().prefCurrentDatabase = renamed ? newName : oldName;
            if (!LibraryOpening::openFromPreferences()) {
                quitApplication();
                return;
            }
        }
        // The busy case has already shown its reason, so it skips the general failure message
        // below.
        if (!busy.isEmpty()) {
            rowItem(row)->setText(NameColumn, oldName);
            return;
        }
    }
    if (!renamed) {
        Dialogs::msgBox(tr("Name Change Failed."), this);
        rowItem(row)->setText(NameColumn, oldName);
        return;
    }
    // Computed before the updates, since afterwards neither preference holds the old name.
    const bool named = sameName(Preferences::settings().prefDefaultDatabase, oldName)
                       || sameName(Preferences::settings().prefCurrentDatabase, oldName);
    if (sameName(Preferences::settings().prefDefaultDatabase, oldName))
        Preferences::settings().prefDefaultDatabase = newName;
    if (sameName(Preferences::settings().prefCurrentDatabase, oldName))
        Preferences::settings().prefCurrentDatabase = newName;
    // The preferences name the library by its new name at once: after a
    // crash the next start opens it, not a new empty one under the old name.
    if (named)
        Preferences::SavePreferences();
    // Same key, new value: the row order stays as it was.
    dbNameList.setValue(key, newName);
    // fillDbListBox selects the current or default row; chgName moves the selection back to the
    // renamed row at the next paint.
    chgName = row;
    fillDbListBox();
    update();
}

void frmSelectDB::btnDeleteDB_Action()
{
    const int row = selectedRow();
    if (row < 0 || refuseWhileWorkRuns(this))
        return;
    // The name is read from the row, not from dbNameList.
    const QString name = rowItem(row)->text(NameColumn);
    const QString path = tvDatabase::findDbFile(name);
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        Dialogs::msgBox(tr("Unable to locate library file."), this);
        return;
    }
    if (isOpenDatabase(name)) {
        Dialogs::msgBox(tr("The open database can not be deleted. Select another database first."),
                        this);
        return;
    }
    // Only a return of 6 from the confirmation goes on to delete.
    if (Dialogs::askDestructive(tr("Delete can not be undone."), 4, QString(), this) != 6)
        return;
    if (!DatabaseFiles::remove(path)) {
        Dialogs::msgBox(tr("Unable to delete the library file."), this);
        return;
    }
    // The entry is removed by its key, so other entries keep their keys.
    if (row < dbNameList.count())
        dbNameList.remove(dbNameList.key(row));
    fillDbListBox();
}

// Also runs when Activate sets the box from the preference, which writes back the same value.
void frmSelectDB::chkAskStartup_Action() { Preferences::settings().prefAskDbAtStart = chkAskStartup->isChecked(); }

void frmSelectDB::updateActiveDB()
{
    // Moves the star to the selected row; the current-database preference is set by the caller.
    const int row = selectedRow();
    for (int i = 0; i < rowCount(); ++i)
        rowItem(i)->setText(ActiveColumn, QString());
    if (row >= 0) {
        rowItem(row)->setText(ActiveColumn, QStringLiteral("*"));
        lstDatabases->setCurrentItem(rowItem(row));
    }
}

void frmSelectDB::btnSelect_Action()
{
    const int row = selectedRow();
    if (row < 0) {
        Dialogs::msgBox(tr("No Database has been selected."), this);
        return;
    }
    // A visible Cancel means a database was already current when the window activated; only then
    // does a running import block Select and the library reopen here.
    const bool running = btnCancel->isVisibleTo(this);
    if (running && refuseWhileWorkRuns(this))
        return;
    // Kept so a failed open can put the previous name back.
    const QString previous = Preferences::settings().prefCurrentDatabase;
    updateActiveDB();
    Preferences::settings().prefCurrentDatabase = rowItem(row)->text(NameColumn);
    // Also checks the starred row's box when none is checked; -1 means the application is
    // quitting.
    const int def = checkForDefaultDbCheckBox();
    if (def < 0)
        return;
    Preferences::settings().prefDefaultDatabase = rowItem(def)->text(NameColumn);
    DebugInfo::ad(QStringLiteral("Opening DB: ") + Preferences::settings().prefCurrentDatabase);
    if (running) {
        if (!LibraryOpening::openFromPreferences()) {
            // The open library stays open (it said why); the chooser stays up.
            if (shownLibrary() && shownLibrary()->connection().isConnected()) {
                Preferences::settings().prefCurrentDatabase = previous;
                fillDbListBox();
                return;
            }
            quitApplication();
            return;
        }
        if (ShownWindow *window = shownWindow()) {
            // After a successful switch the main window shows its "All" list.
            window->showList(QStringLiteral("All"));
            window->showLists();
        }
    }
    // Tells the opener that Select was used; Cancel and Escape hide the window without setting it.
    chosen = true;
    hide();
}

void frmSelectDB::btnCancel_Action() { hide(); }

void frmSelectDB::reject() { btnCancel_Action(); }
