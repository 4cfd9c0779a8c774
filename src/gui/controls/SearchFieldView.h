#pragma once

#include <QLineEdit>
#include <QPointer>

class QAction;
class QMenu;

// The field widget of a MacOSXSearchField: a line edit with a magnifier icon
// on the left that opens the search menu and a cancel button on the right.
// It reports what the user does to MacOSXSearchField::HandleEvent and, when no
// live search field takes a report, carries on as a plain field would.
class SearchFieldView : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchFieldView(QWidget *parent = nullptr);
    ~SearchFieldView() override;

    QAction *searchIcon() const { return m_searchIcon; }
    QAction *cancelButton() const { return m_cancel; }

    // Attribute bits: 1 the cancel button, 2 the search icon.
    enum { CancelAttribute = 1, SearchIconAttribute = 2 };
    int attributes() const { return m_attributes; }
    void changeAttributes(int set, int clear);

    // The search menu (the field holds its own reference); nullptr detaches.
    QMenu *searchMenu() const { return m_menu.data(); }
    void setSearchMenu(QMenu *menu);

    // Visibility wanted by the holder; a field without a parent widget is
    // never shown (it would become a window of its own).
    bool visibleFlag() const { return m_visible; }
    void setVisibleFlag(bool visible);
    bool activeFlag() const { return m_active; }
    void setActiveFlag(bool active) { m_active = active; }

    // Routes the triggers and the updating of a search menu to the live field
    // that installed a handler on it most recently.
    static void installMenuHandler(QMenu *menu, QLineEdit *field);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void popUpMenu();
    void cancelClicked();

    QAction *m_searchIcon;
    QAction *m_cancel;
    QPointer<QMenu> m_menu;
    int m_attributes = 0;
    bool m_visible = true;
    bool m_active = false;
};
