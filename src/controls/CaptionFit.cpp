#include "controls/CaptionFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace CaptionFit {
namespace {

constexpr double kLeastPointSize = 7.0;
constexpr int kLeastPixelSize = 9;

// What the control needs to show its caption whole; 0 for a control whose
// caption is free to wrap or that has none.
int neededWidth(const QWidget *w)
{
    const QFontMetrics fm(w->font());
    if (auto *label = qobject_cast<const QLabel *>(w)) {
        if (label->wordWrap() || label->text().isEmpty() || label->text().contains(QLatin1Char('\n'))
            || label->textFormat() == Qt::RichText || !label->pixmap().isNull())
            return 0;
        return fm.horizontalAdvance(label->text()) + 2 * label->margin() + label->frameWidth() * 2
               + std::max(0, label->indent());
    }
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w)) {
        const auto *b = static_cast<const QAbstractButton *>(w);
        if (b->text().isEmpty())
            return 0;
        return b->sizeHint().width();
    }
    if (auto *b = qobject_cast<const QPushButton *>(w)) {
        if (b->text().isEmpty() || b->text().contains(QLatin1Char('\n')))
            return 0;
        // The caption and a little room either side of it within the button's frame.
        return fm.horizontalAdvance(b->text()) + 8;
    }
    if (auto *c = qobject_cast<const QComboBox *>(w)) {
        if (c->isEditable() || c->currentText().isEmpty())
            return 0;
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        const QSize text(fm.horizontalAdvance(c->currentText()), fm.height());
        return c->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, text, c).width();
    }
    return 0;
}

bool isCaptioned(const QWidget *w)
{
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w)
           || qobject_cast<const QComboBox *>(w);
}

// A caption still too long at the least size: the control grows to the right
// when the room there is free (inside its parent, over no other control), with
// its own font back; otherwise it stays as small as it got.
void widenIntoFreeRoom(QWidget *w, const QFont &given)
{
    QWidget *parent = w->parentWidget();
    if (!parent)
        return;
    QFont small = w->font();
    w->setFont(given);
    QRect wanted = w->geometry();
    wanted.setWidth(neededWidth(w));
    bool free = parent->rect().contains(wanted);
    for (QWidget *sibling : parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (sibling != w && sibling->isVisibleTo(parent) && !sibling->geometry().intersects(w->geometry())
            && sibling->geometry().intersects(wanted))
            free = false;
    }
    if (free)
        w->setGeometry(wanted);
    else
        w->setFont(small);
}

void fitControl(QWidget *w)
{
    // Only controls placed by hand: a layout gives its controls the room they ask for.
    if (!w->isVisibleTo(w->window()) || w->width() <= 0)
        return;
    // A check box drawn two lines high shows its caption on two lines, as the
    // platform it was drawn on wrapped it.
    if (auto *b = qobject_cast<QAbstractButton *>(w); b && !qobject_cast<QPushButton *>(w) && neededWidth(w) > w->width()
        && w->height() >= 2 * QFontMetrics(w->font()).height() && !b->text().contains(QLatin1Char('\n'))) {
        const QString text = b->text();
        int best = -1;
        for (int i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char(' ') && (best < 0 || std::abs(i - int(text.size()) / 2) < std::abs(best - int(text.size()) / 2)))
                best = i;
        }
        if (best > 0) {
            QString wrapped = text;
            wrapped[best] = QLatin1Char('\n');
            b->setText(wrapped);
        }
    }
    QFont f = w->font();
    const QFont given = f;
    if (f.pointSizeF() > 0) {
        double size = f.pointSizeF();
        while (neededWidth(w) > w->width() && size > kLeastPointSize) {
            size = std::max(kLeastPointSize, size - 0.5);
            f.setPointSizeF(size);
            w->setFont(f);
        }
    } else {
        // A font given in pixels, as the windows' 72 dpi sizes are.
        int pixels = f.pixelSize();
        while (neededWidth(w) > w->width() && pixels > kLeastPixelSize) {
            f.setPixelSize(--pixels);
            w->setFont(f);
        }
    }
    if (neededWidth(w) > w->width())
        widenIntoFreeRoom(w, given);
}

class Fitter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget *>(o)->isWindow())
            fitWindow(static_cast<QWidget *>(o));
        return false;
    }
};

} // namespace

void fitWindow(QWidget *window)
{
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (isCaptioned(w))
            fitControl(w);
    }
}

bool fits(const QWidget *control)
{
    return neededWidth(control) <= control->width();
}

void install(QObject *application)
{
    application->installEventFilter(new Fitter(application));
}

} // namespace CaptionFit
