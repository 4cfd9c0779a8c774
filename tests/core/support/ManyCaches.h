#pragma once

#include <QByteArray>
#include <QString>

// A GPX document of n plain caches <prefix>0000, <prefix>0001, ..., each
// with a description of `descSize` characters. Header only: the GUI's import
// tests use it too.
inline QByteArray manyCaches(int n, const QString &prefix = QStringLiteral("GCB"), int descSize = 20)
{
    QByteArray out = "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/0\">\n";
    const QString desc(descSize, QLatin1Char('d'));
    for (int i = 0; i < n; ++i)
        out += QStringLiteral("<wpt lat=\"1\" lon=\"2\"><name>%1%2</name><desc>%3</desc></wpt>\n")
                   .arg(prefix)
                   .arg(i, 4, 10, QLatin1Char('0'))
                   .arg(desc)
                   .toUtf8();
    return out + "</gpx>\n";
}
