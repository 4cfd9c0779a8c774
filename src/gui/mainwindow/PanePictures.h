#pragma once

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Countdown;
class QTextDocument;
class QTextEdit;
class QThreadPool;

// The pictures of the listing a text field shows (the details pane's
// description side): each picture is a reference of our own scheme in the
// field's HTML ("tvpicture:N"); what stands there is a placeholder with a
// "Fetch" button while the picture is not kept, and the picture itself,
// scaled to the field's width, once it is. Whether a picture is kept may be
// known only later (the store is read beside the window): until then it is a
// "Loading..." placeholder, and once its size is known its box is reserved, so
// the text does not move when it comes. A kept file is decoded beside the
// window's thread at the field's width (with an allocation limit, so an image
// bomb is refused and shown as a picture that cannot be shown) and put in
// when it is ready; the window never waits on a decoder. When the field's
// width changes, the pictures are decoded again at the new width once the
// resizing has rested a moment.
class PanePictures : public QObject {
    Q_OBJECT
public:
    struct Picture {
        QString address, caption;
    };
    enum class State {
        Looking,    // whether a file is kept for it is not known yet
        NotKept,    // no file kept for it: the placeholder offers Fetch
        Fetching,   // a fetch was asked for
        Decoding,   // kept: its file is being read
        Shown,      // the picture stands in the text
        Failed,     // kept, but its file cannot be shown (unreadable, too large)
    };
    // The file kept for an address and the picture's size as kept (empty when not known).
    struct Kept {
        QString file;   // empty: none is kept
        QSize size;
    };
    // What is kept of an address; nothing while that is not known yet (refresh() asks again).
    using KeptFile = std::function<std::optional<Kept>(const QString &address)>;

    explicit PanePictures(QTextDocument *document, QObject *parent = nullptr);
    ~PanePictures() override;

    void setKeptFile(KeptFile keptFile) { m_keptFile = std::move(keptFile); }
    // The widest a picture may stand, in the field's pixels, and the screen's pixels to one of them.
    void setWidth(int width, qreal ratio);
    int width() const { return m_width; }
    // The width of the text `field` shows the pictures in (its frame and margins left out); when it
    // changed, the pictures shown are decoded again at the new width once the countdown runs out.
    void fitTo(const QTextEdit *field);
    // The wait between the last change of the width and the pictures decoded anew (the window's
    // is a timer of kRescaleDelayMs; a test hands one that runs on its own clock). Takes it over.
    void useCountdown(Countdown *countdown);
    Countdown *countdown() const { return m_countdown; }

    // A new text is to be set: the pictures it refers to, by their place; what was decoded for an earlier
    // one is dropped. The kept ones are read once the text is set (start).
    void reset(std::vector<Picture> pictures);
    void start();
    const std::vector<Picture> &pictures() const { return m_pictures; }
    State state(int index) const;
    // What the text shows for the picture `index` now (the placeholder until it is decoded). A pixmap: the
    // text's layout and painting take it as it is (an image would be converted each time).
    QPixmap pixmap(int index) const;
    // Looks again whether the pictures are kept (after a fetch, or once the store answered): the newly
    // kept are decoded, those found not kept offer Fetch.
    void refresh();
    // The picture `index` is being fetched: its placeholder says so.
    void fetching(int index);
    // Its fetch failed (`why`): Fetch is offered again, the reason in its tooltip.
    void fetchFailed(int index, const QString &why);
    // Why the picture `index` is not shown (a failed fetch, a file that cannot be read); empty when nothing went wrong.
    QString why(int index) const { return index >= 0 && size_t(index) < m_entries.size() ? m_entries[size_t(index)].why : QString(); }
    // The kept file of the picture `index` (empty when none, or not known yet).
    QString keptFile(int index) const;
    // The file kept of an address (empty when none, or not known yet).
    QString keptFileOf(const QString &address) const;
    // Whether any picture is not kept.
    bool anyNotKept() const;
    // Every picture asked for is known and has been decoded (or refused).
    bool settled() const;

    static QUrl url(int index);
    // Whether an address is one a fetch may reach (a web address).
    static bool fetchable(const QString &address);
    // The index a reference names; -1 for none of ours.
    static int indexOf(const QUrl &url);
    // Decodes the file at `path` no larger than `most` (empty: its own size) with
    // the allocation limit; a null image and the reason when it cannot be shown.
    // `natural`, when given, receives the picture's own size (as it stands up).
    static QImage decode(const QString &path, QSize most, QString *why = nullptr, QSize *natural = nullptr);
    // The threads pictures are decoded on (the picture viewer's too).
    static QThreadPool *decoders();
    // The size a picture of `natural` pixels is shown at when no wider than `most` pixels.
    static QSize fitted(QSize natural, int most);
    // The size of the placeholder, in the field's pixels.
    static constexpr int kPlaceholderWidth = 200, kPlaceholderHeight = 90;
    // The most memory one decoded picture may take, in megabytes.
    static constexpr int kAllocationLimitMB = 256;
    // The rest after the field's last change of width before the pictures are decoded anew.
    static constexpr int kRescaleDelayMs = 200;

signals:
    // A decoded picture was put in (the tests and the benchmark wait on it).
    void pictureShown(int index);

private:
    struct Entry {
        State state = State::NotKept;
        QPixmap pixmap;   // Shown: the picture
        QString why;      // Failed: what was wrong
        QSize natural;    // the picture's own size, when known
        quint64 ticket = 0;       // the newest decode asked for
        bool decoding = false;    // a decode is under way (a shown one may be decoded anew)
    };
    void startDecoding(int index);
    void decoded(quint64 generation, int index, quint64 ticket, QImage image, QString why, QSize natural);
    void rescale();
    bool standsAmiss(const Entry &e) const;
    void put(const std::vector<int> &indexes);
    QPixmap placeholder(State state) const;
    QPixmap reserved(QSize natural) const;
    int positionOf(int index);

    QTextDocument *m_document;
    KeptFile m_keptFile;
    Countdown *m_countdown = nullptr;
    std::vector<Picture> m_pictures;
    std::vector<Entry> m_entries;
    QHash<int, int> m_positions;   // a picture's place in the document, found when first needed
    mutable QHash<int, QPixmap> m_placeholders;     // by state, drawn once for the screen's pixels
    mutable QHash<quint64, QPixmap> m_reserved;     // the boxes by their size (a listing's photos are often alike)
    int m_scannedLength = -1;      // the document's length when they were looked for
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic<quint64>> m_current;   // the generation the decoders still work for
    int m_decoding = 0;
    int m_width = 400;
    qreal m_ratio = 1;
};
