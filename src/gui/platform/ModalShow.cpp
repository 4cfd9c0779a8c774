#include "gui/platform/ModalShow.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>

#include "gui/platform/WindowAccessor.h"

namespace ModalShow {
namespace {
// Notes a close event that reaches the window: the user closed it. (The close
// that QDialog::done() performs to leave the loop is eaten before it gets here.)
class CloseWatch : public QObject {
public:
    bool closed = false;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Close)
            closed = true;
        return false;
    }
};
} // namespace

int exec(QDialog *dialog)
{
    QPointer<QDialog> d(dialog);
    // QDialog::exec() itself deletes a delete-on-close window as it returns,
    // before the caller has read the answer.
    const bool deleteOnClose = dialog->testAttribute(Qt::WA_DeleteOnClose);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    CloseWatch watch;
    dialog->installEventFilter(&watch);
    dialog->setProperty(RunningProperty, true);
    const int result = dialog->QDialog::exec();   // windows override exec() to come here
    if (!d)
        return result;
    d->removeEventFilter(&watch);
    d->setProperty(RunningProperty, QVariant());
    if (deleteOnClose) {
        d->setAttribute(Qt::WA_DeleteOnClose, true);
        if (watch.closed && !d->isVisible()) {
            d->setProperty(WindowAccessor::ClosedProperty, true);
            d->deleteLater();
        }
    }
    return result;
}

} // namespace ModalShow
