#pragma once
// A plain drawing surface: it hands its paint events and mouse presses to its owner, who
// draws the whole content each time.
#include <QWidget>

class QPainter;

class TPaintBox : public QWidget
{
    Q_OBJECT
public:
    explicit TPaintBox(QWidget *parent = nullptr);

signals:
    void paint(QPainter &painter);
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
