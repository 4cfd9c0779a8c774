/*
 * Shows message boxes and file pickers through Qt, or in scripted mode answers them from queues
 * instead. Scripted answers are either Answer values or old-style button numbers, kept in one
 * queue in order, and file paths have their own queue. Every message and picker caption met in
 * scripted mode is recorded for shownTexts and lastShown. clearScript empties all three but leaves
 * scripted mode as it is. The old-style msgBox builds a Message from a button code and maps the
 * Answer back to a number.
 */
#include "platform/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <deque>
#include <variant>

namespace Dialogs {
namespace {
bool scripted = false;
std::deque<std::variant<Answer, int>> answers;
std::deque<QString> files;
QStringList shown;

void record(const Message &m)
{
    // A message with an explanation is recorded as the message, a newline, then the explanation.
    shown << (m.explanation.isEmpty() ? m.message : m.message + QLatin1Char('\n') + m.explanation);
}
} // namespace

void setScripted(bool on) { scripted = on; }
bool isScripted() { return scripted; }
void queueAnswer(Answer a) { answers.push_back(a); }
void queueAnswer(int oldStyleButton) { answers.push_back(oldStyleButton); }
void queueFile(const QString &path) { files.push_back(path); }
QStringList shownTexts() { return shown; }
QString lastShown() { return shown.isEmpty() ? QString() : shown.last(); }

void clearScript()
{
    answers.clear();
    files.clear();
    shown.clear();
}

Answer show(const Message &m, QWidget *parent)
{
    if (scripted) {
        record(m);
        // An empty queue answers with the action button.
        if (answers.empty())
            return Answer::Action;
        auto a = answers.front();
        answers.pop_front();
        if (auto *p = std::get_if<Answer>(&a))
            return *p;
        // An old-style number maps the way the old-style msgBox returns it: 2 to Cancel, 7 to
        // Alternate, anything else to Action.
        switch (std::get<int>(a)) {
        case 2: return Answer::Cancel;
        case 7: return Answer::Alternate;
        default: return Answer::Action;
        }
    }
    QMessageBox box(parent);
    // A default title is used when the Message has none.
    box.setWindowTitle(m.title.isEmpty() ? QStringLiteral("Trovella") : m.title);
    box.setText(m.message);
    box.setInformativeText(m.explanation);
    QAbstractButton *action = box.addButton(m.actionCaption, QMessageBox::AcceptRole);
    QAbstractButton *cancel = m.cancelVisible ? box.addButton(m.cancelCaption, QMessageBox::RejectRole) : nullptr;
    QAbstractButton *alternate =
        m.alternateVisible ? box.addButton(m.alternateCaption, QMessageBox::DestructiveRole) : nullptr;
    // The action button is the default, and the cancel button, when shown, is what Escape presses.
    box.setDefaultButton(qobject_cast<QPushButton *>(action));
    if (cancel)
        box.setEscapeButton(cancel);
    box.exec();
    // The null checks stop a button that was never added from matching a null clickedButton.
    if (box.clickedButton() == alternate && alternate)
        return Answer::Alternate;
    if (box.clickedButton() == cancel && cancel)
        return Answer::Cancel;
    // A box closed without any button click counts as Cancel when a cancel button is shown, and as
    // Action otherwise.
    if (!box.clickedButton() && cancel)
        return Answer::Cancel;
    return Answer::Action;
}

void msgBox(const QString &text, QWidget *parent)
{
    Message m;
    m.message = text;
    show(m, parent);
}

int msgBox(const QString &text, int buttons, const QString &title, QWidget *parent)
{
    Message m;
    m.message = text;
    m.title = title;
    // Codes 3 and 4 get Yes and No buttons, and codes 1 and 3 add a cancel button. So 3 shows Yes,
    // No and Cancel, and 4 shows only Yes and No.
    const bool yesNo = buttons == 3 || buttons == 4;
    if (yesNo) {
        m.actionCaption = QStringLiteral("Yes");
        m.alternateCaption = QStringLiteral("No");
        m.alternateVisible = true;
    }
    m.cancelVisible = buttons == 1 || buttons == 3;
    // A queued old-style number at the front is returned as it is, without going through show; a
    // queued Answer is taken by show and mapped below.
    if (scripted && !answers.empty() && std::holds_alternative<int>(answers.front())) {
        record(m);
        const int v = std::get<int>(answers.front());
        answers.pop_front();
        return v;
    }
    switch (show(m, parent)) {
    case Answer::Cancel: return 2;
    case Answer::Alternate: return 7;
    // The action button returns 6 in a Yes/No box and 1 otherwise: code 4 with Yes pressed gives
    // 6.
    default: return yesNo ? 6 : 1;
    }
}

namespace {
QString nextFile(const QString &caption)
{
    // Pickers record their caption the same way messages are recorded.
    shown << caption;
    // An empty file queue answers with an empty path.
    if (files.empty())
        return QString();
    QString f = files.front();
    files.pop_front();
    return f;
}
} // namespace

QString getOpenFile(const QString &caption, const QString &filter, QWidget *parent)
{
    if (scripted)
        return nextFile(caption);
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString getSaveFile(const QString &caption, const QString &defaultPath, QWidget *parent)
{
    if (scripted)
        return nextFile(caption);
    return QFileDialog::getSaveFileName(parent, caption, defaultPath);
}

QString getFolder(const QString &caption, QWidget *parent)
{
    if (scripted)
        return nextFile(caption);
    return QFileDialog::getExistingDirectory(parent, caption);
}

} // namespace Dialogs
