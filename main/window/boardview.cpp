#include "boardview.h"

#include <QPainter>

BoardView::BoardView(QWidget *parent) : QWidget(parent)
{
    // The widget paints every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BoardView::present(const QImage &picture)
{
    m_picture = picture;
    repaint();
}

void BoardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_picture.isNull())
        return;
    // Centred, as the sizes agree this is the widget's own origin.
    const QPoint origin((width() - m_picture.width()) / 2, (height() - m_picture.height()) / 2);
    painter.drawImage(origin, m_picture);
}
