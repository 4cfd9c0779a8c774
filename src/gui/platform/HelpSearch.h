#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The search of the pages the program carries: every page (an HTML file in
// the folders given, not below them) whose text holds all the words asked,
// whatever their case, the pages whose title holds them first.
namespace HelpSearch {

struct Hit {
    QString path;      // the page's file
    QString title;     // its <title>, else its file name
    QString excerpt;   // the words around the first word found, as plain text
};

QVector<Hit> find(const QStringList &folders, const QString &words);
// The same over the pages given (HTML files), in their order.
QVector<Hit> findInPages(const QStringList &pages, const QString &words);

// The hits as a page of links for the help window ("Search: words").
QString resultsPage(const QString &words, const QVector<Hit> &hits);

} // namespace HelpSearch
