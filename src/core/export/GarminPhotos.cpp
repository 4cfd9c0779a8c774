#include "core/export/GarminPhotos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "core/platform/CheckedFile.h"

namespace GarminPhotos {

namespace {

constexpr int kMaxNameLength = 64;
constexpr qint64 kMaxListBytes = 8 << 20;
constexpr qint64 kChunk = 256 * 1024;
const QString kSpoilers = QStringLiteral("Spoilers");
const QString kJpg = QStringLiteral(".jpg");

bool codeCharacter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '-' || u == '_';
}

// What a FAT file system or the devices' own software takes badly in a name.
bool refusedInName(QChar c)
{
    const ushort u = c.unicode();
    return u < 0x20 || u == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c) || c.category() == QChar::Other_Format
           || c.isSurrogate() || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph;
}

bool deviceName(const QString &stem)
{
    static const QStringList names = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                      QStringLiteral("NUL"), QStringLiteral("CLOCK$")};
    const QString upper = stem.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    if (names.contains(upper))
        return true;
    return upper.size() == 4 && (upper.startsWith(QLatin1String("COM")) || upper.startsWith(QLatin1String("LPT")))
           && upper.at(3) >= QLatin1Char('0') && upper.at(3) <= QLatin1Char('9');
}

qint64 systemFreeSpace(const QString &folder)
{
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0)
        return -1;   // unknown: the write itself says when the drive is full
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

// A path below the root with each name in the letter case the drive has;
// empty when a part is missing.
QString existingPath(const QString &root, const QString &relative)
{
    QString at = root;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at = GarminDrive::childIgnoringCase(at, part);
        if (at.isEmpty())
            return QString();
    }
    return at;
}

// A line of the list names a photo where this writer puts photos, and nothing else.
bool listedPathFits(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() != 4 && parts.size() != 5)
        return false;
    for (const QString &part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")
            || std::any_of(part.begin(), part.end(), refusedInName))
            return false;
    if (cacheFolder(parts.at(2)) != PhotosPath + QLatin1Char('/') + parts.at(0) + QLatin1Char('/') + parts.at(1)
                                        + QLatin1Char('/') + parts.at(2))
        return false;
    if (parts.size() == 5 && parts.at(3).compare(kSpoilers, Qt::CaseInsensitive) != 0)
        return false;
    return parts.last().endsWith(kJpg, Qt::CaseInsensitive);
}

QString key(const QString &path) { return path.toLower(); }

QString oneLine(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return out.trimmed();
}

bool sameBytes(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        if (fa.read(kChunk) != fb.read(kChunk))
            return false;
    }
    return true;
}

} // namespace

QString cacheFolder(const QString &code)
{
    if (code.size() < 2 || !std::all_of(code.begin(), code.end(), codeCharacter))
        return QString();
    return PhotosPath + QLatin1Char('/') + code.at(code.size() - 1) + QLatin1Char('/') + code.at(code.size() - 2)
           + QLatin1Char('/') + code;
}

QString safeName(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    bool blank = false;
    for (const QChar c : caption.normalized(QString::NormalizationForm_C)) {
        if (c.isSpace()) {
            blank = !out.isEmpty();
            continue;
        }
        if (refusedInName(c))
            continue;
        if (blank)
            out += QLatin1Char(' ');
        blank = false;
        out += c;
    }
    const auto trim = [&out] {
        while (!out.isEmpty() && (out.front() == QLatin1Char('.') || out.front() == QLatin1Char(' ')))
            out.remove(0, 1);
        while (!out.isEmpty() && (out.back() == QLatin1Char('.') || out.back() == QLatin1Char(' ')))
            out.chop(1);
    };
    trim();
    if (out.size() > kMaxNameLength) {
        out.truncate(kMaxNameLength);
        trim();
    }
    if (out.isEmpty())
        return QStringLiteral("Photo");
    if (deviceName(out))
        out.prepend(QLatin1Char('_'));
    return out;
}

bool isJpeg(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = f.read(3);
    return start.size() == 3 && uchar(start[0]) == 0xFF && uchar(start[1]) == 0xD8 && uchar(start[2]) == 0xFF;
}

Writer::Writer(const GarminDrive::Device &device, const QString &sendName, const QList<Photo> &photos, qint64 budget,
               FreeSpace freeSpace)
    : m_device(device), m_sendName(oneLine(sendName)), m_freeSpace(std::move(freeSpace))
{
    if (m_sendName.isEmpty())
        m_sendName = QStringLiteral("Caches");
    if (!m_freeSpace)
        m_freeSpace = systemFreeSpace;
    readList();
    plan(photos, budget);
}

Writer::~Writer() = default;

void Writer::readList()
{
    const QString file = existingPath(m_device.root, PhotosPath + QLatin1Char('/') + ListName);
    QFile list;
    if (file.isEmpty() || !GarminDrive::openInside(m_device.root, file, list) || list.size() > kMaxListBytes)
        return;
    const QStringList lines = QString::fromUtf8(list.read(kMaxListBytes)).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        QStringList fields = line.split(QLatin1Char('\t'));
        const QString path = fields.takeFirst().trimmed();
        if (!listedPathFits(path))
            continue;
        QStringList &sends = m_owners[key(path)];
        if (sends.isEmpty())
            sends << path;   // the first entry is the path as written
        for (const QString &send : fields)
            if (!send.trimmed().isEmpty() && !sends.mid(1).contains(send.trimmed()))
                sends << send.trimmed();
    }
}

void Writer::plan(const QList<Photo> &photos, qint64 budget)
{
    struct Candidate {
        Photo photo;
        qint64 bytes;
        QString folder;
    };
    QList<Candidate> candidates;
    QSet<QString> seen;
    for (const Photo &photo : photos) {
        const QString folder = cacheFolder(photo.code);
        if (folder.isEmpty()) {
            ++m_result.badCode;
            continue;
        }
        const QFileInfo source(photo.file);
        const QString real = source.canonicalFilePath();
        if (real.isEmpty() || !source.isFile() || !source.isReadable()) {
            ++m_result.unreadable;
            continue;
        }
        if (seen.contains(photo.code + QLatin1Char('\n') + real))
            continue;   // one image the listing names twice goes once
        seen.insert(photo.code + QLatin1Char('\n') + real);
        if (!isJpeg(real)) {
            ++m_result.notJpeg;
            continue;
        }
        candidates.append({photo, source.size(), photo.spoiler ? folder + QLatin1Char('/') + kSpoilers : folder});
    }

    // Spoilers first, then the others, each in the order given.
    QList<int> order;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < candidates.size(); ++i)
            if (candidates.at(i).photo.spoiler == (pass == 0))
                order << i;
    QList<bool> goes(candidates.size(), false);
    qint64 used = 0;
    for (const int i : order) {
        const qint64 bytes = candidates.at(i).bytes;
        if (budget >= 0 && bytes > budget - used) {
            ++m_result.overBudget;
            m_result.overBudgetBytes += bytes;
            continue;
        }
        used += bytes;
        goes[i] = true;
    }

    // Names in the order given, unique in their folder in any letter case,
    // never one of a file the program did not write.
    QSet<QString> taken;
    for (int i = 0; i < candidates.size(); ++i) {
        if (!goes.at(i))
            continue;
        const Candidate &c = candidates.at(i);
        const QString below = c.folder.mid(PhotosPath.size() + 1);
        const QString stem = safeName(c.photo.caption);
        QString name = stem + kJpg;
        for (int n = 2;; ++n) {
            const QString k = key(below + QLatin1Char('/') + name);
            const bool foreign = !m_owners.contains(k) && !existingPath(m_device.root, c.folder + QLatin1Char('/') + name).isEmpty();
            if (!taken.contains(k) && !foreign)
                break;
            name = stem + QStringLiteral(" (%1)").arg(n) + kJpg;
        }
        taken.insert(key(below + QLatin1Char('/') + name));
        m_plan.append({c.photo, c.bytes, c.folder, name});
    }
}

int Writer::percent() const
{
    return m_plan.isEmpty() ? 100 : int(qint64(m_next) * 100 / m_plan.size());
}

bool Writer::step()
{
    if (m_cancelled || !m_result.ok || m_next >= m_plan.size())
        return false;
    const Planned &p = m_plan.at(m_next++);
    if (!writeOne(p)) {
        m_result.notWritten = int(m_plan.size()) - m_next + 1;
        return false;
    }
    return m_next < m_plan.size();
}

bool Writer::writeOne(const Planned &p)
{
    const auto fail = [this](const QString &file, const QString &why, bool full = false) {
        m_result.ok = false;
        m_result.full = full;
        m_result.failedFile = file;
        m_result.reason = why;
        return false;
    };
    const GarminDrive::Target target(m_device, p.folder, p.name);
    if (!target.ok())
        return fail(target.file(), target.reason());
    const QString below = p.folder.mid(PhotosPath.size() + 1) + QLatin1Char('/') + p.name;
    const auto kept = [&] {
        ++m_result.written;
        m_result.bytes += p.bytes;
        m_result.files << target.file();
        m_writtenNow.insert(key(below));
        QStringList &sends = m_owners[key(below)];
        if (sends.isEmpty())
            sends << below;
        if (!sends.mid(1).contains(m_sendName)) {
            sends << m_sendName;
            m_listChanged = true;
        }
        return true;
    };

    struct stat st {};
    const QByteArray native = QFile::encodeName(target.path());
    if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && qint64(st.st_size) == p.bytes
        && sameBytes(p.photo.file, target.path()))
        return kept();   // there already, as it is

    const qint64 free = m_freeSpace(QFileInfo(target.path()).path());
    if (free >= 0 && free < p.bytes)
        return fail(target.file(), QCoreApplication::translate("GarminPhotos", "The drive is full."), true);

    QFile source(p.photo.file);
    if (!source.open(QIODevice::ReadOnly)) {
        ++m_result.unreadable;
        return true;
    }
    CheckedFile out(target.path());
    out.setFollowLinks(false);
    if (!out.open())
        return fail(target.file(), out.reason(), out.reason() == QString::fromLocal8Bit(std::strerror(ENOSPC)));
    qint64 copied = 0;
    while (!source.atEnd() && copied <= p.bytes) {
        const QByteArray chunk = source.read(kChunk);
        if (chunk.isEmpty())
            break;
        copied += chunk.size();
        if (copied > p.bytes || out.write(chunk) != chunk.size())
            break;
    }
    if (copied != p.bytes) {
        // Changed since it was measured: the budget holds what was measured.
        out.cancel();
        if (out.failed())
            return fail(target.file(), out.reason(), out.reason() == QString::fromLocal8Bit(std::strerror(ENOSPC)));
        ++m_result.unreadable;
        return true;
    }
    if (!out.commit())
        return fail(target.file(), out.reason(), out.reason() == QString::fromLocal8Bit(std::strerror(ENOSPC)));
    return kept();
}

void Writer::removeStale()
{
    for (auto it = m_owners.begin(); it != m_owners.end();) {
        QStringList &sends = it.value();
        if (m_writtenNow.contains(it.key()) || !sends.mid(1).contains(m_sendName)) {
            ++it;
            continue;
        }
        sends.removeAll(m_sendName);
        m_listChanged = true;
        if (sends.size() > 1) {
            ++it;
            continue;
        }
        const QString below = sends.first();
        const QString relative = PhotosPath + QLatin1Char('/') + below;
        const QString there = existingPath(m_device.root, relative);
        if (!there.isEmpty()) {
            const QString folder = relative.section(QLatin1Char('/'), 0, -2);
            const GarminDrive::Target target(m_device, folder, QFileInfo(there).fileName());
            struct stat st {};
            const QByteArray native = QFile::encodeName(target.path());
            if (!target.ok() || ::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)
                || ::unlink(native.constData()) != 0) {
                ++it;   // kept in the list: a later send tries again
                continue;
            }
            ++m_result.removed;
            // The folders left empty go too, up to the photos' folder.
            QString inner = folder;
            while (inner.size() > PhotosPath.size() && !existingPath(m_device.root, inner).isEmpty()) {
                const QString parent = inner.section(QLatin1Char('/'), 0, -2);
                const GarminDrive::Target up(m_device, parent, QFileInfo(existingPath(m_device.root, inner)).fileName());
                if (!up.ok() || ::rmdir(QFile::encodeName(up.path()).constData()) != 0)
                    break;
                inner = parent;
            }
        }
        it = m_owners.erase(it);
    }
}

bool Writer::writeList()
{
    QStringList keys = m_owners.keys();
    std::sort(keys.begin(), keys.end());
    QByteArray text = "# The photos Trovella wrote here, each with the sends that wrote it.\n";
    for (const QString &k : keys) {
        const QStringList &sends = m_owners.value(k);
        text += sends.join(QLatin1Char('\t')).toUtf8() + '\n';
    }
    const GarminDrive::Target target(m_device, PhotosPath, ListName);
    if (!target.ok())
        return false;
    CheckedFile out(target.path());
    out.setFollowLinks(false);
    return out.open() && out.write(text) == text.size() && out.commit();
}

const Result &Writer::finish()
{
    if (m_finished)
        return m_result;
    m_finished = true;
    m_result.cancelled = m_cancelled;
    if (m_next < m_plan.size() && m_result.ok)
        m_result.notWritten = int(m_plan.size()) - m_next;
    if (!m_cancelled && m_result.ok)
        removeStale();
    // A list on a drive that is full or gone is written next time: the photos
    // it misses are then only left as they are, never taken for another's.
    if (m_listChanged)
        writeList();
    return m_result;
}

Result send(const GarminDrive::Device &device, const QString &sendName, const QList<Photo> &photos, qint64 budget,
            FreeSpace freeSpace)
{
    Writer writer(device, sendName, photos, budget, std::move(freeSpace));
    while (writer.step()) {
    }
    return writer.finish();
}

} // namespace GarminPhotos
