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
};

// The rows (ascending) in which some search column contains the text; only
// rows listed in `within` are looked at when it is given.
std::vector<quint32> matchHeldRows(const HeldCacheRows &held, const QString &text,
                                   const std::vector<quint32> *within = nullptr);
