#pragma once

#include <QImage>
#include <QWidget>

// Presents the last board picture in one piece; black until the first one.
class BoardView : public QWidget
{
    Q_OBJECT

public:
    explicit BoardView(QWidget *parent = nullptr);

    // Shows the picture at once and keeps it for every later repaint.
    void present(const QImage &picture);
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};
