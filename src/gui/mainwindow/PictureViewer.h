#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class QLabel;
class QScrollArea;

// "Picture": one picture of a listing whole, with its caption, as large as
// the window allows (never larger than it is). The file is read beside the
// window's thread with the same allocation limit as the pane; one that cannot
// be shown says so. The window exists at most once
// (WindowAccessor::instance<PictureViewer>()) and shows the picture last asked for.
class PictureViewer : public QDialog {
    Q_OBJECT
public:
    explicit PictureViewer(QWidget *parent = nullptr);

    // Shows the kept file `path` with its caption and the address it came from.
    void showPicture(const QString &path, const QString &caption, const QString &address);
    // The picture read (null until it is, or when it cannot be shown).
    QImage picture() const { return m_image; }

    QLabel *lblCaption = nullptr;
    QScrollArea *scrPicture = nullptr;
    QLabel *imgPicture = nullptr;

signals:
    // The file was read (or refused): the picture or its message stands.
    void pictureRead();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    QImage m_image;
    quint64 m_generation = 0;
};
