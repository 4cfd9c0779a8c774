/*
 * Fills one cache's values into a template's text and writes a text file for each cache.
 * fillCacheTemplate hands the text to templateManager's placeholder filler. That filler calls back
 * with each name, and the callback finds the matching column, shapes its value, and returns it.
 * findTemplate finds a template by its display name, first in the user's folder and then among the
 * carried templates. writeTextFile adds the cache's logs from CacheQueries to the filled template
 * and saves the result through CheckedFile.
 */
#include "core/export/TemplateExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"
#include "core/export/ExportText.h"
#include "core/export/templateManager.h"
#include "core/Library.h"
#include "core/platform/CheckedFile.h"
#include "core/platform/DebugInfo.h"
#include "core/platform/Notice.h"
#include "core/platform/SpecialFolders.h"
#include "core/platform/SqlDatabase.h"

namespace TemplateExport {

namespace {
const QChar kDegree(0x00BA);
} // namespace

using Columns::Id;

const std::vector<Id> &textColumns()
{
    // The order matters: fillCacheTemplate treats positions 0 to 3 (code, name, latitude,
    // longitude) as the values whose "º" becomes "d".
    static const std::vector<Id> c{Id::Code,     Id::Name,       Id::Latitude, Id::Longitude,        Id::Size,
                                   Id::Type,     Id::Difficulty, Id::Terrain,  Id::Hint,             Id::Owner,
                                   Id::PlacedBy, Id::ShortDescription,         Id::LongDescription};
    return c;
}

const std::vector<Id> &vCardColumns()
{
    // Built once, on first use: the thirteen text columns with Url appended at position 13. So
    // every placeholder a text template knows also works in a vCard template.
    static const std::vector<Id> c = [] {
        std::vector<Id> out = textColumns();
        out.push_back(Id::Url);
        return out;
    }();
    return c;
}

QString fillCacheTemplate(QString text, const Cache &cache, const std::vector<Id> &columns, bool escapeValues,
                          int coordFormat)
{
    // Only the template's own text is changed here; values are changed one by one below, so a "º"
    // in a description keeps its sign.
    text.replace(kDegree, QLatin1Char('d'));
    const QString filled = templateManager::fillPlaceholders(text, [&](const QString &name) -> std::optional<QString> {
        int order = -1;
        // The first column whose SQL name matches wins. A name that matches none returns nothing,
        // and the filler then keeps the "#" as written.
        for (std::size_t i = 0; i < columns.size() && order < 0; ++i)
            if (name.compare(Columns::sql(columns[i]), Qt::CaseInsensitive) == 0)
                order = int(i);
        if (order < 0)
            return std::nullopt;
        const Id column = columns.at(std::size_t(order));
        QString value = cache.value(column);
        const bool coordinate = column == Id::Latitude || column == Id::Longitude;
        if (escapeValues) {
            // A card's address takes only a web or mail address, as the HTML page's links do.
            if (column == Id::Url)
                value = ExportText::vCardAddress(value);
            // Tags and "&nbsp;" go before the escaping, which would hide the entity's ";".
            if (!coordinate)
                value = ExportText::stripHtml(value);
            value = ExportText::vCardEscape(value);
        }
        // The conversion runs after the escaping step, so what convertStrFormat returns is not
        // passed through vCardEscape.
        if (coordinate)
            value = tvDatabase::convertStrFormat(
                value, column == Id::Latitude ? QStringLiteral("latitude") : QStringLiteral("longitude"), coordFormat);
        // This covers positions 0 to 3 of the given columns. With textColumns or vCardColumns
        // those are the code, the name and both coordinates, so a degree sign written by the
        // conversion also becomes "d".
        if (order <= 3)
            value.replace(kDegree, QLatin1Char('d'));
        return value;
    });
    // This runs over the whole filled text, so it removes tags the template itself carries as well
    // as those in the values.
    return ExportText::stripHtml(filled);
}

std::optional<QString> findTemplate(const QString &name, const QString &kind)
{
    const QString folder = templateManager::kindFolder(kind);
    // kindFolder is empty for a refused kind or a missing user folder; in either case the search
    // goes on to the carried templates.
    const QString fileName = folder.isEmpty() ? QString() : templateManager::findFileName(name, kind);
    if (!fileName.isEmpty())
        return templateManager::readTemplateText(folder + QLatin1Char('/') + fileName);
    // The same check as in kindFolder is repeated here, because an empty folder above does not say
    // whether the kind was refused.
    if (kind.isEmpty() || kind.contains(QLatin1Char('/')) || kind.contains(QLatin1String("..")))
        return std::nullopt;
    const QString carried = SpecialFolders::resources() + QStringLiteral("/Templates/") + kind;
    // The files are sorted by name, ignoring case. When two files share a display name, the first
    // in that order is read.
    const QStringList items = QDir(carried).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &item : items) {
        const QString path = carried + QLatin1Char('/') + item;
        const QString display = templateManager::getTemplateName(path);
        if (!display.isEmpty() && display.compare(name, Qt::CaseInsensitive) == 0)
            return templateManager::readTemplateText(path);
    }
    return std::nullopt;
}

QString textFileName(const Cache &cache)
{
    return ExportText::safeFileName(ExportText::stripSymbols(cache.code + QLatin1Char('-') + cache.name),
                                    QStringLiteral("-"));
}

bool writeTextFile(Library &library, const Cache &cache, const QString &folder, const QString &templateText, int coordFormat,
                   QString *failure, const QString &extension)
{
    // The folder is checked first, so a missing folder fails before any log is queried.
    if (!QFileInfo(folder).isDir()) {
        *failure = folder + QStringLiteral("\nThe folder does not exist.");
        return false;
    }
    const QString code = cache.code;
    QString text = fillCacheTemplate(templateText, cache, textColumns(), false, coordFormat);

    const auto logs = CacheQueries::exportLogs(library, code);
    // A failed log read is logged and shown to the user, but the file is still written with the
    // filled template alone.
    if (!logs) {
        DebugInfo::ad(QStringLiteral("createTextFile: Failed to get logs for ") + code);
        Notice::tell(QCoreApplication::translate("TemplateExport", "Failed to get logs for %1").arg(code));
    } else {
        // Each log becomes a block, for example "---------------", then "Found it by X on D", then
        // the log text and a blank line.
        for (const CacheQueries::Log &l : *logs)
            text += QStringLiteral("---------------\n") + l.type + QStringLiteral(" by ") + l.finder
                    + QStringLiteral(" on ") + l.date + QLatin1Char('\n') + l.text + QStringLiteral("\n\n");
    }
    const QString path = folder + QLatin1Char('/') + textFileName(cache) + extension;
    QString reason;
    // The text is saved as UTF-8. On failure the caller gets the path and CheckedFile's reason,
    // one per line.
    if (CheckedFile::save(path, text.toUtf8(), &reason))
        return true;
    *failure = path + QLatin1Char('\n') + reason;
    return false;
}

} // namespace TemplateExport
