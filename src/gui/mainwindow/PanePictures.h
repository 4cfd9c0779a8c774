#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class QTextDocument;

// The pictures of the listing a text field shows (the details pane's
// description side): each picture is a reference of our own scheme in the
// field's HTML ("tvpicture:N"); what stands there is a placeholder with a
// "Fetch" button while the picture is not kept, and the picture itself,
// scaled to the field's width, once it is. A kept file is decoded beside the
// window's thread (with an allocation limit, so an image bomb is refused and
// shown as a picture that cannot be shown) and put in when it is ready; the
// window never waits on a decoder.
class PanePictures : public QObject {
    Q_OBJECT
public:
    struct Picture {
        QString address, caption;
    };
    enum class State {
        NotKept,    // no file kept for it: the placeholder offers Fetch
        Fetching,   // a fetch was asked for
        Decoding,   // kept: its file is being read
        Shown,      // the picture stands in the text
        Failed,     // kept, but its file cannot be shown (unreadable, too large)
    };
    // Where the file kept for an address is; empty when none is kept.
    using KeptFile = std::function<QString(const QString &address)>;

    explicit PanePictures(QTextDocument *document, QObject *parent = nullptr);

    void setKeptFile(KeptFile keptFile) { m_keptFile = std::move(keptFile); }
    // The widest a picture may stand, in the field's pixels, and the screen's pixels to one of them.
    void setWidth(int width, qreal ratio);
    int width() const { return m_width; }

    // A new text is to be set: the pictures it refers to, by their place; what was decoded for an earlier
    // one is dropped. The kept ones are read once the text is set (start).
    void reset(std::vector<Picture> pictures);
    void start();
    const std::vector<Picture> &pictures() const { return m_pictures; }
    State state(int index) const;
    // The image the text shows for the picture `index` now (the placeholder until it is decoded).
    QImage image(int index) const;
    // Looks again whether the pictures are kept (after a fetch): the newly kept are decoded.
    void refresh();
    // The picture `index` is being fetched: its placeholder says so.
    void fetching(int index);
    // Its fetch failed (`why`): Fetch is offered again, the reason in its tooltip.
    void fetchFailed(int index, const QString &why);
    // Why the picture `index` is not shown (a failed fetch, a file that cannot be read); empty when nothing went wrong.
    QString why(int index) const { return index >= 0 && size_t(index) < m_entries.size() ? m_entries[size_t(index)].why : QString(); }
    // The kept file of the picture `index` (empty when none).
    QString keptFile(int index) const;
    // The file kept of an address (empty when none).
    QString keptFileOf(const QString &address) const { return m_keptFile ? m_keptFile(address) : QString(); }
    // Whether any picture is not kept.
    bool anyNotKept() const;
    // Every picture asked for has been decoded (or refused).
    bool settled() const { return m_decoding == 0; }

    static QUrl url(int index);
    // Whether an address is one a fetch may reach (a web address).
    static bool fetchable(const QString &address);
    // The index a reference names; -1 for none of ours.
    static int indexOf(const QUrl &url);
    // Decodes the file at `path` no larger than `most` (empty: its own size) with
    // the allocation limit; a null image and the reason when it cannot be shown.
    static QImage decode(const QString &path, QSize most, QString *why = nullptr);
    // The size of the placeholder, in the field's pixels.
    static constexpr int kPlaceholderWidth = 200, kPlaceholderHeight = 90;
    // The most memory one decoded picture may take, in megabytes.
    static constexpr int kAllocationLimitMB = 256;

signals:
    // A decoded picture was put in (the tests and the benchmark wait on it).
    void pictureShown(int index);

private:
    struct Entry {
        State state = State::NotKept;
        QImage image;
        QString why;   // Failed: what was wrong
    };
    void startDecoding(int index);
    void decoded(quint64 generation, int index, QImage image, QString why);
    void put(int index);
    QImage placeholder(int index) const;
    int positionOf(int index);

    QTextDocument *m_document;
    KeptFile m_keptFile;
    std::vector<Picture> m_pictures;
    std::vector<Entry> m_entries;
    QHash<int, int> m_positions;   // a picture's place in the document, found when first needed
    int m_scannedLength = -1;      // the document's length when they were looked for
    quint64 m_generation = 0;
    int m_decoding = 0;
    int m_width = 400;
    qreal m_ratio = 1;
};
