#include "gui/controls/CaptionFit.h"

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
// Set on a pop-up menu that is fitted again whenever its choice changes.
constexpr const char *kFollowed = "captionFitFollowed";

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
        // The entry shown; the box is fitted again whenever another is chosen.
        const int widest = fm.horizontalAdvance(c->currentText());
        if (widest == 0)
            return 0;
        // The text has the box's field: the box less its frame and arrow.
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        return widest + 4 + (c->width() - field.width());
    }
    return 0;
}

bool isCaptioned(const QWidget *w)
{
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w)
           || qobject_cast<const QComboBox *>(w);
}

// Where the control could grow to this width over free room inside its parent
// (to the right, else to the left, else up to a small margin from the
// parent's right edge); a null rectangle when nowhere.
QRect roomToGrow(const QWidget *w, int width)
{
    const QWidget *parent = w->parentWidget();
    if (!parent)
        return QRect();
    const QRect now = w->geometry();
    const QRect candidates[] = {
        QRect(now.left(), now.top(), width, now.height()),
        QRect(now.right() + 1 - width, now.top(), width, now.height()),
        QRect(parent->width() - 8 - width, now.top(), width, now.height()),
    };
    for (const QRect &wanted : candidates) {
        bool free = parent->rect().contains(wanted);
        for (const QWidget *sibling : parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (sibling != w && sibling->isVisibleTo(parent) && !sibling->geometry().intersects(now)
                && sibling->geometry().intersects(wanted))
                free = false;
        }
        if (free)
            return wanted;
    }
    return QRect();
}

// A caption still too long at the least size: the control grows into free
// room, with its own font back when that fits, else at the least size.
void widenIntoFreeRoom(QWidget *w, const QFont &given)
{
    const QFont small = w->font();
    w->setFont(given);
    QRect room = roomToGrow(w, neededWidth(w));
    if (room.isNull()) {
        w->setFont(small);
        room = roomToGrow(w, neededWidth(w));
    }
    if (!room.isNull())
        w->setGeometry(room);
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
        if (!isCaptioned(w))
            continue;
        fitControl(w);
        auto *box = qobject_cast<QComboBox *>(w);
        if (box && !box->property(kFollowed).toBool()) {
            box->setProperty(kFollowed, true);
            QObject::connect(box, &QComboBox::currentTextChanged, box, [box] { fitControl(box); });
        }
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
