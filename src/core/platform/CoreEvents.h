#pragma once

#include <QObject>
#include <QString>

// What the core tells those who show the library. The core emits; the GUI
// connects (directly, so a handler has run when the emit returns). Nothing in
// the core waits for an observer: with none connected, every signal is a no-op.
class CoreEvents : public QObject {
    Q_OBJECT
public:
    static CoreEvents *instance();

    // Work that shows no progress bar: files being made ready for an import
    // (unpacked, gathered), and an export being written.
    enum class Work { Unpacking, Exporting };
    Q_ENUM(Work)

signals:
    // Cache lists were made, renamed or removed: the library pane reads them again.
    void listsChanged();
    // Caches were stored, replaced or removed: the cache list shows `list`
    // afresh (empty: the list shown now).
    void cachesChanged(const QString &list);
    // The library is about to be written in a way that a statement still
    // reading it would block (a clean-up, a compaction): finish reading first.
    void aboutToWrite();
    // Work without a progress bar begins (`what` says what it is, as the
    // status line would) and ends.
    void busy(CoreEvents::Work work, const QString &what);
    void idle(CoreEvents::Work work);
    // A database file was copied into the database folder: the user chooses
    // among the databases now.
    void databaseAdded(const QString &file);
    // The first start of the program, before its preferences file is made.
    void firstRun();
    // The settings are about to be written: values the windows hold (the
    // cache list's column widths) go into them now, and the preferences sheet
    // is put away.
    void preferencesAboutToSave();
    // A failure after which the program cannot go on (a list it cannot read):
    // the application quits in order with this exit code.
    void quitRequested(int exitCode);
    // The open library is damaged and the user wants to open another one: the
    // database chooser is shown (after the work under way has returned).
    void libraryChoiceRequested();

private:
    CoreEvents() = default;
};
