#include "gui/export/Printing.h"

#include "core/database/Columns.h"
#include "core/export/ExportText.h"
#include "core/platform/CheckedFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <QRegularExpression>

#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"
#include "core/export/templateManager.h"
#include "gui/shown/ShownWindow.h"
#include "gui/platform/Dialogs.h"
#include "core/platform/SqlDatabase.h"
#include "gui/shown/ShownForms.h"

namespace Printing {

QString templateHeader;
QString templateBody;
QString templateFoot;

QString templateFolder() { return templateManager::templatesFolder() + QStringLiteral("/HTML/Basic"); }

bool loadTemplates()
{
    const QString folder = templateFolder();
    QStringList missing;
    const std::pair<const char *, QString *> files[] = {{"template_head.html", &templateHeader},
                                                        {"template_body.html", &templateBody},
                                                        {"template_foot.html", &templateFoot}};
    for (const auto &[name, text] : files) {
        // A template that is gone is gone: no text of an earlier export stands in for it.
        text->clear();
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        if (QFileInfo(f.fileName()).isFile() && f.open(QIODevice::ReadOnly))
            *text = QString::fromUtf8(f.readAll());
        else
            missing << QLatin1String(name);
    }
    // Head and foot may be left out; without the body there is no page to make.
    if (!missing.contains(QLatin1String("template_body.html")))
        return true;
    Dialogs::msgBox(QCoreApplication::translate("Printing", "Templates Not Loaded.") + QLatin1Char('\n') + QCoreApplication::translate("Printing", "Missing in ") + folder
                    + QStringLiteral(": ") + missing.join(QStringLiteral(", ")) + QLatin1Char('\n')
                    + QCoreApplication::translate("Printing", "No page was written."));
    return false;
}

namespace {

// Where a placeholder stands in a template: in the page's text, in an
// attribute's value (with the attribute's name, and whether the placeholder
// begins the value), or elsewhere inside a tag.
struct Place {
    enum Kind { Text, Attribute, Tag } kind = Text;
    QString attribute;
    bool startsValue = false;
};

Place placeOf(const QString &source, int at)
{
    Place place;
    const int lt = int(source.lastIndexOf(QLatin1Char('<'), at - 1));
    const int gt = int(source.lastIndexOf(QLatin1Char('>'), at - 1));
    if (lt < 0 || gt > lt)
        return place;
    static const QRegularExpression attribute(
        QStringLiteral("([^\\s\"'<>/=]+)\\s*=\\s*(\"[^\"]*|'[^']*|[^\\s\"'>]*)$"));
    const QRegularExpressionMatch m = attribute.match(source.mid(lt, at - lt));
    if (!m.hasMatch()) {
        place.kind = Place::Tag;
        return place;
    }
    place.kind = Place::Attribute;
    place.attribute = m.captured(1).toLower();
    QString value = m.captured(2);
    if (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\'')))
        value.remove(0, 1);
    place.startsValue = value.trimmed().isEmpty();
    return place;
}

bool isLinkAttribute(const QString &name)
{
    static const QStringList links{
        QStringLiteral("href"),       QStringLiteral("src"),      QStringLiteral("action"),
        QStringLiteral("formaction"), QStringLiteral("background"), QStringLiteral("poster"),
        QStringLiteral("cite"),       QStringLiteral("data"),     QStringLiteral("srcset"),
        QStringLiteral("xlink:href"), QStringLiteral("longdesc"), QStringLiteral("usemap"),
        QStringLiteral("manifest"),   QStringLiteral("codebase"), QStringLiteral("archive"),
        QStringLiteral("ping"),       QStringLiteral("dynsrc"),   QStringLiteral("lowsrc")};
    return links.contains(name);
}

} // namespace

QString escapeText(const QString &text)
{
    // Single quotes too, so that a value in a single-quoted attribute stays inside it.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

QString escapeAttribute(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        // Blanks, "=" and "`" as references too, so that even a value without quotes stays one value.
        if (c.isSpace() || c == QLatin1Char('=') || c == QLatin1Char('`'))
            out += QStringLiteral("&#") + QString::number(c.unicode()) + QLatin1Char(';');
        else
            out += escapeText(QString(c));
    }
    return out;
}

QString processTemplate(const CacheQueries::CacheRows &rows, const QString &part)
{
    // The cache at the cursor (the head shows the first, the foot none).
    const Cache cache = rows.current();
    const QString &source = part == QLatin1String("head")   ? templateHeader
                            : part == QLatin1String("body") ? templateBody
                                                            : templateFoot;
    QString text = templateManager::fillPlaceholdersAt(source, [&](const QString &name, int at) -> std::optional<QString> {
        const std::optional<Columns::Id> column = Columns::fromSql(name);
        if (!column || !rows.has(*column))
            return std::nullopt;
        const QString value = cache.value(*column);
        // Values are text: nothing of a cache becomes markup, script or a link of another kind.
        const Place place = placeOf(source, at);
        switch (place.kind) {
        case Place::Text: {
            QString escaped = escapeText(value);
            escaped.replace(QLatin1Char('\n'), QLatin1String("<BR>\n"));
            return escaped;
        }
        case Place::Attribute:
            if (place.attribute.startsWith(QLatin1String("on")) || place.attribute == QLatin1String("style"))
                return QString();
            if (isLinkAttribute(place.attribute) && place.startsValue && !ExportText::isSafeAddress(value))
                return QString();
            return escapeAttribute(value);
        case Place::Tag:
            return QString();
        }
        return QString();
    });
    for (const char *tag : {"<tbody>", "</tbody>", "<thead>", "</thead>"})
        text.remove(QLatin1String(tag), Qt::CaseInsensitive);
    return text;
}

bool generateHTML(const QString &listName, const QString &file)
{
    // The search is emptied while the list is read, and put back after (when the window still lives).
    ShownWindow *shown = shownWindow();
    const QPointer<QWidget> window = shown ? shown->widget() : nullptr;
    const QString search = shown ? shown->search() : QString();
    if (shown)
        shown->setSearch(QString());
    const auto restoreSearch = [&] {
        if (window && shownWindow() && shownWindow()->widget() == window)
            shownWindow()->setSearch(search);
    };

    QString sql, reason;
    auto rows = CacheQueries::exportRows(listName, sql, reason);
    if (!rows) {
        Dialogs::msgBox(QCoreApplication::translate("Printing", "error: ") + sql + QLatin1Char('\n') + reason);
        restoreSearch();
        return false;
    }
    // The page is written beside its place and put there only when complete.
    CheckedFile page(file);
    bool ok = page.open();
    const auto put = [&](const QString &part) {
        if (ok)
            ok = page.write((processTemplate(*rows, part) + QLatin1Char('\n')).toUtf8()) >= 0;
    };
    put(QStringLiteral("head"));
    for (; ok && !rows->atEnd(); rows->next())
        put(QStringLiteral("body"));
    put(QStringLiteral("foot"));
    ok = ok && page.commit();
    if (!ok) {
        page.cancel();
        Dialogs::msgBox(QCoreApplication::translate("Printing", "The HTML page could not be written:") + QLatin1Char('\n') + file
                        + QLatin1Char('\n') + page.reason());
    }
    restoreSearch();
    return ok;
}

} // namespace Printing
