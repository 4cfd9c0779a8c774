#pragma once

#include <QDomDocument>
#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "settings/Preferences.h"

// The preferences file as a test reads it back.
namespace PreferencesEntries {

using Entries = std::vector<std::pair<QString, QString>>;

// The key elements of the preferences file, in order; each must hold exactly one text node.
inline Entries fileEntries()
{
    QDomDocument doc;
    QFile f(Preferences::preferencesFile());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(doc.setContent(&f));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), "Prefs");
    Entries entries;
    for (QDomNode n = root.firstChild(); !n.isNull(); n = n.nextSibling()) {
        EXPECT_TRUE(n.isElement());
        EXPECT_LE(n.childNodes().count(), 1) << n.nodeName().toStdString();
        if (n.hasChildNodes()) {
            EXPECT_TRUE(n.firstChild().isText()) << n.nodeName().toStdString();
        }
        entries.emplace_back(n.nodeName(), n.toElement().text());
    }
    return entries;
}

// What "ColWidths" holds after the cache list showed `shown`: the widths go into
// the column dictionary by position (built at start-up with 20 columns 100 wide),
// and the columns the list does not have keep theirs.
inline QString savedWidths(const QString &shown)
{
    QStringList widths = shown.split(',');
    while (widths.size() < 20)
        widths << "100";
    return widths.join(',');
}

} // namespace PreferencesEntries
