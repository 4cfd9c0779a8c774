/*
 * Answers the program's modal windows from inside their own loops. An event filter on the
 * application object watches Show events of top-level windows that run a modal loop and records
 * what each one shows. On a zero-delay timer it then answers it: message boxes from a queue of
 * answers or keys, file dialogs from a queue of paths, and other windows by the first script
 * queued under their objectName, after which they are ended. The queues and records are shared by
 * this file's functions. install must run after the application object exists, and clear separates
 * one test from the next.
 */
#include "ModalScript.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>
#include <utility>
#include <variant>

#include "UserInput.h"
#include "gui/platform/ModalShow.h"

namespace ModalScript {
namespace {

// Wraps a key code so the variant can tell a key press apart from an old-style button number,
// which is also an int.
struct Key {
    int key;
};
// Consumed from the front, and only by message boxes with more than one button.
std::deque<std::variant<Dialogs::Answer, int, Key>> answers;
QStringList pressed;
std::deque<QString> files;
QList<FileDialogShown> fileDialogsShown;
std::deque<std::pair<QString, std::function<void(QWidget *)>>> scripts;
QStringList texts;
QStringList windows;

// A missing or covered button is reported as a test failure and nothing is pressed, so the box
// stays open for endWindow to handle.
void press(QWidget *window, QAbstractButton *button)
{
    if (!button) {
        ADD_FAILURE() << "no button to answer " << window->metaObject()->className() << " with";
        return;
    }
    if (!UserInput::click(button))
        ADD_FAILURE() << "the button \"" << button->text().toStdString() << "\" is covered";
}

// The QPointer becomes null once the window is deleted, so a deleted window counts as closed.
bool stillOpen(const QPointer<QWidget> &w) { return w && w->isVisible(); }

// Returns the first button, in the box's order, whose role matches, with Yes counting as Accept
// and No as Destructive. Example: a Yes/No box asked for DestructiveRole gives its No button.
QAbstractButton *buttonOfRole(QMessageBox *box, QMessageBox::ButtonRole role)
{
    for (QAbstractButton *b : box->buttons()) {
        const QMessageBox::ButtonRole r = box->buttonRole(b);
        if (r == role)
            return b;
        // Yes/No boxes of Qt's own dialogs.
        if (role == QMessageBox::AcceptRole && r == QMessageBox::YesRole)
            return b;
        if (role == QMessageBox::DestructiveRole && r == QMessageBox::NoRole)
            return b;
    }
    return nullptr;
}

// The key goes to the focused control when it lies inside the box, otherwise to the box itself. A
// button the key activates has its caption recorded through buttonClicked.
void answerBoxByKey(QMessageBox *box, int key)
{
    QPointer<QWidget> b(box);
    QWidget *focus = QApplication::focusWidget();
    QWidget *target = focus && (focus == box || box->isAncestorOf(focus)) ? focus : box;
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [](QAbstractButton *clicked) { pressed << clicked->text(); });
    QTest::keyClick(target, Qt::Key(key));
    // If the box is still open 20 ms later, the key failed to answer it. The test fails and the
    // default button (or the first one) is pressed so the loop can end.
    QTimer::singleShot(20, [b, key] {
        if (!stillOpen(b))
            return;
        auto *open = static_cast<QMessageBox *>(b.data());
        ADD_FAILURE() << "the key " << QKeySequence(key).toString().toStdString() << " left the box \""
                      << open->text().toStdString() << "\" open";
        QAbstractButton *def = open->defaultButton() ? open->defaultButton() : open->buttons().value(0);
        press(open, def);
    });
}

void answerBox(QMessageBox *box)
{
    QAbstractButton *button = nullptr;
    // A queued key is taken only by a box with a choice; a one-button notice leaves it queued for
    // the next box.
    if (!answers.empty() && box->buttons().size() > 1) {
        if (auto *k = std::get_if<Key>(&answers.front())) {
            const int key = k->key;
            answers.pop_front();
            answerBoxByKey(box, key);
            return;
        }
    }
    // A notice with one button leaves nothing to choose: it takes no queued answer.
    if (answers.empty() || box->buttons().size() == 1) {
        button = box->defaultButton();
        if (!button)
            button = box->buttons().value(0);
    } else {
        // Old-style numbers map as 2 to Cancel, 7 to Alternate, and any other number (such as 1 or
        // 6) to Action. Example: queueAnswer(7) on a Yes/No box gives Alternate, then
        // DestructiveRole, then No.
        auto a = answers.front();
        answers.pop_front();
        Dialogs::Answer answer = Dialogs::Answer::Action;
        if (auto *p = std::get_if<Dialogs::Answer>(&a))
            answer = *p;
        else if (std::get<int>(a) == 2)
            answer = Dialogs::Answer::Cancel;
        else if (std::get<int>(a) == 7)
            answer = Dialogs::Answer::Alternate;
        switch (answer) {
        case Dialogs::Answer::Cancel:
            button = buttonOfRole(box, QMessageBox::RejectRole);
            break;
        case Dialogs::Answer::Alternate:
            button = buttonOfRole(box, QMessageBox::DestructiveRole);
            break;
        default:
            button = buttonOfRole(box, QMessageBox::AcceptRole);
            break;
        }
    }
    // A caption is recorded only when a button was found; press reports the failure otherwise.
    if (button)
        pressed << button->text();
    press(box, button);
}

void answerAgainWhenInFront(QFileDialog *dialog);

// An empty queue or an empty path cancels the dialog. Otherwise the path is put in the name field
// and Open, or Save when there is no Open, is pressed.
void answerFileDialog(QFileDialog *dialog)
{
    QString path;
    if (!files.empty()) {
        path = files.front();
        files.pop_front();
    }
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    if (!buttons) {
        ADD_FAILURE() << "a file dialog without buttons";
        dialog->reject();
        return;
    }
    if (path.isEmpty()) {
        press(dialog, buttons->button(QDialogButtonBox::Cancel));
        return;
    }
    // The user pastes the whole path into the name field and confirms it.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!name) {
        ADD_FAILURE() << "a file dialog without a name field";
        dialog->reject();
        return;
    }
    name->setFocus();
    name->setText(path);
    QAbstractButton *accept = buttons->button(QDialogButtonBox::Open);
    if (!accept)
        accept = buttons->button(QDialogButtonBox::Save);
    press(dialog, accept);
    // A dialog that stays (the user declined to replace a file, or the name
    // was refused) takes the next queued file, or Cancel, once it is in front again.
    answerAgainWhenInFront(dialog);
}

// Checks every 10 ms until the dialog is the active modal window again, for example after a
// replace-file box in front of it has closed, and then answers from the queue again. It stops once
// the dialog has closed.
void answerAgainWhenInFront(QFileDialog *dialog)
{
    QPointer<QWidget> d(dialog);
    QTimer::singleShot(10, dialog, [d] {
        if (!stillOpen(d))
            return;
        auto *fd = static_cast<QFileDialog *>(d.data());
        if (QApplication::activeModalWidget() != fd) {
            answerAgainWhenInFront(fd);
            return;
        }
        answerFileDialog(fd);
    });
}

// Tries ever stronger ways out: the close box, then Escape, then the only push button. A dialog
// still marked as running its loop is then ended with done(0) and reported as a failure.
void endWindow(const QPointer<QWidget> &w)
{
    if (!stillOpen(w))
        return;
    w->close();
    if (stillOpen(w))
        QTest::keyClick(w.data(), Qt::Key_Escape);
    if (stillOpen(w)) {
        // A window with one button (a notice) is left through that button.
        const QList<QPushButton *> buttons = w->findChildren<QPushButton *>();
        if (buttons.size() == 1)
            press(w.data(), buttons.first());
    }
    if (stillOpen(w)) {
        if (auto *d = qobject_cast<QDialog *>(w.data()); d && d->property(ModalShow::RunningProperty).toBool()) {
            ADD_FAILURE() << "the modal window " << w->objectName().toStdString() << " could not be left";
            d->done(0);
        }
    }
}

// Only the first script queued for this name runs, and it is removed before it runs, so a window
// shown again inside the script gets the next script. endWindow then closes whatever the script
// left open.
void answerWindow(QDialog *dialog)
{
    QPointer<QWidget> w(dialog);
    const QString name = dialog->objectName();
    for (auto it = scripts.begin(); it != scripts.end(); ++it) {
        if (it->first == name) {
            auto script = std::move(it->second);
            scripts.erase(it);
            script(dialog);
            break;
        }
    }
    endWindow(w);
}

// Message boxes and file dialogs always run a loop; the program's other windows count only while
// ModalShow has marked them as running.
bool runsModalLoop(QWidget *w)
{
    if (qobject_cast<QMessageBox *>(w) || qobject_cast<QFileDialog *>(w))
        return true;
    return w->property(ModalShow::RunningProperty).toBool();
}

class Watcher : public QObject {
public:
    // Always returns false, so the Show event still reaches the window; answering is deferred to
    // the timer below.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Show || !o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        if (!w->isWindow() || !runsModalLoop(w))
            return false;
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            const QString info = box->informativeText();
            texts << (info.isEmpty() ? box->text() : box->text() + QLatin1Char('\n') + info);
        } else if (auto *fd = qobject_cast<QFileDialog *>(w)) {
            // What the dialog asks: its prompt, which is its title when it has no other.
            auto *prompt = w->findChild<QLabel *>(QLatin1String(Dialogs::PromptLabel));
            texts << (prompt ? prompt->text() : w->windowTitle());
            fileDialogsShown << FileDialogShown{fd->directory().absolutePath(), fd->nameFilters()};
        } else {
            windows << w->objectName();
        }
        // The answer comes once the window's own loop runs.
        QPointer<QWidget> target(w);
        // With the window as the timer's context, the answer runs once the window's own event loop
        // processes events. It is skipped if the window was deleted or closed before then.
        QTimer::singleShot(0, w, [target] {
            if (!stillOpen(target))
                return;
            if (auto *box = qobject_cast<QMessageBox *>(target.data()))
                answerBox(box);
            else if (auto *fd = qobject_cast<QFileDialog *>(target.data()))
                answerFileDialog(fd);
            else
                answerWindow(static_cast<QDialog *>(target.data()));
        });
        return false;
    }
};

Watcher *watcher = nullptr;

} // namespace

void queueAnswer(Dialogs::Answer a) { answers.push_back(a); }
void queueAnswer(int oldStyleButton) { answers.push_back(oldStyleButton); }
void queueKey(int key) { answers.push_back(Key{key}); }
QStringList pressedButtons() { return pressed; }
void queueFile(const QString &path) { files.push_back(path); }
QStringList shownTexts() { return texts; }
QList<FileDialogShown> fileDialogs() { return fileDialogsShown; }
// Empty when nothing has been shown yet.
QString lastShown() { return texts.isEmpty() ? QString() : texts.last(); }

void queueScript(const QString &windowName, std::function<void(QWidget *)> script)
{
    scripts.emplace_back(windowName, std::move(script));
}

QStringList shownWindows() { return windows; }

void clearScript()
{
    answers.clear();
    files.clear();
    texts.clear();
    fileDialogsShown.clear();
    pressed.clear();
}

void clearWindows()
{
    scripts.clear();
    windows.clear();
}

void clear()
{
    clearScript();
    clearWindows();
}

// Removing the filter before installing it leaves exactly one registration of the watcher, even
// when install runs more than once.
void install()
{
    if (!watcher)
        watcher = new Watcher;
    QCoreApplication::instance()->removeEventFilter(watcher);
    QCoreApplication::instance()->installEventFilter(watcher);
}

} // namespace ModalScript
