/*
 * Builds the program's one menu bar and routes its items. The bar is made on demand by instance()
 * and kept in a guarded static pointer. Its constructor adds seven menus, each item a named action
 * whose trigger calls dispatch with that name. dispatch tries, in order, a slot "_<name>_Action()"
 * on the window in front, the application's HandleMenuCommand, undo and redo, quit, and last the
 * focused text field's own editing commands. Undo and Redo follow both the focused text field and
 * the shown library's edit history, which share the same keys.
 */
#include "gui/app/MenuBar1.h"

#include "core/Library.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>

#include "core/edits/EditHistory.h"
#include "gui/app/LongEdits.h"
#include "gui/app/Pellow1.h"
#include "gui/shown/Shown.h"
#include "workspace/Commands.h"

namespace {
// A QPointer, so after the bar is deleted exists() reads false and instance() makes a new one.
QPointer<MenuBar1> &theBar()
{
    static QPointer<MenuBar1> bar;
    return bar;
}

// "Cmd" in the menus' text form is the platform's command key (Ctrl here).
QKeySequence keysFromText(const QString &text)
{
    QString portable = text;
    // Example: "Cmd+Shift+N" becomes "Ctrl+Shift+N" and is then read in the portable form;
    // shortcutText turns it back.
    portable.replace(QStringLiteral("Cmd"), QStringLiteral("Ctrl"));
    return QKeySequence(portable, QKeySequence::PortableText);
}

// The key of "Close Main Window" closes the window in front, never the main
// window: a key pressed by mistake does not end the program. The item chosen
// from the menu closes the main window as its name says.
class CloseKeyGuard : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Only shortcut events are looked at, so choosing the item from the menu is a plain
        // trigger and is never stopped here.
        if (e->type() != QEvent::Shortcut)
            return false;
        QWidget *front = QApplication::activeWindow();
        // With another window in front the shortcut goes through. With the main window in front,
        // or no window active, the key beeps and is eaten.
        if (front && !qobject_cast<QMainWindow *>(front))
            return false;
        QApplication::beep();
        return true;
    }
};

// The window's own handler for the item: a slot "bool _<item>_Action()".
bool runWindowHandler(QWidget *window, const QString &itemName)
{
    if (!window)
        return false;
    // Example: the item "FileExport" looks for "_FileExport_Action()"; the signature must match
    // exactly, with no spaces.
    const QByteArray signature = "_" + itemName.toLatin1() + "_Action()";
    const QMetaObject *meta = window->metaObject();
    const int index = meta->indexOfMethod(signature.constData());
    if (index < 0)
        return false;
    const QMetaMethod method = meta->method(index);
    // A bool slot decides for itself whether it handled the item; false lets dispatch go on to the
    // next handler. A slot of any other return type counts as handled.
    if (method.returnType() == QMetaType::Bool) {
        bool handled = false;
        method.invoke(window, Qt::DirectConnection, Q_RETURN_ARG(bool, handled));
        return handled;
    }
    method.invoke(window, Qt::DirectConnection);
    return true;
}
} // namespace

MenuBar1 *MenuBar1::instance()
{
    QPointer<MenuBar1> &bar = theBar();
    // Made on the first call, and again after the bar was deleted.
    if (!bar)
        bar = new MenuBar1();
    return bar.data();
}

bool MenuBar1::exists() { return !theBar().isNull(); }

MenuBar1::MenuBar1(QWidget *parent) : QMenuBar(parent)
{
    setObjectName(QStringLiteral("MenuBar1"));
    // The bar is shown by the main window; on a platform with one global menu bar
    // the framework moves it there.
    setNativeMenuBar(true);
    // The menus appear on the bar in the order of these calls.
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
    Untitled5();
    Untitled6();
}

MenuBar1::~MenuBar1() = default;

QMenu *MenuBar1::addNamedMenu(const QString &name, const QString &caption)
{
    // The menu and its menu action both carry the name, so menu() and item() each find it by that
    // name.
    QMenu *m = addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    // Each time a menu is about to open, the application's EnableMenuItems runs first, so the
    // items' state is set just before they are seen.
    connect(m, &QMenu::aboutToShow, this, [] {
        if (Pellow1 *app = App())
            app->EnableMenuItems();
    });
    return m;
}

QAction *MenuBar1::addItem(QMenu *menu, const QString &name, const QString &caption, const QString &shortcut)
{
    const bool separator = caption == QLatin1String("-");
    // A separator has no caption: some styles draw a separator's text as a heading.
    auto *a = new QAction(separator ? QString() : caption, menu);
    a->setObjectName(name);
    // NoRole keeps the platform from moving an item by its text; the few that belong elsewhere get
    // their role after this call.
    a->setMenuRole(QAction::NoRole);
    if (separator) {
        a->setSeparator(true);
    } else {
        if (!shortcut.isEmpty()) {
            a->setShortcut(keysFromText(shortcut));
            // Commands work whichever of the program's windows is in front.
            a->setShortcutContext(Qt::ApplicationShortcut);
        }
        // The trigger carries only the name, so what it does is decided by dispatch at the moment
        // it fires.
        connect(a, &QAction::triggered, this, [name] { MenuBar1::dispatch(name); });
    }
    menu->addAction(a);
    return a;
}

void MenuBar1::Untitled0()
{
    QMenu *m = addNamedMenu(QStringLiteral("FileMenu"), tr("&File"));
    addItem(m, QStringLiteral("FileNewSmartPlaylist"), tr("New Smart Cachelist..."),
            QStringLiteral("Cmd+Shift+N"));
    addItem(m, QStringLiteral("UntitledSeparator1"), QStringLiteral("-"));
    // Made with QMenu::addMenu rather than addNamedMenu, so opening this submenu does not call
    // EnableMenuItems.
    QMenu *open = m->addMenu(tr("Open..."));
    open->setObjectName(QStringLiteral("FileOpen"));
    open->menuAction()->setObjectName(QStringLiteral("FileOpen"));
    addItem(m, QStringLiteral("UntitledSeparator"), QStringLiteral("-"));
    addItem(m, QStringLiteral("FileExport"), tr("Export..."), QStringLiteral("Cmd+E"));
    addItem(m, QStringLiteral("FileImportFindsOf"), tr("Import Finds Of..."));
    addItem(m, QStringLiteral("FileBackUpLibrary"), tr("Back Up Library..."));
    addItem(m, QStringLiteral("FileExchangeNow"), tr("Exchange Now"));
    addItem(m, QStringLiteral("UntitledSeparator4"), QStringLiteral("-"));
    QAction *quit = addItem(m, QStringLiteral("FileQuit"), tr("&Quit"), QStringLiteral("Cmd+Q"));
    // QuitRole lets a platform with an application menu put Quit there.
    quit->setMenuRole(QAction::QuitRole);

    // The submenu is filled once it hangs in its menu.
    QMenu *fileOpen = m->findChild<QMenu *>(QStringLiteral("FileOpen"));
    addItem(fileOpen, QStringLiteral("FileOpenOpenGPX"), tr(".GPX File"), QStringLiteral("Cmd+O"));
    addItem(fileOpen, QStringLiteral("FileOpenOpenLOC"), tr(".LOC FIle"));
}

void MenuBar1::Untitled1()
{
    QMenu *m = addNamedMenu(QStringLiteral("EditMenu"), tr("&Edit"));
    addItem(m, QStringLiteral("EditUndo"), tr("&Undo"), QStringLiteral("Cmd+Z"));
    addItem(m, QStringLiteral("EditRedo"), tr("&Redo"), QStringLiteral("Cmd+Shift+Z"));
    // Undo and Redo say what they take back or do again, whichever window is in front.
    connect(m, &QMenu::aboutToShow, this, &MenuBar1::updateUndoItems);
    // The history is the library's shown: followed as the windows follow the library.
    followHistory();
    // Moving the focus into or out of a text field changes whose undo the items name, so they are
    // updated on each focus change.
    connect(qApp, &QApplication::focusChanged, this, &MenuBar1::updateUndoItems);
    // The application-wide filter lets eventFilter see each ShortcutOverride before a text field
    // takes Undo or Redo for itself.
    qApp->installEventFilter(this);
    addItem(m, QStringLiteral("UntitledMenu1"), QStringLiteral("-"));
    addItem(m, QStringLiteral("EditCut"), tr("Cu&t"), QStringLiteral("Cmd+X"));
    addItem(m, QStringLiteral("EditCopy"), tr("&Copy"), QStringLiteral("Cmd+C"));
    addItem(m, QStringLiteral("EditPaste"), tr("&Paste"), QStringLiteral("Cmd+V"));
    addItem(m, QStringLiteral("EditClear"), tr("Clear"));
    addItem(m, QStringLiteral("UntitledMenu0"), QStringLiteral("-"));
    addItem(m, QStringLiteral("EditSelectAll"), tr("Select &All"), QStringLiteral("Cmd+A"));
    QAction *prefs = addItem(m, QStringLiteral("EditPreferences"), tr("Preferences..."),
                             QStringLiteral("Cmd+,"));
    prefs->setMenuRole(QAction::PreferencesRole);
    addItem(m, QStringLiteral("UntitledSeparator6"), QStringLiteral("-"));
    addItem(m, QStringLiteral("EditDeleteCaches"), tr("Delete Selected Cache(s)"));
}

void MenuBar1::Untitled2()
{
    QMenu *m = addNamedMenu(QStringLiteral("mnuView"), tr("View"));
    addItem(m, QStringLiteral("ViewViewOptions"), tr("View Options..."), QStringLiteral("Cmd+J"));
    addItem(m, QStringLiteral("ViewCoordinateEditor"), tr("Cache Editor..."), QStringLiteral("Cmd+I"));
    // The two layouts of the cache list's columns.
    addItem(m, QStringLiteral("ViewLayoutSeparator"), QStringLiteral("-"));
    addItem(m, QStringLiteral("ViewTodaysColumns"), tr("Today's Columns"));
    addItem(m, QStringLiteral("ViewOriginalColumns"), tr("Original Columns"));
}

void MenuBar1::Untitled3()
{
    QMenu *m = addNamedMenu(QStringLiteral("ToolsMenu"), tr("&Tools"));
    addItem(m, QStringLiteral("ToolsCoordConverter"), tr("&Coordinate Converter..."),
            QStringLiteral("Cmd+Shift+T"));
    addItem(m, QStringLiteral("ToolsGPSDistanceCalculator"), tr("&Distance Calculator..."),
            QStringLiteral("Cmd+Shift+D"));
    addItem(m, QStringLiteral("ToolsSolver"), tr("&Solver..."));
    addItem(m, QStringLiteral("ToolsStatistics"), tr("My Finds Statistics..."));
    addItem(m, QStringLiteral("ToolsChallenges"), tr("Challenges..."));
    addItem(m, QStringLiteral("ToolsComposeLogs"), tr("Compose Logs..."));
    addItem(m, QStringLiteral("ToolsPlanTour"), tr("Plan Tour..."));
    addItem(m, QStringLiteral("ToolsIgnoreList"), tr("Ignore List..."));
    addItem(m, QStringLiteral("ToolsExchangeConflicts"), tr("Exchange Conflicts..."));
    addItem(m, QStringLiteral("ToolsFetchImages"), tr("Fetch Images for List..."));
    addItem(m, QStringLiteral("ToolsImageStore"), tr("Image Store..."));
    QAction *update = addItem(m, QStringLiteral("mnuCheck4Update"), tr("Check For &Updates..."));
    update->setMenuRole(QAction::ApplicationSpecificRole);
    QAction *debug = addItem(m, QStringLiteral("mnuDebug"), tr("Debug..."));
    debug->setCheckable(true);
    addItem(m, QStringLiteral("UntitledSeparator9"), QStringLiteral("-"));
    addItem(m, QStringLiteral("ToolsResetOwnerData"), tr("Reset Owner Tags"));
    addItem(m, QStringLiteral("ToolsResetFoundSymbols"), tr("Reset Found Symbols"));
    addItem(m, QStringLiteral("ToolsOptimizeTrovellaDatabase"), tr("Optimize Database"));
    addItem(m, QStringLiteral("UntitledSeparator8"), QStringLiteral("-"));
    addItem(m, QStringLiteral("ToolsSelectDatabase"), tr("Select Database..."));
}

void MenuBar1::Untitled4()
{
    QMenu *m = addNamedMenu(QStringLiteral("WindowMenu"), tr("Window"));
    QAction *map = addItem(m, QStringLiteral("ViewPlotvistas"), tr("Plotvistas..."), QStringLiteral("Cmd+M"));
    map->setCheckable(true);
    addItem(m, QStringLiteral("UntitledSeparator0"), QStringLiteral("-"));
    QAction *close =
        addItem(m, QStringLiteral("WindowCloseMainWindow"), tr("Close Main Window"), QStringLiteral("Cmd+W"));
    // The guard is the action's child and filters the action's own events, which is where its
    // shortcut arrives.
    close->installEventFilter(new CloseKeyGuard(close));
    addItem(m, QStringLiteral("UntitledSeparator5"), QStringLiteral("-"));
    addItem(m, QStringLiteral("WindowShowMainWindow"), tr("Show Main Window"));
}

void MenuBar1::Untitled5()
{
    QMenu *m = addNamedMenu(QStringLiteral("GPSMenu"), tr("GPS"));
    addItem(m, QStringLiteral("GPSGetFromGPS"), tr("Get Data From GPS..."), QStringLiteral("Cmd+G"));
    addItem(m, QStringLiteral("GPSSendCachelist"), tr("Send Data To GPS..."), QStringLiteral("Cmd+Shift+S"));
    addItem(m, QStringLiteral("GPSGetFieldNotes"), tr("Get Field Notes..."));
    addItem(m, QStringLiteral("UntitledSeparator3"), QStringLiteral("-"));
    addItem(m, QStringLiteral("GPSKnownWorkingDevices"), tr("Known Working Devices..."));
}

void MenuBar1::Untitled6()
{
    QMenu *m = addNamedMenu(QStringLiteral("mnuHelp"), tr("Help"));
    QAction *about = addItem(m, QStringLiteral("mnuAbout"), tr("About Trovella..."));
    about->setMenuRole(QAction::AboutRole);
    addItem(m, QStringLiteral("HelpTrovellaHelp"), tr("Trovella Help..."), QStringLiteral("Cmd+Shift+?"));
    addItem(m, QStringLiteral("HelpTrovellaManual"), tr("Trovella Manual..."), QStringLiteral("F1"));
    addItem(m, QStringLiteral("UntitledSeparator2"), QStringLiteral("-"));
    addItem(m, QStringLiteral("HelpGoToPublicForums"), tr("Go To Public Forums..."));
    addItem(m, QStringLiteral("HelpOnlineFAQ"), tr("Online FAQ..."));
}

QAction *MenuBar1::item(const QString &name)
{
    // Searched recursively, so items of the submenu, such as FileOpenOpenGPX under FileOpen, are
    // found too; an unknown name gives null.
    return instance()->findChild<QAction *>(name, Qt::FindChildrenRecursively);
}

QMenu *MenuBar1::menu(const QString &name)
{
    return instance()->findChild<QMenu *>(name, Qt::FindChildrenRecursively);
}

// Each looks its item up by name on every call.
QAction *MenuBar1::HelpTrovellaHelp() { return item(QStringLiteral("HelpTrovellaHelp")); }
QAction *MenuBar1::ViewPlotvistas() { return item(QStringLiteral("ViewPlotvistas")); }
QAction *MenuBar1::mnuDebug() { return item(QStringLiteral("mnuDebug")); }
QAction *MenuBar1::ViewViewOptions() { return item(QStringLiteral("ViewViewOptions")); }
QAction *MenuBar1::FileExport() { return item(QStringLiteral("FileExport")); }
QAction *MenuBar1::FileOpenOpenLOC() { return item(QStringLiteral("FileOpenOpenLOC")); }
QAction *MenuBar1::FileOpenOpenGPX() { return item(QStringLiteral("FileOpenOpenGPX")); }

QString MenuBar1::shortcutText(const QAction *action)
{
    if (!action || action->shortcut().isEmpty())
        return QString();
    // The reverse of keysFromText: a key of Ctrl+E reads "Cmd+E", and an item without a key gives
    // an empty text.
    QString text = action->shortcut().toString(QKeySequence::PortableText);
    text.replace(QStringLiteral("Ctrl"), QStringLiteral("Cmd"));
    return text;
}

namespace {
// The text field with the focus, when it takes typing.
QWidget *focusedTextField()
{
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        return line->isReadOnly() ? nullptr : line;
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        return text->isReadOnly() ? nullptr : text;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        return plain->isReadOnly() ? nullptr : plain;
    return nullptr;
}

// Whether the focused text field can undo (or redo) its own typing.
bool textFieldCan(bool undo)
{
    QWidget *field = focusedTextField();
    // QLineEdit keeps its own undo state; the other two kinds keep it in their document.
    if (auto *line = qobject_cast<QLineEdit *>(field))
        return undo ? line->isUndoAvailable() : line->isRedoAvailable();
    QTextDocument *doc = nullptr;
    if (auto *text = qobject_cast<QTextEdit *>(field))
        doc = text->document();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
        doc = plain->document();
    return doc && (undo ? doc->isUndoAvailable() : doc->isRedoAvailable());
}
} // namespace

void MenuBar1::followHistory()
{
    if (Library *library = shownLibrary())
        connect(EditHistory::of(library), &EditHistory::changed, this, &MenuBar1::updateUndoItems, Qt::UniqueConnection);
    updateUndoItems();
}

void MenuBar1::updateUndoItems()
{
    EditHistory *history = shownWorkspace().history();
    // A text field with the focus keeps the items for its own typing (what it can undo changes as one types).
    const bool typing = focusedTextField() != nullptr;
    if (auto *undo = findChild<QAction *>(QStringLiteral("EditUndo"), Qt::FindChildrenRecursively)) {
        // The plain caption shows when the field can still undo or the history cannot. Example: a
        // field with nothing to undo and a history whose next step is named "Delete Caches" gives
        // "Undo Delete Caches".
        const bool own = textFieldCan(true) || !history->canUndo();
        undo->setText(own ? tr("&Undo") : tr("&Undo %1").arg(history->undoName()));
        // While a writable field has the focus the item stays enabled even with nothing to undo;
        // choosing it then goes to the field.
        undo->setEnabled(typing || history->canUndo());
    }
    if (auto *redo = findChild<QAction *>(QStringLiteral("EditRedo"), Qt::FindChildrenRecursively)) {
        const bool own = textFieldCan(false) || !history->canRedo();
        redo->setText(own ? tr("&Redo") : tr("&Redo %1").arg(history->redoName()));
        redo->setEnabled(typing || history->canRedo());
    }
}

bool MenuBar1::eventFilter(QObject *watched, QEvent *event)
{
    // A text field takes the Undo and Redo keys for itself; once it has nothing
    // left to undo (or redo), the keys go to the library's history.
    if (event->type() == QEvent::ShortcutOverride && watched == QApplication::focusWidget() && focusedTextField()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool undo = key->matches(QKeySequence::Undo), redo = key->matches(QKeySequence::Redo);
        EditHistory *history = shownWorkspace().history();
        // Example: a field with nothing left to undo and a history that can undo, so Ctrl+Z skips
        // the field. If the field can still undo, or the history cannot, the field keeps the key.
        if ((undo || redo) && !textFieldCan(undo) && (undo ? history->canUndo() : history->canRedo())) {
            // Ignoring the override and filtering it out keeps the field from taking the key, so
            // it fires as the item's shortcut and reaches historyCommand through dispatch.
            event->ignore();
            return true;
        }
    }
    return QMenuBar::eventFilter(watched, event);
}

bool MenuBar1::historyCommand(const QString &itemName)
{
    const bool undo = itemName == QLatin1String("EditUndo");
    if (!undo && itemName != QLatin1String("EditRedo"))
        return false;
    // Typing is undone in its field while the field can; then the library's edits.
    if (textFieldCan(undo))
        return editingCommand(itemName);
    EditHistory *history = shownWorkspace().history();
    // A library must be shown and its history able to take the step; only then does the step go to
    // LongEdits.
    if (Library *library = shownLibrary(); library && (undo ? history->canUndo() : history->canRedo())) {
        // A large one runs under the progress sheet, which can cancel it.
        LongEdits::undoOrRedo(*library, undo);
        return true;
    }
    // The history has nothing to take back or do again, so the focused field's own undo or redo
    // runs; with no field this gives false.
    return editingCommand(itemName);
}

bool MenuBar1::editingCommand(const QString &itemName)
{
    // Works on the focus widget, not on the window in front; anything other than the three text
    // kinds is refused.
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    auto *line = qobject_cast<QLineEdit *>(focus);
    auto *text = qobject_cast<QTextEdit *>(focus);
    auto *plain = qobject_cast<QPlainTextEdit *>(focus);
    if (!line && !text && !plain)
        return false;
    if (itemName == QLatin1String("EditClear")) {
        // Clear removes the selection, as the Delete key does.
        if (line) {
            // QLineEdit::del removes the selection, or the character after the cursor when there
            // is none, hence the check for a selection.
            if (line->hasSelectedText() && !line->isReadOnly())
                line->del();
        } else if (text) {
            if (!text->isReadOnly())
                text->textCursor().removeSelectedText();
        } else if (!plain->isReadOnly()) {
            plain->textCursor().removeSelectedText();
        }
        // Clear counts as handled for any text field, even one that is read-only or has nothing
        // selected.
        return true;
    }
    // Each item matches a slot of the same name on all three field kinds, so invoking by name
    // works on whichever kind has the focus.
    static const struct { const char *item; const char *slot; } commands[] = {
        {"EditUndo", "undo"}, {"EditRedo", "redo"}, {"EditCut", "cut"}, {"EditCopy", "copy"},
        {"EditPaste", "paste"}, {"EditSelectAll", "selectAll"},
    };
    for (const auto &c : commands) {
        if (itemName == QLatin1String(c.item))
            return QMetaObject::invokeMethod(focus, c.slot, Qt::DirectConnection);
    }
    return false;
}

bool MenuBar1::dispatch(const QString &itemName)
{
    // The window in front is asked first, so its own handler wins over the application's for the
    // same item.
    if (runWindowHandler(QApplication::activeWindow(), itemName))
        return true;
    Pellow1 *app = App();
    if (app && app->HandleMenuCommand(itemName))
        return true;
    // Undo and Redo get here only when neither the window in front nor the application took them.
    if (historyCommand(itemName))
        return true;
    // Quit goes through the application's userQuit when there is an application object; otherwise
    // Qt's event loop is ended directly.
    if (itemName == QLatin1String("FileQuit")) {
        if (app)
            app->userQuit();
        else
            QApplication::quit();
        return true;
    }
    // What is left is tried as an editing command on the focused field; false means no handler
    // took the item.
    return editingCommand(itemName);
}
