#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The text of a LIKE '%text%' pattern with ESCAPE '/' (the list's search
// condition), matched against UTF-8 cells as SQLite matches it: ASCII letters
// without case, every other character as it is, "%", "_" and "/" literally.
class LikeContains {
public:
    explicit LikeContains(const QString &text);
    // True when the cell (UTF-8, read up to its first NUL as SQLite does) contains the text.
    bool in(QByteArrayView cell) const;
    bool empty() const { return m_lower.isEmpty(); }

private:
    QByteArray m_lower;   // the text in UTF-8, ASCII letters in lower case
};
