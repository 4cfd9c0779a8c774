#include "gui/mainwindow/PictureViewer.h"

#include "gui/mainwindow/PanePictures.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QThreadPool>
#include <QVBoxLayout>

PictureViewer::PictureViewer(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PictureViewer"));
    setWindowTitle(tr("Picture"));
    auto *layout = new QVBoxLayout(this);
    scrPicture = new QScrollArea(this);
    scrPicture->setObjectName(QStringLiteral("scrPicture"));
    scrPicture->setAlignment(Qt::AlignCenter);
    scrPicture->setWidgetResizable(true);
    imgPicture = new QLabel(scrPicture);
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    imgPicture->setAlignment(Qt::AlignCenter);
    scrPicture->setWidget(imgPicture);
    layout->addWidget(scrPicture, 1);
    lblCaption = new QLabel(this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setWordWrap(true);
    lblCaption->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblCaption);
    resize(720, 560);
}

void PictureViewer::showPicture(const QString &path, const QString &caption, const QString &address)
{
    setWindowTitle(caption.isEmpty() ? tr("Picture") : tr("Picture: %1").arg(caption));
    lblCaption->setText(caption.isEmpty() ? address : caption + QLatin1Char('\n') + address);
    m_image = QImage();
    imgPicture->setPixmap(QPixmap());
    imgPicture->setText(tr("Loading..."));
    // Never larger than the screen's pixels can show: a huge file is read smaller.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int most = screen ? int(screen->geometry().width() * screen->devicePixelRatio() * 2) : 4096;
    QPointer<PictureViewer> self(this);
    const quint64 generation = ++m_generation;
    PanePictures::decoders()->start([self, path, most, generation] {
        QString why;
        const QImage image = PanePictures::decode(path, QSize(most, 0), &why);
        if (self)
            QMetaObject::invokeMethod(self.data(), [self, image, why, generation] {
                if (!self || generation != self->m_generation)
                    return;
                self->m_image = image;
                if (image.isNull())
                    self->imgPicture->setText(tr("This picture cannot be shown: %1").arg(why));
                else
                    self->fit();
                emit self->pictureRead();
            }, Qt::QueuedConnection);
    }, 1);   // ahead of the pane's pictures still waiting
    show();
    raise();
    activateWindow();
}

void PictureViewer::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fit();
}

// As large as the window's picture area, never larger than the picture.
void PictureViewer::fit()
{
    if (m_image.isNull())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize room = scrPicture->viewport()->size() * ratio;
    QImage shown = m_image;
    if (shown.width() > room.width() || shown.height() > room.height())
        shown = shown.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(shown);
    pixmap.setDevicePixelRatio(ratio);
    imgPicture->setText(QString());
    imgPicture->setPixmap(pixmap);
}
