#include "tpaintbox.h"

#include <QMouseEvent>
#include <QPainter>

TPaintBox::TPaintBox(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    // Right presses come here too, so the owner decides what they open.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void TPaintBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    emit paint(painter);
}

void TPaintBox::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    emit mouseDown(event->button(), event->modifiers(), p.x(), p.y());
    event->accept();
}
