#include "core/export/TemplateExport.h"

#include <QDir>
#include <QFileInfo>

#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"
#include "core/export/ExportText.h"
#include "core/export/templateManager.h"
#include "core/platform/CheckedFile.h"
#include "core/platform/DebugInfo.h"
#include "core/platform/Notice.h"
#include "core/platform/SpecialFolders.h"
#include "core/platform/SqlDatabase.h"

namespace TemplateExport {

namespace {
const QChar kDegree(0x00BA);
} // namespace

const QStringList &textColumns()
{
    static const QStringList c{QStringLiteral("gcid"),       QStringLiteral("name"),      QStringLiteral("latitude"),
                               QStringLiteral("longitude"),  QStringLiteral("size"),      QStringLiteral("type"),
                               QStringLiteral("difficulty"), QStringLiteral("terrain"),   QStringLiteral("hint"),
                               QStringLiteral("owner"),      QStringLiteral("placer"),    QStringLiteral("shortdesc"),
                               QStringLiteral("longdesc")};
    return c;
}

const QStringList &vCardColumns()
{
    static const QStringList c = textColumns() + QStringList{QStringLiteral("url")};
    return c;
}

QString fillCacheTemplate(QString text, const RecordSet &row, const QStringList &columns, bool escapeValues)
{
    text.replace(kDegree, QLatin1Char('d'));
    const QString filled = templateManager::fillPlaceholders(text, [&](const QString &name) -> std::optional<QString> {
        const int order = int(columns.indexOf(name.toLower()));
        if (order < 0)
            return std::nullopt;
        const QString column = columns.at(order);
        QString value = row.field(column);
        const bool coordinate = column == QLatin1String("latitude") || column == QLatin1String("longitude");
        if (escapeValues) {
            // A card's address takes only a web or mail address, as the HTML page's links do.
            if (column == QLatin1String("url"))
                value = ExportText::vCardAddress(value);
            // Tags and "&nbsp;" go before the escaping, which would hide the entity's ";".
            if (!coordinate)
                value = ExportText::stripHtml(value);
            value = ExportText::vCardEscape(value);
        }
        if (coordinate)
            value = tvDatabase::convertStrFormat(value, column);
        if (order <= 3)
            value.replace(kDegree, QLatin1Char('d'));
        return value;
    });
    return ExportText::stripHtml(filled);
}

std::optional<QString> findTemplate(const QString &name, const QString &kind)
{
    const QString folder = templateManager::kindFolder(kind);
    const QString fileName = folder.isEmpty() ? QString() : templateManager::findFileName(name, kind);
    if (!fileName.isEmpty())
        return templateManager::readTemplateText(folder + QLatin1Char('/') + fileName);
    if (kind.isEmpty() || kind.contains(QLatin1Char('/')) || kind.contains(QLatin1String("..")))
        return std::nullopt;
    const QString carried = SpecialFolders::resources() + QStringLiteral("/Templates/") + kind;
    const QStringList items = QDir(carried).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &item : items) {
        const QString path = carried + QLatin1Char('/') + item;
        const QString display = templateManager::getTemplateName(path);
        if (!display.isEmpty() && display.compare(name, Qt::CaseInsensitive) == 0)
            return templateManager::readTemplateText(path);
    }
    return std::nullopt;
}

QString textFileName(const RecordSet &row)
{
    return ExportText::safeFileName(
        ExportText::stripSymbols(row.field(QStringLiteral("gcid")) + QLatin1Char('-') + row.field(QStringLiteral("name"))),
        QStringLiteral("-"));
}

bool writeTextFile(const RecordSet &row, const QString &folder, const QString &templateText, QString *failure)
{
    if (!QFileInfo(folder).isDir()) {
        *failure = folder + QStringLiteral("\nThe folder does not exist.");
        return false;
    }
    const QString code = row.field(QStringLiteral("gcid"));
    QString text = fillCacheTemplate(templateText, row, textColumns(), false);

    const auto logs = CacheQueries::exportLogs(code);
    if (!logs) {
        DebugInfo::ad(QStringLiteral("createTextFile: Failed to get logs for ") + code);
        Notice::tell(QStringLiteral("Failed to get logs for ") + code);
    } else {
        for (const CacheQueries::Log &l : *logs)
            text += QStringLiteral("---------------\n") + l.type + QStringLiteral(" by ") + l.finder
                    + QStringLiteral(" on ") + l.date + QLatin1Char('\n') + l.text + QStringLiteral("\n\n");
    }
    const QString path = folder + QLatin1Char('/') + textFileName(row);
    QString reason;
    if (CheckedFile::save(path, text.toUtf8(), &reason))
        return true;
    *failure = path + QLatin1Char('\n') + reason;
    return false;
}

} // namespace TemplateExport
