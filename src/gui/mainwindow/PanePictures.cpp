#include "gui/mainwindow/PanePictures.h"

#include "core/library/ListingHtml.h"

#include <QFileInfo>
#include <QFont>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

PanePictures::PanePictures(QTextDocument *document, QObject *parent) : QObject(parent), m_document(document)
{
    // Process-wide, set once on the window's thread: no picture read may take more.
    QImageReader::setAllocationLimit(kAllocationLimitMB);
}

void PanePictures::setWidth(int width, qreal ratio)
{
    m_width = std::max(40, width);
    m_ratio = ratio > 0 ? ratio : 1;
}

QUrl PanePictures::url(int index)
{
    return QUrl(QLatin1String(ListingHtml::pictureScheme) + QLatin1Char(':') + QString::number(index));
}

int PanePictures::indexOf(const QUrl &url)
{
    if (url.scheme() != QLatin1String(ListingHtml::pictureScheme))
        return -1;
    bool ok = false;
    const int index = url.path().toInt(&ok);
    return ok && index >= 0 ? index : -1;
}

void PanePictures::reset(std::vector<Picture> pictures)
{
    ++m_generation;
    m_decoding = 0;
    const size_t before = m_entries.size();
    m_pictures = std::move(pictures);
    m_entries.assign(m_pictures.size(), Entry());
    m_positions.clear();
    m_scannedLength = -1;
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        if (!keptFile(int(i)).isEmpty())
            m_entries[i].state = State::Decoding;   // read once the text stands (start)
        else if (!fetchable(m_pictures[i].address))
            m_entries[i].state = State::Failed;     // an address no fetch can reach: nothing to offer
    }
    // The document may keep what an earlier text was given: each reference is given its image anew.
    for (size_t i = 0; i < std::max(before, m_pictures.size()); ++i)
        m_document->addResource(QTextDocument::ImageResource, url(int(i)), i < m_pictures.size() ? image(int(i)) : QImage());
}

void PanePictures::start()
{
    m_positions.clear();
    m_scannedLength = -1;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].state == State::Decoding)
            startDecoding(int(i));
}

PanePictures::State PanePictures::state(int index) const
{
    return index >= 0 && size_t(index) < m_entries.size() ? m_entries[size_t(index)].state : State::Failed;
}

QString PanePictures::keptFile(int index) const
{
    if (index < 0 || size_t(index) >= m_pictures.size() || !m_keptFile)
        return QString();
    return m_keptFile(m_pictures[size_t(index)].address);
}

bool PanePictures::anyNotKept() const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [](const Entry &e) { return e.state == State::NotKept || e.state == State::Fetching; });
}

void PanePictures::refresh()
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const State st = m_entries[i].state;
        if ((st == State::NotKept || st == State::Fetching) && !keptFile(int(i)).isEmpty()) {
            m_entries[i].state = State::Decoding;
            put(int(i));
            startDecoding(int(i));
        }
    }
}

void PanePictures::fetchFailed(int index, const QString &why)
{
    if (state(index) != State::Fetching)
        return;
    m_entries[size_t(index)].state = State::NotKept;   // Fetch may be tried again
    m_entries[size_t(index)].why = why;
    put(index);
}

bool PanePictures::fetchable(const QString &address)
{
    const QString scheme = QUrl(address).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void PanePictures::fetching(int index)
{
    if (state(index) != State::NotKept)
        return;
    m_entries[size_t(index)].state = State::Fetching;
    put(index);
}

QImage PanePictures::image(int index) const
{
    if (index < 0 || size_t(index) >= m_entries.size())
        return placeholder(-1);
    const Entry &e = m_entries[size_t(index)];
    return e.state == State::Shown ? e.image : placeholder(index);
}

void PanePictures::startDecoding(int index)
{
    const QString path = keptFile(index);
    ++m_decoding;
    const QSize most(int(std::lround(m_width * m_ratio)), 0);
    const qreal ratio = m_ratio;
    QPointer<PanePictures> self(this);
    const quint64 generation = m_generation;
    QThreadPool::globalInstance()->start([self, path, most, ratio, generation, index] {
        QString why;
        QImage image = decode(path, most, &why);
        image.setDevicePixelRatio(ratio);
        if (self)
            QMetaObject::invokeMethod(self.data(), [self, generation, index, image, why] {
                if (self)
                    self->decoded(generation, index, image, why);
            }, Qt::QueuedConnection);
    });
}

QImage PanePictures::decode(const QString &path, QSize most, QString *why)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    if (natural.isValid() && most.width() > 0 && natural.width() > most.width())
        reader.setScaledSize(QSize(most.width(),
                                   std::max(1, int(std::lround(double(natural.height()) * most.width() / natural.width())))));
    QImage image = reader.read();
    if (image.isNull()) {
        if (why)
            *why = reader.errorString();
        return QImage();
    }
    if (most.width() > 0 && image.width() > most.width())
        image = image.scaledToWidth(most.width(), Qt::SmoothTransformation);
    return image;
}

void PanePictures::decoded(quint64 generation, int index, QImage image, QString why)
{
    if (generation != m_generation || state(index) != State::Decoding)
        return;   // another text is shown meanwhile
    --m_decoding;
    Entry &e = m_entries[size_t(index)];
    e.state = image.isNull() ? State::Failed : State::Shown;
    e.image = image;
    e.why = why;
    put(index);
    emit pictureShown(index);
}

int PanePictures::positionOf(int index)
{
    // Looked for again only when the text grew since (the logs side is added to a part at a time).
    if (!m_positions.contains(index) && m_document->characterCount() != m_scannedLength) {
        m_scannedLength = m_document->characterCount();
        m_positions.clear();
        for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QTextCharFormat format = fragment.charFormat();
                if (!format.isImageFormat())
                    continue;
                const int at = indexOf(QUrl(format.toImageFormat().name()));
                if (at >= 0 && !m_positions.contains(at))
                    m_positions.insert(at, fragment.position());
            }
        }
    }
    return m_positions.value(index, -1);
}

// The picture's image into the document, and its place laid out again (its size may change).
void PanePictures::put(int index)
{
    m_document->addResource(QTextDocument::ImageResource, url(index), image(index));
    const int position = positionOf(index);
    if (position >= 0)
        m_document->markContentsDirty(position, 1);
}

QImage PanePictures::placeholder(int index) const
{
    const State s = state(index);
    const QSize size(kPlaceholderWidth, kPlaceholderHeight);
    QImage image(size * m_ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(m_ratio);
    image.fill(QColor(0xee, 0xee, 0xee));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x99, 0x99, 0x99), 1, Qt::DashLine));
    p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(QColor(0x55, 0x55, 0x55));
    const QRect text(8, 8, size.width() - 16, 40);
    QString says;
    switch (s) {
    case State::NotKept: says = tr("Picture not fetched"); break;
    case State::Fetching: says = tr("Fetching..."); break;
    case State::Decoding: says = tr("Loading..."); break;
    case State::Failed:
        says = tr("This picture cannot be shown");
        break;
    case State::Shown: break;
    }
    p.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, says);
    if (s == State::NotKept) {
        // The button the click on the picture stands for.
        const QRectF button(size.width() / 2.0 - 40, size.height() - 36, 80, 26);
        p.setPen(QColor(0x66, 0x66, 0x66));
        p.setBrush(QColor(0xfa, 0xfa, 0xfa));
        p.drawRoundedRect(button, 5, 5);
        p.setPen(Qt::black);
        p.drawText(button, Qt::AlignCenter, tr("Fetch"));
    }
    return image;
}
