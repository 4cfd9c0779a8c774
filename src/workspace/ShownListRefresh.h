#pragma once

#include "core/platform/CooperativeJob.h"

#include <QString>

#include <memory>

class CacheListFill;
class ShownList;
class SmartListEvaluation;
namespace CacheQueries {
class CacheRows;
}

// The fill of the list shown (ShownList::request): the list's statement and
// its rows, a slice of rows per step, then the saved sort and the row to
// select, said by ShownList::filled. Runs as a cooperative job on the thread
// of the list, so the window stays responsive. A request made while a fill
// runs is kept, and the newest such request runs as soon as the current one
// has ended.
//
// A smart list's rules are first made into its statement on a thread of
// their own (SmartListEvaluation: the caches along a route or inside an area
// are looked up there), while the rows shown stay as they are; a request made
// meanwhile takes the place of the one whose rules are being made.
//
// The ways it is quick: a list shown without a search keeps its rows, and a
// keystroke for it is answered from them without the database
// (CacheListSearch); a longer search text for the list shown seeks the rows
// among those shown; the whole library is read on threads of its own while
// the rows of a first reading show (CacheListFill::startReading).
class ShownListRefresh : public CooperativeJob {
    Q_OBJECT
public:
    explicit ShownListRefresh(ShownList &shown);
    ~ShownListRefresh() override;

    // Starts a fill of `listName` narrowed by `search`, or remembers it while one runs.
    // `typing`: the search text changed, so when it only grew since the last
    // fill of the same list, the new rows are sought among the rows shown.
    // `keepSelection`: the list shown changed under the user (an undo, a
    // redo): when it is shown again with the same search, the cache selected
    // stays selected instead of the first row.
    void request(const QString &listName, const QString &search, bool typing = false, bool keepSelection = false);
    bool hasPending() const { return m_hasPending; }
    // Runs the current fill and any remembered one to their end.
    void finishAll();
    // Stops a running fill and forgets a remembered one; the list keeps the rows filled so far.
    void stop();

    QString listname;   // the list being shown by the running fill
    // The search text the running fill narrows the list by.
    const QString &searchFilling() const { return m_search; }

    // The statement has a row limit: its rows are no list to narrow or keep,
    // and a few of them are not read anew alone.
    static bool limited(const QString &statement);

protected:
    void begin() override;
    bool step() override;
    void finish() override;

private:
    enum class Stage { Rules, Query, Fill, Show, Done };
    void startPending();
    // Takes the request, to run from its start.
    void take(const QString &listName, const QString &search, bool typing, bool keepSelection);
    // The list's statement is made (on a thread of its own for a smart list)
    // or is to be made by the query; false while it is being made.
    bool rulesMade();
    void endFill();
    bool startNarrowed();
    bool showFromHeld();
    // Builds and runs the list's statement (or starts reading the whole library); false when it cannot.
    bool startQuery();
    // The rows are in: the rows read unfiltered are kept for the searches that follow.
    void endRows();
    // Sorts the rows as the list is sorted and says which row to select.
    void show();
    // What the rows of a list depend on besides its statement: the library
    // file and its changes, the display settings and the columns.
    QByteArray readState() const;

    struct Shown {
        bool complete = false;
        QString list;
        QString search;
        quint64 generation = 0;
    };

    ShownList &m_list;
    Stage m_stage = Stage::Query;
    std::unique_ptr<SmartListEvaluation> m_evaluation;   // the smart list's rules being made into its statement
    std::unique_ptr<CacheListFill> m_fill;
    std::unique_ptr<CacheQueries::CacheRows> m_records;   // the rows of a narrowed fill
    quint64 m_generation = 0;
    bool m_typing = false;
    QString m_wanted;                       // the search text asked for
    QString m_search;                       // the search text the running fill was built with
    QString m_unfiltered;                   // the running fill's list statement without a search, when it
                                            // shows the list unfiltered (its rows are then held)
    QByteArray m_state;                     // readState() when the running fill began
    Shown m_shown;                          // what the last finished fill showed
    QString m_keepCode;                     // the cache to select again at the end (else the first row)
    bool m_hasPending = false;
    bool m_pendingTyping = false;
    bool m_keepSelection = false;
    bool m_pendingKeep = false;
    QString m_pending;
    QString m_pendingSearch;
};
