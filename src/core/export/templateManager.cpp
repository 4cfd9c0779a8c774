/*
 * Finds, reads and fills the program's templates. A template is a file in a kind's subfolder of
 * the user's templates folder. Its display name is given on a "//Name:" line, and lines starting
 * with "/" are left out of the text it yields. populateTemplateArray and findFileName list a
 * folder through folderItems and read each file's display name with getTemplateName.
 * readTemplateText returns the body, and fillPlaceholdersAt replaces "#name#" placeholders through
 * a caller's callback.
 */
#include "core/export/templateManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/platform/DebugInfo.h"
#include "core/platform/Notice.h"
#include "core/platform/SpecialFolders.h"

namespace templateManager {
namespace {

const char *const kFolderFailed = QT_TRANSLATE_NOOP("templateManager", "Failed to get contents of Template Directory");

// The lines of a text, split at "\r\n", "\n" or "\r". A line end at the very
// end starts no further line; an empty text is one empty line.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    QString current;
    // For example, "a\r\nb\n\nc" gives "a", "b", "", "c". A "\r\n" pair counts as one line end.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << current;
            current.clear();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            current += c;
        }
    }
    if (!current.isEmpty() || lines.isEmpty())
        lines << current;
    return lines;
}

std::optional<QString> readText(const QString &file)
{
    // Returns nothing for a missing path, a folder, a file that will not open, or a failed read;
    // otherwise the bytes are read as UTF-8.
    if (!QFileInfo(file).isFile())
        return std::nullopt;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

// The first items of the folder in its listing order (by name), hidden ones
// included so that they count; nothing when the folder cannot be read.
std::optional<QStringList> folderItems(const QString &folder)
{
    const QFileInfo info(folder);
    // Listing needs read permission, and entering the folder needs execute permission.
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return std::nullopt;
    QStringList items = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                               QDir::Name | QDir::IgnoreCase);
    // Items past kMaxItems are dropped, counting hidden items too.
    if (items.size() > kMaxItems)
        items = items.mid(0, kMaxItems);
    return items;
}

} // namespace

QString templatesFolder()
{
    return SpecialFolders::applicationData() + QStringLiteral("/Dovrik/Trovella/Templates");
}

QString kindFolder(const QString &kind)
{
    // An empty kind, a slash or ".." is refused, so a kind can only name a direct subfolder of the
    // templates folder.
    if (kind.isEmpty() || kind.contains(QLatin1Char('/')) || kind.contains(QLatin1String("..")))
        return QString();
    const QString folder = templatesFolder() + QLatin1Char('/') + kind;
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString getTemplateName(const QString &file)
{
    const std::optional<QString> text = readText(file);
    if (!text)
        return QString();
    for (const QString &line : splitLines(*text)) {
        const QString trimmed = line.trimmed();
        // Only the first six characters are compared, so "//NAME:" matches but "// Name" does not.
        // The first matching line decides, even if it yields an empty name.
        if (trimmed.left(6).compare(QLatin1String("//Name"), Qt::CaseInsensitive) == 0)
            return trimmed.section(QLatin1Char(':'), 1, 1).trimmed();
    }
    return QString();
}

QStringList populateTemplateArray(const QString &kind)
{
    // The answer when there is no folder or it cannot be read: two empty names. An unreadable
    // folder is told to the user; a missing kind folder is not.
    const QStringList none{QString(), QString()};
    const QString folder = kindFolder(kind);
    if (folder.isEmpty())
        return none;
    const std::optional<QStringList> items = folderItems(folder);
    if (!items) {
        Notice::tell(QCoreApplication::translate("templateManager", kFolderFailed));
        return none;
    }
    QStringList names;
    // There are 101 slots. Slot 0 stays empty, and the item at listing position i fills slot i +
    // 1.
    for (int i = 0; i <= 100; ++i)
        names << QString();
    for (int i = 0; i < items->size(); ++i) {
        const QString &item = items->at(i);
        // A dot-named item keeps its slot empty, so slot numbers follow the listing order.
        if (item.startsWith(QLatin1Char('.')))
            continue;
        names[i + 1] = getTemplateName(folder + QLatin1Char('/') + item);
    }
    return names;
}

QString findFileName(const QString &name, const QString &kind)
{
    // A missing kind folder returns empty without telling the user; an unreadable one is told.
    DebugInfo::ad(QStringLiteral("Locating Template File Name for: ") + name);
    const QString folder = kindFolder(kind);
    if (folder.isEmpty())
        return QString();
    const std::optional<QStringList> items = folderItems(folder);
    if (!items) {
        Notice::tell(QCoreApplication::translate("templateManager", kFolderFailed));
        return QString();
    }
    for (const QString &item : *items) {
        if (item.startsWith(QLatin1Char('.')))
            continue;
        const QString display = getTemplateName(folder + QLatin1Char('/') + item);
        if (!display.isEmpty() && display.compare(name, Qt::CaseInsensitive) == 0)
            return item;
    }
    return QString();
}

std::optional<QString> readTemplateText(const QString &file)
{
    const std::optional<QString> text = readText(file);
    if (!text)
        return std::nullopt;
    QString result;
    for (const QString &line : splitLines(*text)) {
        // Lines whose trimmed text begins with "/" are dropped, including the "//Name" line and
        // comment lines.
        if (!line.trimmed().startsWith(QLatin1Char('/')))
            result += line + QLatin1Char('\n');
    }
    // This removes the newline added after the last kept line. For example, "//Name: A\nHi
    // #Code#\n" becomes "Hi #Code#".
    result.chop(1);
    return result;
}

QString fillPlaceholders(const QString &text, const std::function<std::optional<QString>(const QString &name)> &value)
{
    // The callback here ignores the placeholder's position.
    return fillPlaceholdersAt(text, [&value](const QString &name, int) { return value(name); });
}

QString fillPlaceholdersAt(const QString &text,
                           const std::function<std::optional<QString>(const QString &name, int at)> &value)
{
    QString out;
    out.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        const int open = text.indexOf(QLatin1Char('#'), i);
        if (open < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, open - i);
        const int close = text.indexOf(QLatin1Char('#'), open + 1);
        if (close < 0) {
            out += QStringView(text).mid(open);
            break;
        }
        // The callback gets the text between the two "#" and the position of the opening "#" in
        // `text`; "##" passes an empty name.
        if (const std::optional<QString> v = value(text.mid(open + 1, close - open - 1), open)) {
            out += *v;
            i = close + 1;
        } else {
            // The closing "#" may open the next placeholder.
            out += QLatin1Char('#');
            // The scan resumes just after the unmatched "#". So in "a#x#Code#", where x is
            // unknown, "a#x" is copied and "#Code#" is filled.
            i = open + 1;
        }
    }
    return out;
}

} // namespace templateManager
