#include "core/images/ListingImages.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include "core/database/LibraryHandle.h"
#include "core/platform/SqlDatabase.h"

namespace ListingImages {

namespace {

// The few entities an address or a caption of a listing holds.
QString decoded(QString text)
{
    static const std::pair<const char *, const char *> entities[] = {
        {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", " "},
        {"&amp;", "&"}};
    if (!text.contains(QLatin1Char('&')))
        return text;
    for (const auto &[entity, plain] : entities)
        text.replace(QLatin1String(entity), QLatin1String(plain), Qt::CaseInsensitive);
    return text;
}

// An address as the listing wrote it, made whole: "//host/x" is https; only
// http(s) and file:/// are images a listing can name.
QString usable(const QString &written)
{
    QString a = decoded(written).trimmed();
    if (a.startsWith(QLatin1String("//")))
        a.prepend(QLatin1String("https:"));
    const QUrl url(a);
    if (!url.isValid())
        return QString();
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return a;
    if (scheme == QLatin1String("file") && url.host().isEmpty() && !url.path().isEmpty())
        return a;
    return QString();
}

bool isImageFileName(const QString &path)
{
    static const QStringList endings = {QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
                                        QStringLiteral(".gif"), QStringLiteral(".webp"), QStringLiteral(".bmp"),
                                        QStringLiteral(".svg")};
    for (const QString &e : endings)
        if (path.endsWith(e, Qt::CaseInsensitive))
            return true;
    return false;
}

bool fileIsThere(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

} // namespace

bool Image::isFile() const
{
    return address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

bool marksSpoiler(const QString &words)
{
    return words.contains(QLatin1String("spoiler"), Qt::CaseInsensitive);
}

std::vector<Image> fromHtml(const QString &html, Place place, const QString &logId)
{
    static const QRegularExpression tag(QStringLiteral("<img\\b([^>]*)>"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attribute(
        QStringLiteral("([a-zA-Z_:-]+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"));
    std::vector<Image> out;
    if (!html.contains(QLatin1String("<img"), Qt::CaseInsensitive))
        return out;
    for (auto t = tag.globalMatch(html); t.hasNext();) {
        const QString inside = t.next().captured(1);
        QString src, alt, title;
        for (auto a = attribute.globalMatch(inside); a.hasNext();) {
            const auto m = a.next();
            const QString name = m.captured(1).toLower();
            const QString value = m.captured(2) + m.captured(3) + m.captured(4);
            if (name == QLatin1String("src"))
                src = value;
            else if (name == QLatin1String("alt"))
                alt = value;
            else if (name == QLatin1String("title"))
                title = value;
        }
        const QString address = usable(src);
        if (address.isEmpty() || address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
            continue;
        Image image;
        image.address = address;
        image.caption = decoded(alt.trimmed().isEmpty() ? title : alt).simplified();
        image.place = place;
        image.spoiler = marksSpoiler(image.caption);
        image.logId = logId;
        out.push_back(image);
    }
    return out;
}

std::pair<QString, QString> splitKeptRow(const QString &row)
{
    const int tab = row.indexOf(QLatin1Char('\t'));
    return {tab < 0 ? row : row.left(tab), tab < 0 ? QString() : row.mid(tab + 1).simplified()};
}

std::vector<Image> fromKeptRows(const QString &cacheImages, const QString &logImages)
{
    // A row's line and its description (after a tab).
    const auto split = [](const QString &line) {
        auto parts = splitKeptRow(line);
        parts.first = parts.first.trimmed();
        return parts;
    };
    std::vector<Image> out;
    for (const QString &line : cacheImages.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto [l, description] = split(line);
        const int blank = l.indexOf(QLatin1Char(' '));
        Image image;
        image.address = usable(blank < 0 ? l : l.left(blank));
        if (image.address.isEmpty())
            continue;
        image.caption = blank < 0 ? QString() : l.mid(blank + 1).trimmed();
        image.description = description;
        image.place = Place::ImageList;
        image.spoiler = marksSpoiler(image.caption) || marksSpoiler(description);
        out.push_back(image);
    }
    for (const QString &row : logImages.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto [line, description] = split(row);
        const QStringList parts = line.simplified().split(QLatin1Char(' '));
        // "logid link [caption]"; a line of a link alone is taken too.
        int at = 0;
        Image image;
        image.place = Place::Log;
        if (parts.size() > 1 && usable(parts.at(0)).isEmpty()) {
            image.logId = parts.at(0);
            at = 1;
        }
        image.address = usable(parts.value(at));
        if (image.address.isEmpty())
            continue;
        image.caption = parts.mid(at + 1).join(QLatin1Char(' '));
        image.description = description;
        image.spoiler = marksSpoiler(image.caption) || marksSpoiler(description);
        out.push_back(image);
    }
    return out;
}

std::vector<Image> fromNote(const QString &note, const std::function<bool(const QString &path)> &exists)
{
    static const QRegularExpression link(QStringLiteral("file:///[^\\s\"'<>]+"),
                                         QRegularExpression::CaseInsensitiveOption);
    std::vector<Image> out;
    if (!note.contains(QLatin1String("file:"), Qt::CaseInsensitive))
        return out;
    for (auto m = link.globalMatch(note); m.hasNext();) {
        const QString address = usable(m.next().captured(0));
        const QString path = localPath(address);
        if (path.isEmpty() || !isImageFileName(path) || !(exists ? exists(path) : fileIsThere(path)))
            continue;
        Image image;
        image.address = address;
        image.caption = QFileInfo(path).completeBaseName();
        image.place = Place::Note;
        image.spoiler = marksSpoiler(path);
        out.push_back(image);
    }
    return out;
}

QString localPath(const QString &address)
{
    const QUrl url(address);
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0 || !url.host().isEmpty())
        return QString();
    return url.toLocalFile();
}

std::vector<Image> gathered(const Sources &sources, const std::function<bool(const QString &path)> &exists)
{
    std::vector<Image> all;
    const auto add = [&all](std::vector<Image> more) {
        for (Image &i : more)
            all.push_back(std::move(i));
    };
    add(fromHtml(sources.shortDescriptionHtml, Place::Description));
    add(fromHtml(sources.longDescriptionHtml, Place::Description));
    for (const auto &[id, text] : sources.logs)
        add(fromHtml(text, Place::Log, id));
    add(fromKeptRows(sources.cacheImages, sources.logImages));
    add(fromNote(sources.note, exists));

    std::vector<Image> out;
    QHash<QString, size_t> at;
    for (Image &i : all) {
        // A file of this machine is shown only when it is there.
        if (i.isFile() && i.place != Place::Note) {
            const QString path = localPath(i.address);
            if (path.isEmpty() || !(exists ? exists(path) : fileIsThere(path)))
                continue;
        }
        const auto seen = at.constFind(i.address);
        if (seen != at.constEnd()) {
            Image &first = out[*seen];
            first.spoiler = first.spoiler || i.spoiler;
            if (first.caption.isEmpty())
                first.caption = i.caption;
            if (first.description.isEmpty())
                first.description = i.description;
            continue;
        }
        at.insert(i.address, out.size());
        out.push_back(std::move(i));
    }
    return out;
}

std::optional<std::vector<Image>> of(LibraryHandle &library, const QString &code,
                                     const std::function<bool(const QString &path)> &exists)
{
    SqlDatabase &db = library.connection();
    auto q = db.prepare(QStringLiteral("select shortdesc,longdesc,shortdeschtml,longdeschtml,usernote,cacheimages,"
                                       "logimages from waypoints where gcid=?1 limit 1"));
    if (!q || !q->isValid())
        return std::nullopt;
    q->bindText(1, code);
    if (!q->next())
        return std::nullopt;
    Sources s;
    s.shortDescriptionHtml = q->text(2).isEmpty() ? q->text(0) : q->text(2);
    s.longDescriptionHtml = q->text(3).isEmpty() ? q->text(1) : q->text(3);
    s.note = q->text(4);
    s.cacheImages = q->text(5);
    s.logImages = q->text(6);
    q.reset();
    auto logs = db.prepare(QStringLiteral("select logid,FoundNote from logs where gcid=?1 order by FoundDate desc, logid"));
    if (!logs || !logs->isValid())
        return std::nullopt;
    logs->bindText(1, code);
    while (logs->next())
        s.logs.emplace_back(logs->text(0), logs->text(1));
    if (db.error())
        return std::nullopt;
    return gathered(s, exists);
}

} // namespace ListingImages
