#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// The one way the program writes a file outside its library. The bytes go to
// a temporary file beside the target; every write, the flush to the disk and
// the close are checked, and only then is the temporary file renamed over the
// target. A full disk, a file size limit, a pulled drive or a cancel leave an
// earlier file whole and nothing beside it; reason() says why in words.
// (QSaveFile is not used: Qt 6.4's commit() reports success when the final
// flush of a small file fails.)
//
// A new file gets the user's usual mode (0666 less the umask); a file that is
// replaced keeps its mode. A target that is a link is written where the link
// points, unless another user made the link in a folder others can write to
// (/tmp): that is refused with the link named. A target that exists and is no
// regular file (a device) is written in place.
// With setFollowLinks(false) nothing is written through the target: a link or
// a device there is replaced by the new file as any earlier file is.
class CheckedFile : public QIODevice {
    Q_OBJECT
public:
    explicit CheckedFile(const QString &target, QObject *parent = nullptr);
    ~CheckedFile() override;   // a file not committed is dropped

    // Whether a link at the target is written through (the default) or replaced; before open().
    void setFollowLinks(bool follow) { m_followLinks = follow; }
    // Makes the temporary file (only WriteOnly is taken). False with reason().
    bool open(OpenMode mode = WriteOnly) override;
    // Writes what is buffered, syncs, closes and puts the file in place.
    // False (the target untouched, the temporary file gone) on any failure.
    bool commit();
    // Drops the temporary file; the target stays as it was.
    void cancel();
    // Closing without commit() drops the file.
    void close() override;

    QString target() const { return m_target; }
    // Why the file could not be written (the system's words), empty while all is well.
    QString reason() const { return m_reason; }
    bool failed() const { return !m_reason.isEmpty(); }
    bool isSequential() const override { return true; }

    // The whole file in one call; false with the reason.
    static bool save(const QString &path, const QByteArray &bytes, QString *reason = nullptr);
    // A copy of a file made the same way (the new file has the user's usual mode).
    static bool copy(const QString &from, const QString &to, QString *reason = nullptr);
    // A new empty file of a name no other file has, in the folder:
    // stem, "-", six random characters, suffix. Empty when none can be made.
    static QString uniqueFile(const QString &folder, const QString &stem, const QString &suffix);
    // The mode a new file of the user's gets (0666 less the umask).
    static int usualMode();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool flushBuffer();
    bool writeAll(const char *data, qint64 size);
    void fail(int error);
    void dropTemporary();

    QString m_target;        // where the file ends up (a link resolved)
    QString m_temporary;     // where it is written until then
    QByteArray m_buffer;
    QString m_reason;
    int m_fd = -1;
    bool m_direct = false;   // a device, written in place
    bool m_followLinks = true;
};
