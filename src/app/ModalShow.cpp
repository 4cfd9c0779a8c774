#include "app/ModalShow.h"

#include <QDialog>
#include <QPointer>
#include <deque>
#include <utility>

#include "platform/Dialogs.h"

namespace ModalShow {
namespace {
std::deque<std::pair<QString, std::function<void(QWidget *)>>> scripts;
QStringList shown;
} // namespace

int exec(QDialog *dialog)
{
    if (!Dialogs::isScripted())
        return dialog->QDialog::exec();
    QPointer<QDialog> d(dialog);
    const QString name = dialog->objectName();
    shown << name;
    dialog->setResult(0);
    dialog->show();
    for (auto it = scripts.begin(); it != scripts.end(); ++it) {
        if (it->first == name) {
            auto script = std::move(it->second);
            scripts.erase(it);
            script(dialog);
            break;
        }
    }
    if (!d)
        return 0;
    const int result = d->result();
    if (d->isVisible())
        d->close();
    return result;
}

void queueScript(const QString &windowName, std::function<void(QWidget *)> script)
{
    scripts.emplace_back(windowName, std::move(script));
}

QStringList shownWindows() { return shown; }

void clear()
{
    scripts.clear();
    shown.clear();
}

} // namespace ModalShow
