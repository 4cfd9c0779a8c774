#include "gui/mainwindow/PanePictures.h"

#include "core/library/ListingHtml.h"
#include "gui/maps/Countdown.h"

#include <QFileInfo>
#include <QFont>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace {

// The threads the pictures are decoded on: never Qt's global pool, which the window's own painting
// (a large fill, an image converted) divides its work over and waits for; a listing's thirty photos
// queued there would hold the window up until they are read. Half the machine's cores at most.
Q_GLOBAL_STATIC(QThreadPool, decoding)

} // namespace

QThreadPool *PanePictures::decoders()
{
    QThreadPool *pool = decoding();
    pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 4));
    return pool;
}

PanePictures::PanePictures(QTextDocument *document, QObject *parent)
    : QObject(parent), m_document(document), m_current(std::make_shared<std::atomic<quint64>>(0))
{
    // Process-wide, set once on the window's thread: no picture read may take more.
    QImageReader::setAllocationLimit(kAllocationLimitMB);
    auto *timer = new TimerCountdown(this);
    timer->setInterval(kRescaleDelayMs);
    useCountdown(timer);
}

PanePictures::~PanePictures()
{
    // The decoders still waiting for a thread skip their work.
    m_current->store(~quint64(0));
}

void PanePictures::useCountdown(Countdown *countdown)
{
    if (!countdown || countdown == m_countdown)
        return;
    delete m_countdown;
    m_countdown = countdown;
    countdown->setParent(this);
    connect(countdown, &Countdown::timeout, this, &PanePictures::rescale);
}

void PanePictures::setWidth(int width, qreal ratio)
{
    const qreal r = ratio > 0 ? ratio : 1;
    if (!qFuzzyCompare(r, m_ratio))
        m_placeholders.clear();
    if (!qFuzzyCompare(r, m_ratio) || std::max(40, width) != m_width)
        m_reserved.clear();
    m_width = std::max(40, width);
    m_ratio = r;
}

void PanePictures::fitTo(const QTextEdit *field)
{
    const int before = m_width;
    const qreal ratio = m_ratio;
    setWidth(field->viewport()->width() - 2 * int(field->document()->documentMargin()) - 8, field->devicePixelRatioF());
    if (m_width == before && qFuzzyCompare(m_ratio, ratio))
        return;
    if (std::any_of(m_entries.begin(), m_entries.end(), [](const Entry &e) { return e.state == State::Shown || e.decoding; }))
        m_countdown->start();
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
    m_current->store(m_generation);
    m_decoding = 0;
    m_countdown->stop();
    m_reserved.clear();
    const size_t before = m_entries.size();
    m_pictures = std::move(pictures);
    m_entries.assign(m_pictures.size(), Entry());
    m_positions.clear();
    m_scannedLength = -1;
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        Entry &e = m_entries[i];
        const std::optional<Kept> kept = m_keptFile ? m_keptFile(m_pictures[i].address) : std::optional<Kept>(Kept());
        if (kept && !kept->file.isEmpty()) {
            e.state = State::Decoding;   // read once the text stands (start)
            e.natural = kept->size;
        } else if (!fetchable(m_pictures[i].address)) {
            e.state = State::Failed;     // an address no fetch can reach: nothing to offer
        } else if (!kept) {
            e.state = State::Looking;
        }
    }
    // The document may keep what an earlier text was given: each reference is given its image anew.
    for (size_t i = 0; i < std::max(before, m_pictures.size()); ++i)
        m_document->addResource(QTextDocument::ImageResource, url(int(i)), i < m_pictures.size() ? pixmap(int(i)) : QPixmap());
}

void PanePictures::start()
{
    m_positions.clear();
    m_scannedLength = -1;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].state == State::Decoding && !m_entries[i].decoding)
            startDecoding(int(i));
}

PanePictures::State PanePictures::state(int index) const
{
    return index >= 0 && size_t(index) < m_entries.size() ? m_entries[size_t(index)].state : State::Failed;
}

QString PanePictures::keptFile(int index) const
{
    if (index < 0 || size_t(index) >= m_pictures.size())
        return QString();
    return keptFileOf(m_pictures[size_t(index)].address);
}

QString PanePictures::keptFileOf(const QString &address) const
{
    const std::optional<Kept> kept = m_keptFile ? m_keptFile(address) : std::nullopt;
    return kept ? kept->file : QString();
}

bool PanePictures::anyNotKept() const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [](const Entry &e) { return e.state == State::NotKept || e.state == State::Fetching; });
}

bool PanePictures::settled() const
{
    return m_decoding == 0
           && std::none_of(m_entries.begin(), m_entries.end(), [](const Entry &e) { return e.state == State::Looking; });
}

void PanePictures::refresh()
{
    std::vector<int> changed;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry &e = m_entries[i];
        if (e.state != State::Looking && e.state != State::NotKept && e.state != State::Fetching)
            continue;
        const std::optional<Kept> kept = m_keptFile ? m_keptFile(m_pictures[i].address) : std::nullopt;
        if (!kept)
            continue;   // not known yet
        if (!kept->file.isEmpty()) {
            e.state = State::Decoding;
            e.natural = kept->size;
            startDecoding(int(i));
        } else if (e.state == State::Looking) {
            e.state = State::NotKept;
        } else {
            continue;
        }
        changed.push_back(int(i));
    }
    put(changed);
}

void PanePictures::fetchFailed(int index, const QString &why)
{
    if (state(index) != State::Fetching)
        return;
    m_entries[size_t(index)].state = State::NotKept;   // Fetch may be tried again
    m_entries[size_t(index)].why = why;
    put({index});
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
    put({index});
}

QPixmap PanePictures::pixmap(int index) const
{
    if (index < 0 || size_t(index) >= m_entries.size())
        return placeholder(State::Failed);
    const Entry &e = m_entries[size_t(index)];
    if (e.state == State::Shown)
        return e.pixmap;
    if (e.state == State::Decoding && e.natural.isValid())
        return reserved(e.natural);
    return placeholder(e.state);
}

QSize PanePictures::fitted(QSize natural, int most)
{
    if (!natural.isValid() || most <= 0 || natural.width() <= most)
        return natural;
    return QSize(most, std::max(1, int(std::lround(double(natural.height()) * most / natural.width()))));
}

void PanePictures::startDecoding(int index)
{
    Entry &e = m_entries[size_t(index)];
    const QString path = keptFile(index);
    if (!e.decoding) {
        e.decoding = true;
        ++m_decoding;
    }
    const quint64 ticket = ++e.ticket;
    const QSize most(int(std::lround(m_width * m_ratio)), 0);
    const qreal ratio = m_ratio;
    QPointer<PanePictures> self(this);
    const quint64 generation = m_generation;
    const std::shared_ptr<std::atomic<quint64>> current = m_current;
    decoders()->start([self, current, path, most, ratio, generation, index, ticket] {
        if (current->load() != generation)
            return;   // another text is shown meanwhile: nobody waits for this one
        QString why;
        QSize natural;
        QImage image = decode(path, most, &why, &natural);
        image.setDevicePixelRatio(ratio);
        if (self)
            QMetaObject::invokeMethod(self.data(), [self, generation, index, ticket, image, why, natural] {
                if (self)
                    self->decoded(generation, index, ticket, image, why, natural);
            }, Qt::QueuedConnection);
    });
}

QImage PanePictures::decode(const QString &path, QSize most, QString *why, QSize *natural)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The size as it stands up; a turned picture is read at the size it is stored in.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize stored = reader.size();
    const QSize upright = turned ? stored.transposed() : stored;
    if (upright.isValid() && most.width() > 0 && upright.width() > most.width()) {
        const QSize want = fitted(upright, most.width());
        reader.setScaledSize(turned ? want.transposed() : want);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        if (why)
            *why = reader.errorString();
        return QImage();
    }
    if (natural)
        *natural = upright.isValid() ? upright : image.size();
    if (most.width() > 0 && image.width() > most.width())
        image = image.scaledToWidth(most.width(), Qt::SmoothTransformation);
    return image;
}

void PanePictures::decoded(quint64 generation, int index, quint64 ticket, QImage image, QString why, QSize natural)
{
    if (generation != m_generation || index < 0 || size_t(index) >= m_entries.size())
        return;   // another text is shown meanwhile
    Entry &e = m_entries[size_t(index)];
    if (!e.decoding || ticket != e.ticket)
        return;   // decoded again since (at another width)
    e.decoding = false;
    --m_decoding;
    if (natural.isValid())
        e.natural = natural;
    if (image.isNull() && e.state == State::Shown)
        return;   // read again at another width, and failed: what stands stays
    e.state = image.isNull() ? State::Failed : State::Shown;
    e.pixmap = image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));   // its pixels taken over, not copied
    e.why = why;
    put({index});
    emit pictureShown(index);
    // The field's width changed while it was read (and the wait for that has run out).
    if (!m_countdown->isActive() && standsAmiss(e))
        startDecoding(index);
}

// A shown picture stands amiss when it is wider than the field, or when the field grew and the
// picture could stand wider by more than a scroll bar (a bar coming and going moves nothing).
bool PanePictures::standsAmiss(const Entry &e) const
{
    if (e.state != State::Shown || !e.natural.isValid())
        return false;
    const int most = int(std::lround(m_width * m_ratio));
    const int now = e.pixmap.width();
    return now > most || fitted(e.natural, most).width() > now + int(std::lround(32 * m_ratio));
}

void PanePictures::rescale()
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (standsAmiss(m_entries[i]))
            startDecoding(int(i));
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

// The pictures' images into the document, and their places laid out again (their sizes may change).
void PanePictures::put(const std::vector<int> &indexes)
{
    int from = -1, to = -1;
    for (const int index : indexes) {
        m_document->addResource(QTextDocument::ImageResource, url(index), pixmap(index));
        const int position = positionOf(index);
        if (position < 0)
            continue;
        from = from < 0 ? position : std::min(from, position);
        to = std::max(to, position + 1);
    }
    if (from >= 0)
        m_document->markContentsDirty(from, to - from);
}

// A kept picture's box while it is read: its size as it will stand, so the text does not move when it
// comes. One is drawn for each size.
QPixmap PanePictures::reserved(QSize natural) const
{
    const QSize size = fitted(natural, int(std::lround(m_width * m_ratio)));
    const quint64 key = (quint64(quint32(size.width())) << 32) | quint32(size.height());
    const auto drawn = m_reserved.constFind(key);
    if (drawn != m_reserved.constEnd())
        return *drawn;
    QPixmap box(size);
    box.setDevicePixelRatio(m_ratio);
    box.fill(QColor(0xee, 0xee, 0xee));
    QPainter p(&box);
    p.setPen(QPen(QColor(0x99, 0x99, 0x99), 1, Qt::DashLine));
    const QSizeF logical = QSizeF(size) / m_ratio;
    p.drawRect(QRectF(0.5, 0.5, logical.width() - 1, logical.height() - 1));
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.drawText(QRectF(8, 8, logical.width() - 16, 40), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, tr("Loading..."));
    p.end();
    m_reserved.insert(key, box);
    return box;
}

QPixmap PanePictures::placeholder(State s) const
{
    const auto drawn = m_placeholders.constFind(int(s));
    if (drawn != m_placeholders.constEnd())
        return *drawn;
    const QSize size(kPlaceholderWidth, kPlaceholderHeight);
    QPixmap image(size * m_ratio);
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
    case State::Looking:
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
    p.end();
    m_placeholders.insert(int(s), image);
    return image;
}
