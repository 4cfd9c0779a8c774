#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

#include "workspace/CacheListModel.h"

// Searching as you type without the database. A list shown unfiltered keeps
// its rows (the store the list shows them from, which holds the raw text of
// every column a search looks at); a later search text is answered from them
// with the rule of the list statement's search condition (LikeContains).

// The unfiltered rows of one list in the order its statement gave them.
struct HeldCacheRows {
    // What they were read from; set by the one who keeps them.
    QString list;
    QString statement;    // the unfiltered statement of the list
    QByteArray state;     // the library and display settings they were read with

    // The rows, kept in their store, and how the list shows them.
    CacheListModel::Cells cells;

    // The rows of the search last answered from these, ascending.
    QString search;
    std::vector<quint32> result;

    // Earlier answers from these rows, a bit per row, the one used last at
    // the back: erasing a letter gives back the rows of a text typed before.
    struct Answer {
        QString text;
        std::vector<quint64> rows;
    };
    std::vector<Answer> answers;
};

// The rows (ascending) in which some search column contains the text; only
// rows listed in `within` are looked at when it is given.
std::vector<quint32> matchHeldRows(const HeldCacheRows &held, const QString &text,
                                   const std::vector<quint32> *within = nullptr);

// The same for the search `text` typed into the box: an earlier answer for it
// when one is kept, else matched among the rows of the longest text answered
// before that it contains (every row when none). The answer is kept, with the
// few last used before it.
std::vector<quint32> searchHeldRows(HeldCacheRows &held, const QString &text);
