#include "core/exchange/LayerFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/exchange/LayerFields.h"
#include "core/exchange/LayerStore.h"
#include "core/platform/CheckedFile.h"

namespace LayerFile {

namespace {

constexpr qint64 kLongestLine = 4 * 1024 * 1024;
constexpr int kProblemsSaid = 20;

// Why the object is no record; empty when it is one.
QString fault(const QJsonObject &o, Record &r)
{
    for (const char *name : {"code", "field", "changed_at", "machine", "op"})
        if (!o.value(QLatin1String(name)).isString())
            return QCoreApplication::translate("LayerFile", "it has no text \"%1\"").arg(QLatin1String(name));
    r.code = o.value(QLatin1String("code")).toString();
    r.field = o.value(QLatin1String("field")).toString();
    r.changedAt = o.value(QLatin1String("changed_at")).toString();
    r.machine = o.value(QLatin1String("machine")).toString();
    r.op = o.value(QLatin1String("op")).toString();
    const QJsonValue value = o.value(QLatin1String("value"));
    if (!value.isString() && !value.isNull() && !value.isUndefined())
        return QCoreApplication::translate("LayerFile", "its value is not a text");
    r.hasValue = value.isString();
    r.value = value.toString();
    if (!isMachineName(r.machine))
        return QCoreApplication::translate("LayerFile", "\"%1\" is no machine's name").arg(r.machine.left(80));
    QDateTime at = QDateTime::fromString(r.changedAt, Qt::ISODateWithMs);
    if (!at.isValid())
        return QCoreApplication::translate("LayerFile", "\"%1\" is no time").arg(r.changedAt.left(80));
    if (at.timeSpec() == Qt::LocalTime)
        at.setTimeSpec(Qt::UTC);   // a time without its offset is taken as UTC, as the layer writes it
    r.changedAt = LayerStore::timeText(at);   // an offset is an instant: compared as UTC
    r.seq = qint64(o.value(QLatin1String("seq")).toDouble());
    r.clock = qint64(o.value(QLatin1String("clock")).toDouble());
    r.over = o.value(QLatin1String("over")).toString().left(400);
    if (r.seq < 0 || r.clock < 0)
        return QCoreApplication::translate("LayerFile", "its place or clock is below zero");
    if (r.op == QLatin1String("seen"))
        return QString();
    QString key;
    const LayerFields::Kind *k = LayerFields::kindOf(r.field, &key);
    if (!k)
        return QCoreApplication::translate("LayerFile", "it names a field this program does not know: \"%1\"").arg(r.field.left(80));
    if (r.op != k->setOp && (r.op != k->goneOp || k->goneOp.isEmpty()))
        return QCoreApplication::translate("LayerFile", "\"%1\" is not done to the field %2").arg(r.op.left(20), k->name);
    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9_.-]{1,32}$"));
    if (k->ofCache ? !code.match(r.code).hasMatch() : !r.code.isEmpty())
        return QCoreApplication::translate("LayerFile", "\"%1\" is no cache's code").arg(r.code.left(80));
    if (r.op == k->setOp && !r.hasValue)
        return QCoreApplication::translate("LayerFile", "it sets no value");
    return QString();
}

} // namespace

QString suffix() { return QStringLiteral(".trovella-layer.jsonl"); }

bool isMachineName(const QString &name)
{
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,63}$"));
    return ok.match(name).hasMatch();
}

QString machineNameRefused(const QString &name)
{
    return QCoreApplication::translate("LayerFile", "\"%1\" cannot name this machine's file: a name has 1 to 64 letters, "
                                                    "digits, '-', '_' or '.', and does not begin with '.'.")
        .arg(name.left(80));
}

QString fileOf(const QString &folder, const QString &label, const QString &id)
{
    return QDir(folder).filePath(label + QLatin1Char('.') + id + suffix());
}

Name nameOf(const QString &fileName)
{
    static const QRegularExpression layer(QStringLiteral("^(.+)\\.trovella-layer\\.jsonl$"));
    static const QRegularExpression conflict(QStringLiteral(
        "^(.+)\\.trovella-layer(?:\\.sync-conflict-[0-9]{8}-[0-9]{6}(?:-[A-Za-z0-9]{7})?"
        "| \\([^)]*conflicted copy[^)]*\\)| \\(Case Conflict[^)]*\\))\\.jsonl$"));
    static const QRegularExpression temporary(QStringLiteral(
        "^(?:\\.syncthing\\.|~syncthing~|\\.)?(.+)\\.trovella-layer\\.jsonl"
        "(?:\\.tmp|\\.!sync|\\.~.*|\\.[A-Za-z0-9]{6}|\\.part|\\.partial)$"));
    static const QRegularExpression withId(QStringLiteral("^(.+)\\.([0-9a-f]{16})$"));
    Name out;
    QRegularExpressionMatch m;
    if ((m = layer.match(fileName)).hasMatch() && !fileName.startsWith(QLatin1Char('.')))
        out.kind = Name::Layer;
    else if ((m = conflict.match(fileName)).hasMatch() && !fileName.startsWith(QLatin1Char('.')))
        out.kind = Name::ConflictCopy;
    else if ((m = temporary.match(fileName)).hasMatch())
        out.kind = Name::Temporary;
    else
        return out;
    const QString stem = m.captured(1);
    const QRegularExpressionMatch id = withId.match(stem);
    out.machine = id.hasMatch() ? id.captured(2) : stem;
    out.label = id.hasMatch() ? id.captured(1) : stem;
    if (!isMachineName(out.machine) || !isMachineName(out.label))
        return Name();
    return out;
}

QString machineOf(const QString &fileName)
{
    const Name n = nameOf(fileName);
    return n.kind == Name::Layer ? n.machine : QString();
}

QByteArray line(const Record &r)
{
    QJsonObject o{{QStringLiteral("code"), r.code},       {QStringLiteral("field"), r.field},
                  {QStringLiteral("value"), r.hasValue ? QJsonValue(r.value) : QJsonValue()},
                  {QStringLiteral("changed_at"), r.changedAt}, {QStringLiteral("machine"), r.machine},
                  {QStringLiteral("op"), r.op}};
    if (r.seq > 0)
        o.insert(QStringLiteral("seq"), double(r.seq));
    if (r.clock > 0)
        o.insert(QStringLiteral("clock"), double(r.clock));
    if (!r.over.isEmpty())
        o.insert(QStringLiteral("over"), r.over);
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

namespace {

QJsonObject versions(const Versions &v)
{
    QJsonObject o;
    for (const auto &[machine, seq] : v)
        o.insert(machine, double(seq));
    return o;
}

Versions versions(const QJsonValue &value)
{
    Versions out;
    const QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        if (isMachineName(it.key()) && it.value().toDouble() > 0)
            out[it.key()] = qint64(it.value().toDouble());
    return out;
}

// The last line of a file, when `o` is one.
bool trailerOf(const QJsonObject &o, Trailer &t)
{
    if (o.value(QLatin1String("op")).toString() != QLatin1String("seen") || !o.value(QLatin1String("end")).isDouble())
        return false;
    t.present = true;
    t.records = qint64(o.value(QLatin1String("end")).toDouble());
    t.machine = o.value(QLatin1String("machine")).toString();
    t.label = o.value(QLatin1String("label")).toString().left(64);
    t.nonce = o.value(QLatin1String("nonce")).toString().left(64);
    t.writtenAt = o.value(QLatin1String("changed_at")).toString();
    t.holds = versions(o.value(QLatin1String("holds")));
    t.since = versions(o.value(QLatin1String("since")));
    return true;
}

// A regular file opened to be read, without following a link and without
// waiting on a pipe; -1 with `why`.
int openRegular(const QString &path, qint64 maxBytes, QString &why)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ELOOP ? QCoreApplication::translate("LayerFile", "it is a link, which is not followed")
                             : QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok)
        why = QString::fromLocal8Bit(std::strerror(errno));
    else if (!S_ISREG(st.st_mode))
        why = QCoreApplication::translate("LayerFile", "it is no regular file"), ok = false;
    else if (st.st_size > maxBytes)
        why = QCoreApplication::translate("LayerFile", "it is larger than %1 MB").arg(maxBytes / (1024 * 1024)), ok = false;
    if (!ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The texts many records repeat (a cache's code, the moment of a whole
// catch-up, the machine, the field) are kept once and shared.
class Shared {
public:
    void share(Record &r)
    {
        same(r.code, m_code);
        same(r.changedAt, m_at);
        same(r.machine, m_machine);
        same(r.op, m_op);
        if (m_fields.size() < 4096) {
            const auto it = m_fields.constFind(r.field);
            if (it != m_fields.cend())
                r.field = *it;
            else
                m_fields.insert(r.field);
        }
    }

private:
    static void same(QString &text, QString &last)
    {
        if (text == last)
            text = last;
        else
            last = text;
    }
    QString m_code, m_at, m_machine, m_op;
    QSet<QString> m_fields;
};

} // namespace

QByteArray line(const Trailer &t)
{
    QJsonObject o{{QStringLiteral("code"), QString()},
                  {QStringLiteral("field"), QString()},
                  {QStringLiteral("value"), QJsonValue()},
                  {QStringLiteral("changed_at"), t.writtenAt},
                  {QStringLiteral("machine"), t.machine},
                  {QStringLiteral("op"), QStringLiteral("seen")},
                  {QStringLiteral("end"), double(t.records)},
                  {QStringLiteral("label"), t.label},
                  {QStringLiteral("nonce"), t.nonce},
                  {QStringLiteral("holds"), versions(t.holds)},
                  {QStringLiteral("since"), versions(t.since)}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

Read read(const QString &path, qint64 maxBytes, const std::function<bool(Record &&)> &each)
{
    Read out;
    const QString name = QFileInfo(path).fileName();
    QString why;
    const int fd = openRegular(path, maxBytes, why);
    if (fd < 0) {
        out.refused = true;
        out.problems << QCoreApplication::translate("LayerFile", "%1 is not read: %2.").arg(name, why);
        return out;
    }
    int skipped = 0, number = 0;
    qint64 records = 0;
    bool trailerLast = false;
    Shared shared;
    // One line: `ended` when a line feed ends it (a trailer only counts so).
    const auto take = [&](QByteArrayView bytes, bool ended, bool tooLong) {
        ++number;
        QString why;
        Record r;
        trailerLast = false;
        if (tooLong) {
            why = QCoreApplication::translate("LayerFile", "the line is too long");
        } else if (bytes.trimmed().isEmpty()) {
            return;
        } else {
            const QJsonDocument doc = QJsonDocument::fromJson(bytes.toByteArray());
            if (doc.isObject() && ended && trailerOf(doc.object(), out.trailer)) {
                trailerLast = true;
                return;
            }
            why = !doc.isObject() ? QCoreApplication::translate("LayerFile", "it is no JSON object") : fault(doc.object(), r);
        }
        if (why.isEmpty()) {
            if (r.op != QLatin1String("seen")) {
                ++records;
                shared.share(r);
                if (each)
                    out.stopped = !each(std::move(r));
                else
                    out.records.push_back(std::move(r));
            }
            return;
        }
        if (++skipped <= kProblemsSaid)
            out.problems << QCoreApplication::translate("LayerFile", "Line %1 of %2 is skipped: %3.").arg(number).arg(name, why);
    };
    // The file is read a piece at a time: only the line under way is held.
    constexpr qsizetype kPiece = 1 << 20;
    QByteArray pending;
    QByteArray piece(kPiece, Qt::Uninitialized);
    bool tooLong = false;   // the line under way is longer than a line may be: it is left
    for (;;) {
        const ssize_t n = ::read(fd, piece.data(), size_t(piece.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.problems << QCoreApplication::translate("LayerFile", "%1 could not be read to its end: %2.")
                                .arg(name, QString::fromLocal8Bit(std::strerror(errno)));
            ++skipped;
            break;
        }
        if (n == 0 || out.stopped)
            break;   // its end (or it became shorter while read)
        qsizetype at = 0;
        while (at < n && !out.stopped) {
            const char *start = piece.constData() + at;
            const char *feed = static_cast<const char *>(std::memchr(start, '\n', size_t(n - at)));
            const qsizetype length = feed ? feed - start : n - at;
            if (!tooLong) {
                if (pending.size() + length > kLongestLine) {
                    tooLong = true;
                    pending.clear();
                } else if (feed && pending.isEmpty()) {
                    take(QByteArrayView(start, length), true, false);
                } else {
                    pending.append(start, length);
                }
            }
            at += length;
            if (!feed)
                break;
            ++at;
            if (tooLong || !pending.isEmpty()) {
                take(QByteArrayView(pending), true, tooLong);
                pending.clear();
                tooLong = false;
            }
        }
    }
    ::close(fd);
    if (out.stopped)
        return out;
    if (tooLong || !pending.isEmpty())
        take(QByteArrayView(pending), false, tooLong);
    if (skipped > kProblemsSaid)
        out.problems << QCoreApplication::translate("LayerFile", "%1 more lines of %2 are skipped.").arg(skipped - kProblemsSaid).arg(name);
    out.count = records;
    out.whole = trailerLast && skipped == 0 && out.trailer.records == records;
    return out;
}

Trailer trailerOf(const QString &path)
{
    Trailer t;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return t;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 1) {
        const qint64 size = std::min<qint64>(st.st_size, 256 * 1024);
        QByteArray tail(qsizetype(size), Qt::Uninitialized);
        if (::pread(fd, tail.data(), size_t(size), off_t(st.st_size - size)) == ssize_t(size) && tail.endsWith('\n')) {
            const qsizetype start = tail.lastIndexOf('\n', tail.size() - 2) + 1;
            const QJsonDocument doc = QJsonDocument::fromJson(tail.mid(start, tail.size() - 1 - start));
            if (doc.isObject())
                trailerOf(doc.object(), t);
        }
    }
    ::close(fd);
    return t;
}

bool write(const QString &path, const std::vector<Record> &records, const Trailer &trailer, QString *reason)
{
    std::size_t at = 0;
    return write(
        path,
        [&](Record &r) {
            if (at == records.size())
                return false;
            r = records[at++];
            return true;
        },
        [&](Trailer &t) { t = trailer; }, [] { return false; }, reason);
}

bool write(const QString &path, const std::function<bool(Record &)> &next, const std::function<void(Trailer &)> &last,
           const std::function<bool()> &failed, QString *reason)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (reason)
            *reason = S_ISLNK(st.st_mode) ? QCoreApplication::translate("LayerFile", "a link is in its place; it is not followed nor replaced")
                      : S_ISDIR(st.st_mode) ? QCoreApplication::translate("LayerFile", "a folder is in its place")
                                            : QCoreApplication::translate("LayerFile", "something that is no regular file (a pipe, a device) is in its place");
        return false;
    }
    CheckedFile f(path);
    f.setFollowLinks(false);
    if (!f.open()) {
        if (reason)
            *reason = f.reason();
        return false;
    }
    QByteArray bytes;
    Record r;
    qint64 count = 0;
    while (next(r)) {
        ++count;
        bytes += line(r);
        if (bytes.size() > (1 << 20)) {
            f.write(bytes);
            bytes.clear();
        }
    }
    if (failed())
        return false;   // the temporary file goes with `f`
    Trailer trailer;
    trailer.records = count;
    last(trailer);
    bytes += line(trailer);
    f.write(bytes);
    if (!f.commit()) {
        if (reason)
            *reason = f.reason();
        return false;
    }
    return true;
}

} // namespace LayerFile
