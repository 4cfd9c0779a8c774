/*
 * find reads every .html file directly in each folder, in folder order and then by file name. It
 * drops the navigation paragraph, converts the rest to plain text and keeps the page only when
 * each word occurs in it, ignoring case. Pages whose title also holds every word are gathered
 * apart and returned ahead of the others. resultsPage turns the hits into an HTML page with each
 * title, path and excerpt escaped.
 */
#include "gui/platform/HelpSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QUrl>
#include <algorithm>

namespace HelpSearch {

namespace {

QString titleOf(const QString &html, const QString &path)
{
    // Non-greedy and across lines, so only the first title element is taken, even when it spans
    // lines.
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = title.match(html);
    const QString text = m.hasMatch() ? QTextDocumentFragment::fromHtml(m.captured(1)).toPlainText().trimmed() : QString();
    // An empty or missing title falls back to the file name without its last suffix, e.g.
    // "map.html" gives "map".
    return text.isEmpty() ? QFileInfo(path).completeBaseName() : text;
}

QString excerptAround(const QString &text, int at)
{
    // Starts 60 characters before the word and takes 160, e.g. a word at 100 gives characters 40
    // to 199. An ellipsis marks each end where the text is cut.
    const int from = std::max(0, at - 60);
    QString part = text.mid(from, 160).simplified();
    if (from > 0)
        part.prepend(QStringLiteral("\u2026"));
    if (from + 160 < text.size())
        part.append(QStringLiteral("\u2026"));
    return part;
}

} // namespace

QVector<Hit> find(const QStringList &folders, const QString &words)
{
    const QStringList wanted = words.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QVector<Hit> inTitle, inText;
    // A query of only spaces matches nothing, and no file is read.
    if (wanted.isEmpty())
        return {};
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QString html = QString::fromUtf8(file.readAll());
            // The links to the neighbouring pages are no part of a page's text.
            static const QRegularExpression nav(QStringLiteral("<p class=\"nav\">.*?</p>"),
                                                QRegularExpression::DotMatchesEverythingOption);
            html.remove(nav);
            const QString title = titleOf(html, file.fileName());
            const QString text = QTextDocumentFragment::fromHtml(html).toPlainText();
            int first = -1;
            bool all = true;
            for (const QString &w : wanted) {
                // A word matches anywhere, also inside a longer word. first keeps the place of the
                // query's first word, not of the earliest one in the text.
                const int at = text.indexOf(w, 0, Qt::CaseInsensitive);
                if (at < 0) {
                    all = false;
                    break;
                }
                if (first < 0)
                    first = at;
            }
            if (!all)
                continue;
            const bool titled = std::all_of(wanted.begin(), wanted.end(), [&](const QString &w) {
                return title.contains(w, Qt::CaseInsensitive);
            });
            (titled ? inTitle : inText).push_back({file.fileName(), title, excerptAround(text, first)});
        }
    }
    // Title hits come first, and each group keeps the folder-then-name order.
    return inTitle + inText;
}

QString resultsPage(const QString &words, const QVector<Hit> &hits)
{
    QString page = QStringLiteral("<html><body><h1>")
                   + QCoreApplication::translate("HelpSearch", "Search: %1").arg(words.toHtmlEscaped())
                   + QStringLiteral("</h1>");
    if (hits.isEmpty())
        page += QStringLiteral("<p>") + QCoreApplication::translate("HelpSearch", "No page of the manual holds these words.")
                + QStringLiteral("</p>");
    for (const Hit &h : hits)
        page += QStringLiteral("<p><a href=\"") + QUrl::fromLocalFile(h.path).toString(QUrl::FullyEncoded)
                + QStringLiteral("\"><b>") + h.title.toHtmlEscaped() + QStringLiteral("</b></a><br>")
                + h.excerpt.toHtmlEscaped() + QStringLiteral("</p>");
    return page + QStringLiteral("</body></html>");
}

} // namespace HelpSearch
