/*
 * Wraps a SearchFieldView made by Create and keeps a class-wide list of live wrappers, so
 * HandleEvent can find the wrapper for a field widget and turn its notifications into signals.
 * Create makes the widget, registers the wrapper, and places the widget in a window's content view
 * when one is given. Destroy and the destructor unregister and delete the widget only when it has
 * no parent; otherwise its parent keeps it. With no widget the getters give 0, false or empty text
 * and most setters do nothing; setText reports an Error instead. Failures go through HandleError,
 * which emits Error and logs the message.
 */
#include "gui/controls/MacOSXSearchField.h"

#include <QMenu>

#include "gui/controls/MacOSXMenu.h"
#include "gui/controls/MacOSXSearchFieldModule.h"
#include "gui/controls/SearchFieldView.h"

namespace {

// Status of a call on a field widget or a window that is not there.
constexpr int paramErr = -50;

SearchFieldView *viewOf(const QPointer<QLineEdit> &handle)
{
    // Create only ever stores a SearchFieldView, so the cast holds; a null handle gives null.
    return static_cast<SearchFieldView *>(handle.data());
}

} // namespace

// Shared by every instance in registration order; FindSearchField searches it from the newest end.
QList<MacOSXSearchField *> MacOSXSearchField::SearchFields;

MacOSXSearchField::MacOSXSearchField(QObject *parent)
    : QObject(parent)
{
}

MacOSXSearchField::~MacOSXSearchField()
{
    // Unregistered first, so FindSearchField cannot return this object while it is being
    // destroyed.
    UnregisterSearchField(this);
    releaseUnplacedView();
}

// A field widget that was never placed in a window belongs to nobody else.
void MacOSXSearchField::releaseUnplacedView()
{
    // A placed widget is left to its parent; one already deleted leaves the QPointer null.
    if (QLineEdit *field = pHandle.data())
        if (!field->parentWidget())
            delete field;
}

QLineEdit *MacOSXSearchField::Handle() const
{
    return pHandle.data();
}

// ---- creation and placement

bool MacOSXSearchField::Create(QWidget *window)
{
    if (pHandle) {   // made already: the new field widget replaces the old one
        UnregisterSearchField(this);
        delete pHandle.data();
    }
    auto *view = new SearchFieldView();
    // Zero-sized at the origin until the frame setters give it a place and size.
    view->setGeometry(0, 0, 0, 0);
    if (!objectName().isEmpty())
        view->setObjectName(objectName());
    pHandle = view;
    // Registered before placing, so if placing fails the wrapper stays registered with an unplaced
    // widget, which Destroy or the destructor deletes.
    RegisterSearchField(this);
    if (window) {
        // A window whose content view cannot be found reports a message-only Error with code 0,
        // and Create returns false without emitting Open.
        MyContentView = MacOSXSearchFieldModule::GetContentViewForWindow(window);
        if (!MyContentView) {
            HandleError(QStringLiteral("Could not locate window's content view"));
            return false;
        }
        if (!AddToView(MyContentView))
            return false;
    }
    // With no window the widget exists but stays unplaced.
    emit Open();
    return true;
}

bool MacOSXSearchField::AddToView(QWidget *view)
{
    SearchFieldView *field = viewOf(pHandle);
    if (!field || !view) {
        HandleError(paramErr, QStringLiteral("HIViewAddSubview"));
        return false;
    }
    // setParent hides a widget, so the view's stored visibility flag is applied again below.
    field->setParent(view);
    field->move(0, 0);
    field->setVisibleFlag(field->visibleFlag());
    return true;
}

void MacOSXSearchField::Destroy()
{
    // Close comes before the widget goes, so receivers can still read Text; a placed widget is not
    // deleted here and stays with its parent.
    emit Close();
    UnregisterSearchField(this);
    releaseUnplacedView();
    pHandle = nullptr;
}

void MacOSXSearchField::SetFocus()
{
    if (QLineEdit *field = pHandle.data())
        field->setFocus(Qt::OtherFocusReason);
}

// ---- frame

int MacOSXSearchField::Left() const { return pHandle ? pHandle->geometry().x() : 0; }
// In the parent's coordinates; each of these is 0 while there is no widget.
int MacOSXSearchField::Top() const { return pHandle ? pHandle->geometry().y() : 0; }
int MacOSXSearchField::Width() const { return pHandle ? pHandle->geometry().width() : 0; }
int MacOSXSearchField::Height() const { return pHandle ? pHandle->geometry().height() : 0; }

void MacOSXSearchField::setLeft(int value)
{
    if (!pHandle)
        return;
    QRect r = pHandle->geometry();
    // Moves without resizing: (10, 20, 100, 22) with setLeft(30) becomes (30, 20, 100, 22).
    r.moveLeft(value);
    pHandle->setGeometry(r);
}

void MacOSXSearchField::setTop(int value)
{
    if (!pHandle)
        return;
    QRect r = pHandle->geometry();
    r.moveTop(value);
    pHandle->setGeometry(r);
}

void MacOSXSearchField::setWidth(int value)
{
    if (!pHandle)
        return;
    QRect r = pHandle->geometry();
    // Keeps the left edge and moves the right one.
    r.setWidth(value);
    pHandle->setGeometry(r);
}

void MacOSXSearchField::setHeight(int value)
{
    if (!pHandle)
        return;
    QRect r = pHandle->geometry();
    r.setHeight(value);
    pHandle->setGeometry(r);
}

// ---- properties

QString MacOSXSearchField::Placeholder() const
{
    return pHandle ? pHandle->placeholderText() : QString();
}

void MacOSXSearchField::setPlaceholder(const QString &text)
{
    if (pHandle)
        pHandle->setPlaceholderText(text);
}

bool MacOSXSearchField::Enabled() const
{
    return pHandle && pHandle->isEnabled();
}

void MacOSXSearchField::setEnabled(bool value)
{
    if (pHandle)
        pHandle->setEnabled(value);
}

bool MacOSXSearchField::HasCancelButton() const
{
    return pHandle && (viewOf(pHandle)->attributes() & SearchFieldView::CancelAttribute);
}

void MacOSXSearchField::setHasCancelButton(bool value)
{
    // The bit goes in the first argument to turn it on and in the second to turn it off.
    if (SearchFieldView *field = viewOf(pHandle))
        field->changeAttributes(value ? SearchFieldView::CancelAttribute : 0,
                                value ? 0 : SearchFieldView::CancelAttribute);
}

bool MacOSXSearchField::HasSearchIcon() const
{
    return pHandle && (viewOf(pHandle)->attributes() & SearchFieldView::SearchIconAttribute);
}

void MacOSXSearchField::setHasSearchIcon(bool value)
{
    if (SearchFieldView *field = viewOf(pHandle))
        field->changeAttributes(value ? SearchFieldView::SearchIconAttribute : 0,
                                value ? 0 : SearchFieldView::SearchIconAttribute);
}

bool MacOSXSearchField::Visible() const
{
    // Reads the view's stored flag, the one AddToView applies again after reparenting.
    return pHandle && viewOf(pHandle)->visibleFlag();
}

void MacOSXSearchField::setVisible(bool value)
{
    if (SearchFieldView *field = viewOf(pHandle))
        field->setVisibleFlag(value);
}

bool MacOSXSearchField::Active() const
{
    return pHandle && viewOf(pHandle)->activeFlag();
}

void MacOSXSearchField::setActive(bool value)
{
    if (SearchFieldView *field = viewOf(pHandle))
        field->setActiveFlag(value);
}

QString MacOSXSearchField::Text() const
{
    return pHandle ? pHandle->text() : QString();
}

void MacOSXSearchField::setText(const QString &text)
{
    // The only setter that reports a missing widget.
    if (!pHandle) {
        HandleError(paramErr, QStringLiteral("SetControlData"));
        return;
    }
    pHandle->setText(text);
}

int MacOSXSearchField::MaxWidth() const
{
    return pHandle ? pHandle->maximumWidth() : 0;
}

void MacOSXSearchField::setMaxWidth(int value)
{
    if (pHandle)
        pHandle->setMaximumWidth(value);
}

int MacOSXSearchField::MinWidth() const
{
    return pHandle ? pHandle->minimumWidth() : 0;
}

void MacOSXSearchField::setMinWidth(int value)
{
    if (pHandle)
        pHandle->setMinimumWidth(value);
}

std::unique_ptr<MacOSXMenu> MacOSXSearchField::Menu() const
{
    SearchFieldView *field = viewOf(pHandle);
    if (!field || !field->searchMenu())
        return nullptr;
    // The new wrapper retains the menu: an uncounted menu starts at 2 and keeps 1 after the
    // wrapper is released.
    return std::make_unique<MacOSXMenu>(field->searchMenu());
}

void MacOSXSearchField::setMenu(MacOSXMenu *menu)
{
    SearchFieldView *field = viewOf(pHandle);
    if (!field)
        return;
    // A null menu clears the field's menu; the handler is installed only for a real one.
    QMenu *handle = menu ? menu->Handle() : nullptr;
    field->setSearchMenu(handle);
    if (handle)
        RegisterCarbonEventHandlerForMenu(handle);
}

// ---- registry and events

void MacOSXSearchField::RegisterSearchField(MacOSXSearchField *field)
{
    // A wrapper already listed, or another over the same widget, is not added again, so the first
    // one keeps the widget.
    for (MacOSXSearchField *f : SearchFields)
        if (f == field || (f->Handle() && f->Handle() == field->Handle()))
            return;
    SearchFields.append(field);
}

void MacOSXSearchField::UnregisterSearchField(MacOSXSearchField *field)
{
    // Walks from the end so removeAt does not skip entries; every copy of the wrapper is removed.
    for (int i = int(SearchFields.size()) - 1; i >= 0; --i)
        if (SearchFields.at(i) == field)
            SearchFields.removeAt(i);
}

MacOSXSearchField *MacOSXSearchField::FindSearchField(QLineEdit *handle)
{
    if (!handle)
        return nullptr;
    for (int i = int(SearchFields.size()) - 1; i >= 0; --i)
        if (SearchFields.at(i)->Handle() == handle)
            return SearchFields.at(i);
    return nullptr;
}

void MacOSXSearchField::RegisterCarbonEventHandlerForMenu(QMenu *menu)
{
    // Hands the menu and the current widget to the view's installer.
    SearchFieldView::installMenuHandler(menu, pHandle.data());
}

bool MacOSXSearchField::HandleEvent(QLineEdit *handle, Notification what, QMenu *menu, int item)
{
    // A widget with no registered wrapper gives false.
    MacOSXSearchField *field = FindSearchField(handle);
    return field ? field->EventReceived(what, menu, item) : false;
}

bool MacOSXSearchField::EventReceived(Notification what, QMenu *menu, int item)
{
    // True for accepted text, cancel and menu notifications, false for focus and text changes;
    // HandleEvent passes the result back to its caller.
    switch (what) {
    case Notification::GotFocus:
        emit GotFocus();
        return false;
    case Notification::LostFocus:
        emit LostFocus();
        return false;
    case Notification::TextAccepted: {
        const QString text = Text();
        // Accepting empty text clears the search instead of searching for nothing.
        if (text.isEmpty())
            emit SearchCleared();
        else
            emit Search(text);
        return true;
    }
    case Notification::TextChanged:
        // The cancel button shows only while there is text.
        setHasCancelButton(!Text().isEmpty());
        // With LiveSearch every change searches at once, as accepting the text would.
        if (LiveSearch) {
            const QString text = Text();
            if (text.isEmpty())
                emit SearchCleared();
            else
                emit Search(text);
        }
        return false;
    case Notification::CancelClicked:
        // SearchCleared comes before the text is emptied, so receivers still see the old text.
        emit SearchCleared();
        if (pHandle)
            pHandle->setText(QString());
        setHasCancelButton(false);
        return true;
    case Notification::MenuCommand: {
        // The wrapper lives only for the signal, so receivers must not keep it; its release on
        // return balances its retain.
        MacOSXMenu wrapper(menu);
        emit MenuChanged(&wrapper, item);
        return true;
    }
    case Notification::MenuUpdate:
        emit EnableMenuItems();
        return true;
    }
    return false;
}

// ---- failures

void MacOSXSearchField::HandleError(int code, const QString &callName)
{
    // A status of 0 is not a failure and reports nothing.
    if (code == 0)
        return;
    // For example, HandleError(-50, "SetControlData") emits "SetControlData failed with error
    // #-50".
    emit Error(code, callName + QStringLiteral(" failed with error #") + QString::number(code));
    LogError(code, callName);
}

void MacOSXSearchField::HandleError(const QString &message)
{
    // The message-only form always reports, with code 0.
    emit Error(0, message);
    LogError(message);
}

void MacOSXSearchField::LogError(int code, const QString &callName)
{
    LogError(callName + QStringLiteral(" failed with error #") + QString::number(code));
}

void MacOSXSearchField::LogError(const QString &message)
{
    // Passed as a %s argument, so a % in the message is not read as a format directive.
    qWarning("%s", qUtf8Printable(message));
}
