/*
 * Wraps a QMenu behind 1-based item numbers and numeric status codes, with one reference count per
 * menu kept in a static hash keyed by the menu pointer. CreateNewMenu starts a menu at 1.
 * RetainMenu adds one, starting an outside menu at 2 so that its holders alone never bring it to
 * zero. ReleaseMenu takes one away, and at zero it gives back every submenu the items hold and
 * deletes the menu. Each MacOSXMenu holds one reference through adopt and gives it back in
 * Destructor, and each item with a submenu holds a reference of its own. Style bits, indent and
 * menu ID live as dynamic properties on the actions and the menu.
 */
#include "gui/controls/MacOSXMenu.h"

#include <QAction>
#include <QFont>
#include <QHash>
#include <QMenu>
#include <QSet>
#include <QWidget>

namespace {

// Style bits of an item's text.
enum StyleBits { Plain = 0, Bold = 1, Italic = 2, Underline = 4, Outline = 8, Shadow = 16, Condense = 32, Extend = 64 };

// Dynamic property names: the style bits and indent level sit on each QAction, and the menu ID
// sits on the QMenu.
const char *const kStyle = "trovellaStyle";
const char *const kIndent = "trovellaIndent";
const char *const kMenuID = "trovellaMenuID";
// "-" works both ways: makeItem and setText turn it into a separator, and Text reports any
// separator as "-".
const QString kSeparator = QStringLiteral("-");

// The reference counts of every menu a holder has touched. A menu made by
// MacOSXMenu starts with its creation reference; a menu made elsewhere counts
// its maker's reference too, so it is never disposed of here.
QHash<QMenu *, int> &refs()
{
    // An entry is removed when its menu's destroyed signal fires, so a deleted menu reads 0 from
    // RetainCount.
    static QHash<QMenu *, int> counts;
    return counts;
}

QMenu *CreateNewMenu()
{
    // No parent, so only the counts kept here decide when the menu is deleted.
    QMenu *menu = new QMenu();
    refs().insert(menu, 1);
    // The lambda keeps only the pointer value, as the key to remove; it never dereferences it.
    QObject::connect(menu, &QObject::destroyed, [menu]() { refs().remove(menu); });
    return menu;
}

QAction *itemAt(QMenu *menu, int item)
{
    // Item 1 is actions()[0]; 0, a negative number or one past the end gives nullptr, so with 3
    // items item 4 finds nothing.
    if (!menu || item < 1)
        return nullptr;
    const QList<QAction *> actions = menu->actions();
    return item <= actions.size() ? actions.at(item - 1) : nullptr;
}

QAction *makeItem(QMenu *menu, const QString &text)
{
    // Parented to the menu, so the action goes with the menu unless Remove deletes it first.
    QAction *action = new QAction(menu);
    if (text == kSeparator)
        action->setSeparator(true);
    else
        action->setText(text);
    return action;
}

void applyStyle(QAction *action, int bits)
{
    // All bits are kept in the property even though Outline and Shadow change nothing in the font;
    // TestStyle reads the property, not the font.
    action->setProperty(kStyle, bits);
    // A fresh font, so every call replaces the whole style instead of adding to it; Condense wins
    // when Extend is also set.
    QFont font;
    font.setBold(bits & Bold);
    font.setItalic(bits & Italic);
    font.setUnderline(bits & Underline);
    if (bits & Condense)
        font.setStretch(QFont::Condensed);
    else if (bits & Extend)
        font.setStretch(QFont::Expanded);
    action->setFont(font);
}

// Depth-first through the submenus; seen stops cycles and second visits.
bool reaches(QMenu *from, QMenu *target, QSet<QMenu *> &seen)
{
    if (from == target)
        return true;
    if (!from || seen.contains(from))
        return false;
    seen.insert(from);
    for (QAction *a : from->actions())
        if (a->menu() && reaches(a->menu(), target, seen))
            return true;
    return false;
}

void detachSubmenu(QAction *action)
{
    // The action lets go of the submenu before it is released, so it never points at a menu that
    // ReleaseMenu may have deleted.
    if (QMenu *sub = action->menu()) {
        action->setMenu(nullptr);
        MacOSXMenu::ReleaseMenu(sub);
    }
}

} // namespace

// ---- reference counts

void MacOSXMenu::RetainMenu(QMenu *menu)
{
    if (!menu)
        return;
    auto it = refs().find(menu);
    if (it == refs().end()) {
        // One for the caller and one for the menu's maker, which this table never sees: releasing
        // it once brings it back to 1, so it is not deleted here.
        refs().insert(menu, 2);
        QObject::connect(menu, &QObject::destroyed, [menu]() { refs().remove(menu); });
    } else {
        ++it.value();
    }
}

void MacOSXMenu::ReleaseMenu(QMenu *menu)
{
    // A null or untracked menu, such as one already deleted, is ignored.
    auto it = refs().find(menu);
    if (!menu || it == refs().end())
        return;
    if (--it.value() > 0)
        return;
    // Erased before the submenus are released and the menu is deleted, so a cycle back to this
    // menu finds no entry.
    refs().erase(it);
    // Each submenu reference an item holds is given back, which may delete that submenu in turn.
    for (QAction *a : menu->actions())
        detachSubmenu(a);
    if (menu->isVisible())
        menu->deleteLater();   // still on screen: dispose of it when its tracking is over
    else
        delete menu;
}

int MacOSXMenu::RetainCount(QMenu *menu)
{
    return refs().value(menu, 0);
}

// ---- holding a menu

MacOSXMenu::MacOSXMenu()
{
    // CreateNewMenu gives 1, adopt makes it 2, and the release below leaves exactly the object's
    // 1.
    QMenu *created = CreateNewMenu();
    adopt(created);
    ReleaseMenu(created);   // the creation reference: the object keeps its own
}

MacOSXMenu::MacOSXMenu(QMenu *handle)
{
    // An outside menu not yet counted starts at 2; a counted one gains 1.
    adopt(handle);
}

void MacOSXMenu::adopt(QMenu *handle)
{
    if (!handle)
        return;
    RetainMenu(handle);
    pHandle = handle;
    emit Open();
}

MacOSXMenu::~MacOSXMenu()
{
    Destructor();
}

void MacOSXMenu::Destructor()
{
    // The handle is cleared before the release, so the object never reports a menu being deleted;
    // a menu deleted elsewhere leaves the QPointer null, and nothing is released.
    if (QMenu *menu = pHandle.data()) {
        pHandle = nullptr;
        ReleaseMenu(menu);
    }
    pHandle = nullptr;
}

QMenu *MacOSXMenu::Handle() const
{
    return pHandle.data();
}

bool MacOSXMenu::report(int status)
{
    // The single place where a failing status becomes an Error signal.
    if (status != noErr)
        emit Error(status);
    return status == noErr;
}

// ---- items

void MacOSXMenu::Append(const QString &text)
{
    if (!pHandle)
        return;
    pHandle->addAction(makeItem(pHandle, text));
}

void MacOSXMenu::AppendSeparator()
{
    Append(kSeparator);
}

void MacOSXMenu::Insert(int item, const QString &text)
{
    if (!pHandle)
        return;
    // Item 0 or below reports paramErr. With 3 items, Insert(2) goes before the old item 2 and
    // becomes item 2; Insert(9) finds no item, and insertAction with nullptr appends it as item 4.
    if (item < 1) {
        report(paramErr);
        return;
    }
    // The new item goes after item - 1; past the end it is appended.
    QAction *before = itemAt(pHandle, item);
    pHandle->insertAction(before, makeItem(pHandle, text));
}

void MacOSXMenu::InsertSeparator(int item)
{
    Insert(item, kSeparator);
}

void MacOSXMenu::Remove(int item)
{
    // A missing item, or no menu at all, is passed over without an Error.
    QAction *action = itemAt(pHandle, item);
    if (!action)
        return;
    pHandle->removeAction(action);
    // The submenu reference goes back before the action is deleted.
    detachSubmenu(action);
    delete action;
}

int MacOSXMenu::Count() const
{
    return pHandle ? int(pHandle->actions().size()) : 0;
}

QString MacOSXMenu::Text(int item)
{
    if (!pHandle)
        return QString();
    QAction *action = itemAt(pHandle, item);
    if (!report(action ? noErr : menuItemNotFoundErr))
        return QString();
    return action->isSeparator() ? kSeparator : action->text();
}

void MacOSXMenu::setText(int item, const QString &text)
{
    if (!pHandle)
        return;
    QAction *action = itemAt(pHandle, item);
    if (!report(action ? noErr : menuItemNotFoundErr))
        return;
    // "-" turns the item into a separator with empty text; any other text turns a separator back
    // into an ordinary item.
    action->setSeparator(text == kSeparator);
    action->setText(text == kSeparator ? QString() : text);
}

bool MacOSXMenu::Checked(int item) const
{
    QAction *action = itemAt(pHandle, item);
    // False for an item that is not checkable, and for a missing one, without an Error.
    return action && action->isCheckable() && action->isChecked();
}

void MacOSXMenu::setChecked(int item, bool value)
{
    QAction *action = itemAt(pHandle, item);
    if (!action)
        return;
    // true makes the item checkable; false on an item that is not checkable leaves it so, and a
    // checkable item stays checkable.
    action->setCheckable(value || action->isCheckable());
    action->setChecked(value);
}

bool MacOSXMenu::Enabled(int item)
{
    if (!pHandle)
        return false;
    QAction *action = itemAt(pHandle, item);
    if (!report(action ? noErr : menuItemNotFoundErr))
        return false;
    return action->isEnabled();
}

void MacOSXMenu::setEnabled(int item, bool value)
{
    if (!pHandle)
        return;
    QAction *action = itemAt(pHandle, item);
    if (!report(action ? noErr : menuItemNotFoundErr))
        return;
    action->setEnabled(value);
}

int MacOSXMenu::Indent(int item)
{
    if (!pHandle)
        return 0;
    QAction *action = itemAt(pHandle, item);
    if (!report(action ? noErr : menuItemNotFoundErr))
        return 0;
    // 0 for an item whose indent was never set.
    return action->property(kIndent).toInt();
}

void MacOSXMenu::setIndent(int item, int level)
{
    if (!pHandle)
        return;
    QAction *action = itemAt(pHandle, item);
    if (!report(action ? noErr : menuItemNotFoundErr))
        return;
    action->setProperty(kIndent, level);
}

// ---- text styles

void MacOSXMenu::SetStyle(int item, int style)
{
    if (QAction *action = itemAt(pHandle, item))
        applyStyle(action, style);
}

bool MacOSXMenu::TestStyle(int item, int bits) const
{
    QAction *action = itemAt(pHandle, item);
    if (!action)
        return false;
    const int style = action->property(kStyle).toInt();
    // Plain means no bits at all; any other test needs every bit asked for, so with a stored style
    // of 3 (Bold and Italic) TextBold is true and TextNormal false.
    if (bits == Plain)
        return style == Plain;
    return (style & bits) == bits;
}

// Each setter replaces the whole style: SetItemTextBold then SetItemTextItalic leaves Italic
// alone.
void MacOSXMenu::SetItemTextBold(int item) { SetStyle(item, Bold); }
void MacOSXMenu::SetItemTextNormal(int item) { SetStyle(item, Plain); }
void MacOSXMenu::SetItemTextItalic(int item) { SetStyle(item, Italic); }
void MacOSXMenu::SetItemTextUnderline(int item) { SetStyle(item, Underline); }
void MacOSXMenu::SetItemTextOutline(int item) { SetStyle(item, Outline); }
void MacOSXMenu::SetItemTextShadow(int item) { SetStyle(item, Shadow); }
void MacOSXMenu::SetItemTextCondense(int item) { SetStyle(item, Condense); }
void MacOSXMenu::SetItemTextExtend(int item) { SetStyle(item, Extend); }
bool MacOSXMenu::TextBold(int item) const { return TestStyle(item, Bold); }
bool MacOSXMenu::TextNormal(int item) const { return TestStyle(item, Plain); }
bool MacOSXMenu::TextItalic(int item) const { return TestStyle(item, Italic); }
bool MacOSXMenu::TextUnderline(int item) const { return TestStyle(item, Underline); }
bool MacOSXMenu::TextCondense(int item) const { return TestStyle(item, Condense); }
bool MacOSXMenu::TextExtend(int item) const { return TestStyle(item, Extend); }
bool MacOSXMenu::TextOutline(int item) const { return TestStyle(item, Outline); }
bool MacOSXMenu::TextShadow(int item) const { return TestStyle(item, Shadow); }

// ---- copies and submenus

std::unique_ptr<MacOSXMenu> MacOSXMenu::Clone()
{
    if (!pHandle)
        return nullptr;
    // Items, their states and properties are copied, but submenus are shared, each gaining a
    // reference for the copy's item.
    QMenu *copy = CreateNewMenu();
    copy->setTitle(pHandle->title());
    copy->setProperty(kMenuID, pHandle->property(kMenuID));
    for (QAction *a : pHandle->actions()) {
        QAction *b = makeItem(copy, a->isSeparator() ? kSeparator : a->text());
        b->setCheckable(a->isCheckable());
        b->setChecked(a->isChecked());
        b->setEnabled(a->isEnabled());
        b->setProperty(kIndent, a->property(kIndent));
        applyStyle(b, a->property(kStyle).toInt());
        if (QMenu *sub = a->menu()) {
            RetainMenu(sub);
            b->setMenu(sub);
        }
        copy->addAction(b);
    }
    // The copy is at 1, the new object makes it 2, and the release leaves the object's single
    // reference.
    auto clone = std::make_unique<MacOSXMenu>(copy);
    ReleaseMenu(copy);
    return clone;
}

std::unique_ptr<MacOSXMenu> MacOSXMenu::Submenu(int item)
{
    if (!pHandle)
        return nullptr;
    QAction *action = itemAt(pHandle, item);
    // An item without a submenu gives nullptr without an Error.
    if (!report(action ? noErr : menuItemNotFoundErr) || !action->menu())
        return nullptr;
    // The new object takes its own reference to the submenu.
    return std::make_unique<MacOSXMenu>(action->menu());
}

void MacOSXMenu::setSubmenu(int item, MacOSXMenu *menu)
{
    // A null menu, an empty object, or no menu held here returns without an Error.
    if (!menu || !menu->Handle() || !pHandle)
        return;
    QAction *action = itemAt(pHandle, item);
    if (!report(action ? noErr : menuItemNotFoundErr))
        return;
    QSet<QMenu *> seen;
    if (reaches(menu->Handle(), pHandle, seen)) {   // a menu cannot hold itself
        report(paramErr);
        return;
    }
    QMenu *sub = menu->Handle();
    // Retained before the old submenu is detached, so attaching the same menu again never takes
    // its count to zero in between.
    RetainMenu(sub);
    detachSubmenu(action);
    action->setMenu(sub);
    // Counts this object's attachments and stores the count on its menu, where Clone copies it.
    ++LastMenuID;
    pHandle->setProperty(kMenuID, LastMenuID);
}

// ---- pop-up

int MacOSXMenu::Show(int y, int x, QWidget *port)
{
    if (!pHandle)
        return 0;
    // The arguments come as y then x; a port maps them from its own coordinates to the screen.
    const QPoint point = port ? port->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
    QAction *first = itemAt(pHandle, 1);
    // exec blocks until the user chooses or dismisses; passing the first item places that item at
    // the point.
    QAction *chosen = pHandle->exec(point, first);
    // The menu may have been deleted while exec ran, and the QPointer then reads null.
    if (!chosen || !pHandle)
        return 0;
    // An action chosen in a submenu is not among this menu's actions, so indexOf gives -1 and the
    // result is 0.
    const int index = int(pHandle->actions().indexOf(chosen));
    return index < 0 ? 0 : index + 1;
}
