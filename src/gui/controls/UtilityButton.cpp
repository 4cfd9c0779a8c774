#include "gui/controls/UtilityButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "gui/controls/Pictures.h"

UtilityButton::UtilityButton(int type, QWidget *parent)
    : QWidget(parent), Type(type)
{
    setFocusPolicy(Qt::NoFocus);
    resize(24, 22);
    Prepare();
}

UtilityButton::~UtilityButton() = default;

void UtilityButton::SetType(int value)
{
    Type = value;
    Prepare();
    refresh();
}

void UtilityButton::Prepare()
{
    QPixmap *normal = nullptr, *pressed = nullptr, *disabled = nullptr;
    QPixmap *normalMask = nullptr, *pressedMask = nullptr, *disabledMask = nullptr;
    switch (Type) {
    case AddType:
        normal = Pictures::AddImage(); normalMask = Pictures::Addmask();
        pressed = Pictures::AddPressed(); pressedMask = Pictures::AddPressedmask();
        disabled = Pictures::AddDisabled(); disabledMask = Pictures::AddDisabledmask();
        break;
    case RemoveType:
        normal = Pictures::RemoveImage(); normalMask = Pictures::Removemask();
        pressed = Pictures::RemovePressed(); pressedMask = Pictures::RemovePressedmask();
        disabled = Pictures::RemoveDisabled(); disabledMask = Pictures::RemoveDisabledmask();
        break;
    case ActionType:
        normal = Pictures::ActionImage(); normalMask = Pictures::Actionmask();
        pressed = Pictures::ActionPressed(); pressedMask = Pictures::ActionPressedmask();
        disabled = normal; disabledMask = normalMask;
        break;
    default:
        // A programming error in the holding window: keep the button as it is.
        qWarning("UtilityButton: unknown Type %d; the button keeps its pictures", Type);
        return;
    }
    NormalPicture = normal;
    Pictures::drawMask(NormalPicture, normalMask);
    PressedPicture = pressed;
    Pictures::drawMask(PressedPicture, pressedMask);
    DisabledPicture = disabled;
    Pictures::drawMask(DisabledPicture, disabledMask);

    // Without its picture (a missing file, reported at start-up) the button
    // keeps the width its window gave it, so that it can still be clicked.
    resize(NormalPicture ? NormalPicture->width() : width(), 22);
}

void UtilityButton::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_opened)
        return;
    // Open: the window has placed the button; prepare again (the window may
    // have resized it), redraw, tell the holder.
    m_opened = true;
    Prepare();
    refresh();
    emit Open();
}

void UtilityButton::refresh()
{
    update();
}

void UtilityButton::paintEvent(QPaintEvent *)
{
    const QPixmap *pic = NormalPicture;
    if (!isEnabled())
        pic = DisabledPicture;
    else if (Pressed && MouseIn)
        pic = PressedPicture;
    if (!pic)
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, *pic);
}

void UtilityButton::enterEvent(QEnterEvent *)
{
    MouseIn = true;
    refresh();
}

void UtilityButton::leaveEvent(QEvent *)
{
    MouseIn = false;
    refresh();
}

void UtilityButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    Pressed = true;
    MouseIn = true;
    refresh();
    event->accept();
}

void UtilityButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!Pressed) {
        MouseIn = true;
        return;
    }
    // While the button is held the toolkit sends no enter or leave events:
    // crossing the edge counts as leaving or entering.
    const QPoint p = event->position().toPoint();
    const bool inside = p.x() >= 0 && p.x() <= width() && p.y() >= 0 && p.y() <= height();
    if (inside != MouseIn) {
        MouseIn = inside;
        refresh();
    }
}

void UtilityButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    Pressed = false;
    refresh();
    const QPoint p = event->position().toPoint();
    if (isEnabled() && p.x() >= 0 && p.x() <= width() && p.y() >= 0 && p.y() <= height())
        emit Action();
}

void UtilityButton::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}
