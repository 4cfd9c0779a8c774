/*
 * Builds and reads the message a later start sends to the running program. encode writes the head,
 * a NUL, each path's file-system bytes with a NUL after it, and one closing NUL. complete tells
 * whether the bytes read so far end such a message. decode checks the size bound and the head,
 * then splits the body into paths, refusing the whole message on any bad path.
 */
#include "gui/app/InstanceMessage.h"

#include <QFile>

namespace InstanceMessage {

namespace {

const QByteArray kHead = QByteArrayLiteral("TROVELLA-OPEN/1");

bool acceptable(const QByteArray &path)
{
    // An empty path would end the message early; a relative one, one over the byte bound, or one
    // with a NUL inside that would split it is refused too.
    return !path.isEmpty() && path.size() <= kMostPathBytes && path.startsWith('/') && !path.contains('\0');
}

} // namespace

QByteArray encode(const QStringList &paths)
{
    if (paths.size() > kMostPaths)
        return QByteArray();
    QByteArray out = kHead;
    out.append('\0');
    for (const QString &path : paths) {
        const QByteArray bytes = QFile::encodeName(path);
        if (!acceptable(bytes))
            return QByteArray();
        out.append(bytes).append('\0');
    }
    out.append('\0');
    // Example: the one path "/a" gives the head, NUL, "/a", NUL, NUL, so the head's size plus five
    // bytes.
    return out.size() <= kMostBytes ? out : QByteArray();
}

bool complete(const QByteArray &bytes)
{
    // A path is never empty, so two NULs in a row end the message.
    return bytes.size() > kHead.size() + 1 && bytes.endsWith(QByteArrayLiteral("\0\0"));
}

std::optional<QStringList> decode(const QByteArray &bytes)
{
    if (bytes.size() > kMostBytes || !complete(bytes) || !bytes.startsWith(kHead + '\0'))
        return std::nullopt;
    // Between the head and the closing NUL: the paths, each ended by a NUL.
    const QByteArray body = bytes.mid(kHead.size() + 1, bytes.size() - kHead.size() - 2);
    QStringList paths;
    qsizetype from = 0;
    while (from < body.size()) {
        const qsizetype end = body.indexOf('\0', from);
        if (end < 0)
            return std::nullopt;
        const QByteArray path = body.mid(from, end - from);
        // The count is checked before each path is added, so a message with one path more than
        // kMostPaths is refused.
        if (!acceptable(path) || paths.size() == kMostPaths)
            return std::nullopt;
        paths << QFile::decodeName(path);
        from = end + 1;
    }
    return paths;
}

} // namespace InstanceMessage
