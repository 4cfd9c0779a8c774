#pragma once

#include <QObject>

#include <memory>
#include <optional>
#include <thread>

class LibraryHandle;
class ReadConnections;
class SqlDatabase;

// A look at whether some cache's difficulty or terrain is the empty text, as
// the library is now, on several threads with connections of their own (each
// cache's ratings lie near its start: no description is read). The look reads
// every cache, so the program's start makes it behind its window.
class RatingsLook : public QObject {
    Q_OBJECT
public:
    ~RatingsLook() override;

    // The look, waited for; nothing when it cannot be told.
    static std::optional<bool> anyEmpty(SqlDatabase &db);
    // The look made on a thread of its own while the window goes on; when it
    // finds an empty rating, or cannot tell, the library gets the clean-up of
    // its ratings (DatabaseCleanup) on this thread afterwards. The look ends
    // with the library.
    static void mendLater(LibraryHandle &library);

signals:
    // 1 an empty rating found, 0 none, -1 not told.
    void looked(int found);

private:
    explicit RatingsLook(QObject *parent);
    static std::optional<bool> anyEmptyIn(const ReadConnections &readers);

    std::thread m_thread;
};
