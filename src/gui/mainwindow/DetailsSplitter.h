#pragma once

#include <QWidget>

// The bar between the cache list and the details pane (the "Cache Details"
// row): dragging it up or down moves the border between the two. It says how
// far the pointer went since the press; the window's layout does the rest.
class DetailsSplitter : public QWidget {
    Q_OBJECT
public:
    explicit DetailsSplitter(QWidget *parent = nullptr);

signals:
    void dragStarted();
    // The pointer is `dy` pixels below where the drag began (above: negative).
    void dragged(int dy);
    void dragEnded();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_dragging = false;
    int m_startY = 0;
};
