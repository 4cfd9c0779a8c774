/*
 * A line edit that reports what the user does to MacOSXSearchField::HandleEvent and falls back on
 * plain line-edit behaviour when no live field takes the report. It has a leading magnifier action
 * that pops up the search menu and a trailing cancel action. Both actions stay hidden until
 * changeAttributes sets their bits. Search menus are held with MacOSXMenu::RetainMenu/ReleaseMenu.
 * A registry shared by all fields, keyed by menu, sends each menu's update and command events to
 * the newest live field installed on it.
 */
#include "gui/controls/SearchFieldView.h"

#include <QAction>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "gui/controls/MacOSXMenu.h"
#include "gui/controls/MacOSXSearchField.h"

namespace {

using Notification = MacOSXSearchField::Notification;

// Draws afresh on each call: a grey ring with a round-capped handle toward the lower right, on a
// transparent 16x16 pixmap.
QIcon magnifierIcon()
{
    QPixmap pic(16, 16);
    pic.fill(Qt::transparent);
    QPainter p(&pic);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(96, 96, 96), 1.6));
    p.drawEllipse(QRectF(2.5, 2.5, 8, 8));
    p.setPen(QPen(QColor(96, 96, 96), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.6, 9.6), QPointF(13.5, 13.5));
    return QIcon(pic);
}

// A grey filled disc with a white cross on a transparent 16x16 pixmap.
QIcon cancelIcon()
{
    QPixmap pic(16, 16);
    pic.fill(Qt::transparent);
    QPainter p(&pic);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 150, 150));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    return QIcon(pic);
}

// Menus with search-field handlers, each with its fields in the order the
// handlers were installed.
QHash<QMenu *, QList<QPointer<QLineEdit>>> &menuHandlers()
{
    // Built on first use and shared by every field; an entry is removed when its menu is
    // destroyed.
    static QHash<QMenu *, QList<QPointer<QLineEdit>>> handlers;
    return handlers;
}

// Offers a menu event to the installed handlers, newest first, until a live
// field takes it.
void offerMenuEvent(QMenu *menu, Notification what, QMenu *itemMenu, int item)
{
    // Works on a copy, so a handler installed while an event is being handled does not change this
    // pass.
    const QList<QPointer<QLineEdit>> fields = menuHandlers().value(menu);
    // Goes from the end of the list, so the latest install is asked first. A destroyed field reads
    // as null and is skipped. If no field returns true, the event is dropped.
    for (int i = int(fields.size()) - 1; i >= 0; --i)
        if (fields.at(i) && MacOSXSearchField::HandleEvent(fields.at(i), what, itemMenu, item))
            return;
}

// Depth first: the menu that directly holds the action, searching submenus in action order; only a
// submenu that is the menu itself is skipped.
QMenu *menuHolding(QMenu *menu, QAction *action)
{
    if (menu->actions().contains(action))
        return menu;
    for (QAction *a : menu->actions())
        if (a->menu() && a->menu() != menu)
            if (QMenu *found = menuHolding(a->menu(), action))
                return found;
    return nullptr;
}

} // namespace

SearchFieldView::SearchFieldView(QWidget *parent)
    : QLineEdit(parent)
{
    // Hidden until changeAttributes turns on its bit.
    m_searchIcon = addAction(magnifierIcon(), QLineEdit::LeadingPosition);
    m_searchIcon->setObjectName(QStringLiteral("searchIcon"));
    m_searchIcon->setVisible(false);
    m_cancel = addAction(cancelIcon(), QLineEdit::TrailingPosition);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setVisible(false);
    connect(m_searchIcon, &QAction::triggered, this, &SearchFieldView::popUpMenu);
    connect(m_cancel, &QAction::triggered, this, &SearchFieldView::cancelClicked);
    // textEdited fires only for user edits, not setText, so text set by code is never reported.
    connect(this, &QLineEdit::textEdited, this,
            [this]() { MacOSXSearchField::HandleEvent(this, Notification::TextChanged); });
}

SearchFieldView::~SearchFieldView()
{
    // Releases the reference taken in setSearchMenu; the QPointer reads null if the menu is
    // already gone.
    if (QMenu *menu = m_menu.data())
        MacOSXMenu::ReleaseMenu(menu);
}

void SearchFieldView::changeAttributes(int set, int clear)
{
    // Set is applied before clear, so a bit in both ends cleared. Example: attributes 1, set 2,
    // clear 1 gives (1|2)&~1 = 2: icon shown, cancel hidden.
    m_attributes = (m_attributes | set) & ~clear;
    m_cancel->setVisible(m_attributes & CancelAttribute);
    m_searchIcon->setVisible(m_attributes & SearchIconAttribute);
}

void SearchFieldView::setSearchMenu(QMenu *menu)
{
    // Without this early return, setting the same menu again would release the reference it had
    // just retained.
    if (menu == m_menu.data())
        return;
    // The new menu is retained before the old one is released.
    MacOSXMenu::RetainMenu(menu);
    QMenu *old = m_menu.data();
    m_menu = menu;
    if (old)
        MacOSXMenu::ReleaseMenu(old);
}

void SearchFieldView::setVisibleFlag(bool visible)
{
    m_visible = visible;
    // Without a parent widget only the flag is stored.
    if (parentWidget())
        setVisible(visible);
}

void SearchFieldView::installMenuHandler(QMenu *menu, QLineEdit *field)
{
    if (!menu)
        return;
    auto &handlers = menuHandlers();
    // Signals are connected only on the first install per menu; later installs just append, so
    // each event is offered once.
    if (!handlers.contains(menu)) {
        QObject::connect(menu, &QMenu::aboutToShow, menu,
                         [menu]() { offerMenuEvent(menu, Notification::MenuUpdate, menu, 0); });
        QObject::connect(menu, &QMenu::triggered, menu, [menu](QAction *action) {
            QMenu *holder = menuHolding(menu, action);
            if (holder)
                offerMenuEvent(menu, Notification::MenuCommand, holder,
                               int(holder->actions().indexOf(action)) + 1);
        });
        // Without this, a later menu at the same address would inherit stale fields and skip its
        // connections.
        QObject::connect(menu, &QObject::destroyed, [menu]() { menuHandlers().remove(menu); });
    }
    // Installing the same field twice lists it twice.
    handlers[menu].append(QPointer<QLineEdit>(field));
}

void SearchFieldView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A taken Return does not reach QLineEdit, so returnPressed is not emitted.
        if (MacOSXSearchField::HandleEvent(this, Notification::TextAccepted)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// A popup opening over the field or the window losing activation moves no focus.
static bool movesFocus(Qt::FocusReason reason)
{
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

void SearchFieldView::focusInEvent(QFocusEvent *event)
{
    if (movesFocus(event->reason()))
        MacOSXSearchField::HandleEvent(this, Notification::GotFocus);
    QLineEdit::focusInEvent(event);
}

void SearchFieldView::focusOutEvent(QFocusEvent *event)
{
    if (movesFocus(event->reason()))
        MacOSXSearchField::HandleEvent(this, Notification::LostFocus);
    QLineEdit::focusOutEvent(event);
}

void SearchFieldView::popUpMenu()
{
    QMenu *menu = m_menu.data();
    if (!menu)
        return;
    // Default: just below the field's left edge, used when no tool button shows the icon.
    QPoint at(0, height());
    // Finds the tool button the line edit made for the icon, so the menu opens under that icon.
    for (QObject *o : m_searchIcon->associatedObjects())
        if (auto *button = qobject_cast<QToolButton *>(o))
            at = button->mapTo(this, QPoint(0, button->height()));
    menu->popup(mapToGlobal(at));
}

void SearchFieldView::cancelClicked()
{
    if (MacOSXSearchField::HandleEvent(this, Notification::CancelClicked))
        return;
    // No live field: the field's own behaviour.
    clear();
    // Hides the cancel button once the text is gone.
    changeAttributes(0, CancelAttribute);
}
