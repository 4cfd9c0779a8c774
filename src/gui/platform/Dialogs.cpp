/*
 * Turns a Notice::Message into a QMessageBox with up to three buttons, runs it modally and maps
 * the button clicked back to an Answer. The numeric msgBox form and askDestructive wrap the same
 * show() in Notice::oldStyle and Notice::oldStyleResult, and installNoticeSink routes the core's
 * notices to show(). The three file dialogs share runFileDialog, which forces Qt's widget dialog
 * so the prompt can be added as a label.
 */
#include "gui/platform/Dialogs.h"

#include <QCoreApplication>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {
// The buttons' usual captions, which the core's messages bring in English.
[[maybe_unused]] const char *const kUsualCaptions[] = {
    QT_TRANSLATE_NOOP("Dialogs", "OK"),
    QT_TRANSLATE_NOOP("Dialogs", "Cancel"),
    QT_TRANSLATE_NOOP("Dialogs", "Yes"),
    QT_TRANSLATE_NOOP("Dialogs", "No"),
};

// A button's caption in the windows' language: a usual one translated, any
// other as it came (the windows translate their own).
QString shownCaption(const QString &caption)
{
    // QCoreApplication::translate returns the text unchanged when the catalog has no entry, so
    // captions other than those listed above pass through as given.
    return QCoreApplication::translate("Dialogs", caption.toUtf8().constData());
}
} // namespace

namespace Dialogs {

Answer show(const Message &m, QWidget *parent)
{
    QMessageBox box(parent);
    // An empty title falls back to the program's name.
    box.setWindowTitle(m.title.isEmpty() ? QStringLiteral("Trovella") : m.title);
    box.setTextFormat(Qt::PlainText);
    box.setText(m.message);
    box.setInformativeText(m.explanation);
    // setTextFormat covers only the main text. The informative label is found by the object name
    // QMessageBox gives it and, when found, made plain text too.
    if (auto *info = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        info->setTextFormat(Qt::PlainText);
    QAbstractButton *action = box.addButton(shownCaption(m.actionCaption), QMessageBox::AcceptRole);
    QAbstractButton *cancel = m.cancelVisible ? box.addButton(shownCaption(m.cancelCaption), QMessageBox::RejectRole) : nullptr;
    QAbstractButton *alternate =
        m.alternateVisible ? box.addButton(shownCaption(m.alternateCaption), QMessageBox::DestructiveRole) : nullptr;
    // Cancel and alternate buttons exist only when the message asks for them, so for those answers
    // this can return null. Every other answer maps to the action button.
    const auto buttonOf = [&](Answer a) -> QAbstractButton * {
        switch (a) {
        case Answer::Cancel: return cancel;
        case Answer::Alternate: return alternate;
        default: return action;
        }
    };
    // Return presses the default button, Escape the escape answer's; a
    // question that offers no escape answer stays until a button is chosen.
    QAbstractButton *def = buttonOf(m.defaultAnswer) ? buttonOf(m.defaultAnswer) : action;
    // A default answer whose button is not shown falls back to the action button. Buttons added
    // with a caption are push buttons, so the cast finds one.
    box.setDefaultButton(qobject_cast<QPushButton *>(def));
    def->setFocus();
    if (Notice::hasEscape(m))
        box.setEscapeButton(buttonOf(Notice::escapeOf(m)));
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    // When the box was left without a button, it answers with the message's escape answer.
    if (!clicked)
        return Notice::escapeOf(m);
    if (clicked == alternate)
        return Answer::Alternate;
    if (clicked == cancel)
        return Answer::Cancel;
    return Answer::Action;
}

// Differs from the numeric msgBox only in the true passed to Notice::oldStyle.
// Notice::oldStyleResult turns the Answer back into the old numeric result.
int askDestructive(const QString &text, int buttons, const QString &title, QWidget *parent)
{
    return Notice::oldStyleResult(buttons, show(Notice::oldStyle(text, buttons, title, true), parent));
}

namespace {

class MessageBoxSink : public Notice::Sink {
public:
    void tell(const Message &m) override { show(m); }
    Answer ask(const Message &m) override { return show(m); }
    void beep() override { QApplication::beep(); }
};

} // namespace

void installNoticeSink()
{
    // A function-local static lives until the program ends, so the pointer given to
    // Notice::setSink stays valid.
    static MessageBoxSink sink;
    Notice::setSink(&sink);
}

void msgBox(const QString &text, QWidget *parent)
{
    Message m;
    m.message = text;
    show(m, parent);
}

int msgBox(const QString &text, int buttons, const QString &title, QWidget *parent)
{
    return Notice::oldStyleResult(buttons, show(Notice::oldStyle(text, buttons, title), parent));
}

namespace {
QString runFileDialog(QFileDialog &dialog, const QString &prompt, const QString &title)
{
    // Only Qt's own dialog has a widget layout to which the prompt label can be added. When the
    // layout is not a grid, the cast below finds nothing and no label is added.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowTitle(title.isEmpty() ? prompt : title);
    if (!title.isEmpty()) {
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
            auto *label = new QLabel(prompt, &dialog);
            label->setObjectName(QLatin1String(PromptLabel));
            label->setTextFormat(Qt::PlainText);
            // A new row under the dialog's grid, spanning every column (column span -1).
            grid->addWidget(label, grid->rowCount(), 0, 1, -1);
        }
    }
    // Cancel, or an accept with no file selected, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}
} // namespace

QString getOpenFile(const QString &prompt, const QString &filter, QWidget *parent, const QString &title,
                    const QString &folder)
{
    QFileDialog dialog(parent, QString(), folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dialog, prompt, title);
}

QString getSaveFile(const QString &prompt, const QString &defaultPath, QWidget *parent, const QString &title)
{
    QFileDialog dialog(parent, QString(), defaultPath);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return runFileDialog(dialog, prompt, title);
}

QString getFolder(const QString &prompt, QWidget *parent, const QString &title, const QString &start)
{
    // A start that is empty or not an existing folder falls back to the home folder. An existing
    // one is cleaned of redundant separators and of . and .. parts.
    QFileDialog dialog(parent, QString(),
                       !start.isEmpty() && QFileInfo(start).isDir() ? QDir::cleanPath(start) : QDir::homePath());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, QCoreApplication::translate("Dialogs", "Select"));
    return runFileDialog(dialog, prompt, title);
}

} // namespace Dialogs
