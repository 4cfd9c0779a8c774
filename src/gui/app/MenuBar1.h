#pragma once

#include <QMenuBar>
#include <QString>

class QAction;
class QMenu;

// The program's one menu bar, built in code. Every menu, item and separator
// has an objectName unique in the whole bar, and code reaches items by it.
//
// Choosing an item (or pressing its shortcut) runs, in this order: a slot
// "bool _<item>_Action()" of the active window, when it has one and it returns
// true; else the application object's handler registered under the item's
// name; else the program's own behaviour for the editing and quit items.
class MenuBar1 : public QMenuBar {
    Q_OBJECT
public:
    // The single menu bar, built on first use.
    static MenuBar1 *instance();
    static bool exists();

    // The item (or menu, submenu or separator) of that name anywhere in the bar
    // in use; null when there is none.
    static QAction *item(const QString &name);
    static QMenu *menu(const QString &name);

    // The items other parts of the program reach by name.
    static QAction *HelpTrovellaHelp();
    static QAction *ViewPlotvistas();
    static QAction *mnuDebug();
    static QAction *ViewViewOptions();
    static QAction *FileExport();
    static QAction *FileOpenOpenLOC();
    static QAction *FileOpenOpenGPX();

    // The shortcut of an item in the text form of the menus ("Cmd+Shift+N"); empty when none.
    static QString shortcutText(const QAction *action);

    // Runs the command of the named item as if the user had chosen it;
    // true when some handler took it.
    static bool dispatch(const QString &itemName);

    explicit MenuBar1(QWidget *parent = nullptr);
    ~MenuBar1() override;

    // Undo and Redo follow the history of the library shown (the application says when it changes).
    void followHistory();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // One building step per menu, in bar order.
    void Untitled0();   // File
    void Untitled1();   // Edit
    void Untitled2();   // View
    void Untitled3();   // Tools
    void Untitled4();   // Window
    void Untitled5();   // GPS
    void Untitled6();   // Help

private:
    QMenu *addNamedMenu(const QString &name, const QString &caption);
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption,
                     const QString &shortcut = QString());
    static bool editingCommand(const QString &itemName);
    // Edit > Undo and Redo: the focused text field's typing, else the library's history.
    static bool historyCommand(const QString &itemName);
    // The captions and states of Undo and Redo, as the history and the focus say.
    void updateUndoItems();
};
