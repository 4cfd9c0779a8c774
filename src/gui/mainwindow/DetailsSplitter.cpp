/*
 * Turns a left-button drag on the bar into signals. The press records the pointer's global height
 * and emits dragStarted. Each move and the release then emit the offset from that height. The
 * release clears the drag state before emitting dragEnded. Painting draws a small grip.
 */
#include "gui/mainwindow/DetailsSplitter.h"

#include <QMouseEvent>
#include <QPainter>

DetailsSplitter::DetailsSplitter(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::SplitVCursor);
    setToolTip(tr("Drag to share the height between the list and the details"));
}

void DetailsSplitter::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    // Global coordinates keep the offset correct while the layout moves the bar itself. For
    // example, a press at 500 with the pointer now at 470 gives dy of -30.
    m_startY = qRound(event->globalPosition().y());
    emit dragStarted();
}

void DetailsSplitter::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        emit dragged(qRound(event->globalPosition().y()) - m_startY);
}

void DetailsSplitter::mouseReleaseEvent(QMouseEvent *event)
{
    // A release of another button leaves a running drag going.
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    emit dragged(qRound(event->globalPosition().y()) - m_startY);
    m_dragging = false;
    emit dragEnded();
}

void DetailsSplitter::paintEvent(QPaintEvent *)
{
    // A grip of three short lines at the right end of the bar.
    QPainter p(this);
    p.setPen(QColor(0x85, 0x96, 0xb6));
    const int x = width() - 40, y = height() / 2;
    for (int i = -1; i <= 1; ++i)
        p.drawLine(x, y + 3 * i, x + 24, y + 3 * i);
}
