#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QWidget;

// A thin object over one pop-up menu (a QMenu). Several objects may hold the
// same menu; the menu counts its holders (RetainMenu / ReleaseMenu) and is
// disposed of when the last one lets go. An object that holds a menu owns
// exactly one reference; a search field that is given the menu takes its own.
//
// Items are numbered from 1; a separator is an item whose text is "-".
// A failed operation (for instance an item number that does not exist)
// emits Error(status) and ends with its neutral result (false, 0, empty text,
// nullptr). While the object holds no menu every operation is neutral and
// reports nothing.
class MacOSXMenu : public QObject {
    Q_OBJECT
public:
    // Status codes reported through Error().
    enum Status { noErr = 0, paramErr = -50, menuItemNotFoundErr = -5620 };

    MacOSXMenu();                          // a new, empty menu
    explicit MacOSXMenu(QMenu *handle);    // adopts an existing menu (nullptr: holds none)
    ~MacOSXMenu() override;                // gives the object's reference back
    void Destructor();                     // the same, callable early; a second call does nothing

    QMenu *Handle() const;                 // the menu, nullptr while none is held
    operator QMenu *() const { return Handle(); }

    void Append(const QString &text);
    void AppendSeparator();                        // Append("-")
    void Insert(int item, const QString &text);    // the new item becomes number item
    void InsertSeparator(int item);                // Insert(item, "-")
    void Remove(int item);
    int Count() const;

    QString Text(int item);
    void setText(int item, const QString &text);
    bool Checked(int item) const;
    void setChecked(int item, bool value);
    bool Enabled(int item);
    void setEnabled(int item, bool value);
    int Indent(int item);
    void setIndent(int item, int level);

    // Replace the item's text style by that one style (Normal: plain).
    void SetItemTextBold(int item);
    void SetItemTextNormal(int item);
    void SetItemTextItalic(int item);
    void SetItemTextUnderline(int item);
    void SetItemTextOutline(int item);
    void SetItemTextShadow(int item);
    void SetItemTextCondense(int item);
    void SetItemTextExtend(int item);
    // Test the item's text style (Normal: no style bit at all).
    bool TextBold(int item) const;
    bool TextNormal(int item) const;
    bool TextItalic(int item) const;
    bool TextUnderline(int item) const;
    bool TextCondense(int item) const;
    bool TextExtend(int item) const;
    bool TextOutline(int item) const;
    bool TextShadow(int item) const;

    // A new object over a copy of the menu; nullptr when none is held.
    std::unique_ptr<MacOSXMenu> Clone();
    // The item's submenu in a new object; nullptr when the item has none.
    std::unique_ptr<MacOSXMenu> Submenu(int item);
    // Attaches the menu of the given object to the item (the item holds its own reference).
    void setSubmenu(int item, MacOSXMenu *menu);

    // Pops the menu up with its first item at (x, y), given in the coordinates
    // of the widget port (screen coordinates when port is nullptr), waits for
    // the user and returns the chosen item number, or 0 when nothing was chosen.
    int Show(int y, int x, QWidget *port = nullptr);

    // The menu's reference count, shared by every holder.
    static void RetainMenu(QMenu *menu);
    static void ReleaseMenu(QMenu *menu);
    static int RetainCount(QMenu *menu);   // 0 for a menu that is gone or unknown

signals:
    void Error(int code);   // a menu operation failed with that status
    void Open();            // the object has just taken hold of a menu (after construction: never seen)

private:
    void adopt(QMenu *handle);
    void SetStyle(int item, int style);
    bool TestStyle(int item, int bits) const;
    bool report(int status);                // emits Error for a status other than 0; true when 0

    QPointer<QMenu> pHandle;
    int LastMenuID = 0;
};
