#pragma once

#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class MacOSXMenu;
class QMenu;
class QWidget;

// The search field: a text field with an optional magnifier icon that opens
// the search menu, a cancel (clear) button shown while there is text, and grey
// placeholder text. The object exists before its field does: Create(window)
// makes the field (a QLineEdit, see Handle()) and puts it at the top left of
// the window's content (the central widget of a QMainWindow, else the window
// itself). Before Create and after Destroy every getter gives its empty value
// (0, false, "", nullptr) and every setter does nothing.
//
// Events are signals, emitted synchronously while the user acts:
//   typing (each change)   LiveSearch true: Search(text), or SearchCleared() when the text became empty
//   Return                 Search(text), or SearchCleared() when the field is empty (the key is consumed)
//   cancel button          SearchCleared() while the old text is still in the field, then the field
//                          empties itself and hides the cancel button; no Search follows
//   focus                  GotFocus() / LostFocus() (not for popups or window (de)activation)
//   search menu            EnableMenuItems() before the menu shows, MenuChanged(menu, item) on a choice
// The cancel button appears when typing leaves text and disappears when it
// leaves none. Setting Text from code raises nothing.
//
// Typical use (the main window's field, objectName "txtSearchField"):
//   txtSearchField->Create(this);
//   MacOSXMenu menu; menu.Append("All Displayed Fields"); menu.setChecked(menu.Count(), true);
//   txtSearchField->setMenu(&menu);   // the field keeps the menu alive
//   txtSearchField->setVisible(true); txtSearchField->setPlaceholder("All"); ...
//   ... txtSearchField->Destroy() when the window closes.
class MacOSXSearchField : public QObject {
    Q_OBJECT
public:
    explicit MacOSXSearchField(QObject *parent = nullptr);
    ~MacOSXSearchField() override;   // leaves the registry (without Close)

    // Makes the field; with a window it is placed in the window's content at
    // (0, 0) with zero size. True on success; emits Open() on success.
    virtual bool Create(QWidget *window);
    // Adds the field as a child of view at (0, 0). True on success.
    virtual bool AddToView(QWidget *view);
    // Emits Close(), leaves the registry and forgets the field widget (which stays
    // where it is and raises nothing any more).
    virtual void Destroy();
    // Gives the keyboard focus to the field.
    virtual void SetFocus();

    QLineEdit *Handle() const;       // the field widget, nullptr before Create / after Destroy
    operator QLineEdit *() const { return Handle(); }

    bool LiveSearch = true;          // every change raises Search/SearchCleared, not only Return

    // The frame, relative to the parent widget; a setter changes one component only.
    virtual int Left() const;
    virtual int Top() const;
    virtual int Width() const;
    virtual int Height() const;
    virtual void setLeft(int value);
    virtual void setTop(int value);
    virtual void setWidth(int value);
    virtual void setHeight(int value);

    QString Placeholder() const;
    void setPlaceholder(const QString &text);
    bool Enabled() const;
    void setEnabled(bool value);
    bool HasSearchIcon() const;
    void setHasSearchIcon(bool value);
    bool Visible() const;
    void setVisible(bool value);
    bool Active() const;
    void setActive(bool value);
    QString Text() const;
    void setText(const QString &text);
    int MaxWidth() const;            // the field's largest width
    void setMaxWidth(int value);
    int MinWidth() const;            // the field's smallest width
    void setMinWidth(int value);
    // The search menu in a new object (which holds its own reference); nullptr when none.
    std::unique_ptr<MacOSXMenu> Menu() const;
    // Attaches the object's menu (the field takes its own reference); nullptr detaches.
    void setMenu(MacOSXMenu *menu);

    // The live field of a field widget, nullptr when none (destroyed or never created).
    static MacOSXSearchField *FindSearchField(QLineEdit *handle);

    // What the field widget reports; answers true when the field consumed it.
    enum class Notification { CancelClicked, TextAccepted, GotFocus, LostFocus, TextChanged, MenuUpdate, MenuCommand };
    static bool HandleEvent(QLineEdit *handle, Notification what, QMenu *menu = nullptr, int item = 0);

signals:
    void LostFocus();
    void GotFocus();
    void Search(const QString &text);
    void SearchCleared();
    void Open();
    void Close();
    void Error(int code, const QString &message);
    void EnableMenuItems();
    // menu: an object over the search menu, valid during the signal only.
    void MenuChanged(MacOSXMenu *menu, int item);
    void KeyDown(const QString &key);   // declared for subclasses; never emitted

protected:
    // Reports a failure: Error(code, "<call> failed with error #<code>") and the log.
    // A code of 0 does nothing.
    virtual void HandleError(int code, const QString &callName);
    // Reports a message: Error(0, message) and the log.
    virtual void HandleError(const QString &message);

private:
    bool HasCancelButton() const;
    void setHasCancelButton(bool value);
    void releaseUnplacedView();
    bool EventReceived(Notification what, QMenu *menu, int item);
    void RegisterCarbonEventHandlerForMenu(QMenu *menu);
    static void RegisterSearchField(MacOSXSearchField *field);
    static void UnregisterSearchField(MacOSXSearchField *field);
    static void LogError(int code, const QString &callName);
    static void LogError(const QString &message);

    static QList<MacOSXSearchField *> SearchFields;
    QPointer<QLineEdit> pHandle;     // the field widget (a SearchFieldView)
    QPointer<QWidget> MyContentView;
};
