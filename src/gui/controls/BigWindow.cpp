#include "gui/controls/BigWindow.h"

#include <QPlainTextEdit>
#include <QPushButton>

BigWindow::BigWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("BigWindow"));
    setWindowTitle(tr("Description View"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    BigField = new QPlainTextEdit(this);
    BigField->setObjectName(QStringLiteral("BigField"));
    BigField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    BigField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    BigField->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    BigField->setGeometry(20, 14, 461, 209);

    PushButton1 = new QPushButton(tr("Close"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setAutoDefault(false);
    PushButton1->setGeometry(210, 235, 80, 20);
    connect(PushButton1, &QPushButton::clicked, this, &BigWindow::PushButton1_Action);

    resize(635, 275);
    MoveControls();
}

void BigWindow::MoveControls()
{
    const int w = width();
    const int h = height();
    const int buttonHeight = PushButton1->height();
    PushButton1->move(PushButton1->x(), h - buttonHeight - 5);
    BigField->resize(w - 25, h - buttonHeight - 25);
}

void BigWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    MoveControls();
}

void BigWindow::PushButton1_Action()
{
    close();
}
