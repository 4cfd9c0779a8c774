#pragma once

#include <QItemSelectionModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include "workspace/CacheListFill.h"

class CacheListModel;
class Library;

// The list the user is looking at: which list of which library, narrowed by
// which search, its rows (a CacheListModel) and which of them are selected.
//
// There is one road by which written caches reach the rows: every edit, undo
// and redo of the library says which caches it wrote (Library::cachesWritten),
// and the list reads those caches again through its statement, their cells
// made by the same fill as the whole list's. A cache that left the list (or
// the library) loses its row; one that joined it asks for the list to be
// filled again (refillWanted), since where it belongs depends on the order.
class ShownList : public QObject {
    Q_OBJECT
public:
    // Shows its rows in `model` (not owned; the view's model in a window).
    explicit ShownList(CacheListModel *model, QObject *parent = nullptr);
    ~ShownList() override;

    CacheListModel *model() const { return m_model; }
    // The selection of the rows (not owned; a window's view has one). Without
    // one, nothing is selected.
    void setSelectionModel(QItemSelectionModel *selection);
    QItemSelectionModel *selectionModel() const { return m_selection; }

    // How the rows show distances and coordinates, asked at each fill (none:
    // as the library's settings say).
    void setDisplaySource(std::function<CacheListFill::Display()> source) { m_display = std::move(source); }

    // The library whose list is shown; its written caches are read again.
    void setLibrary(Library *library);
    Library *library() const { return m_library.data(); }

    QString list() const { return m_list; }
    QString search() const { return m_search; }
    // What the rows now show (said by the one who filled them).
    void setShown(const QString &list, const QString &search);

    // Fills the rows with `list` narrowed by `search`, at once. False, with
    // nothing changed, when there is no library or the list cannot be read.
    bool show(const QString &list, const QString &search = QString());

    // The cache of the current row when it is selected, else of the first
    // selected row; empty when none is selected.
    QString currentCode() const;
    // The caches of the selected rows, in the rows' order.
    QStringList selectedCodes() const;
    // Makes the row of `code` the current and only selected one; false when no row shows it.
    bool select(const QString &code);
    // Makes the rows of `codes` the selected ones (the first of them current);
    // how many of them the list shows.
    int selectAll(const QStringList &codes);
    // The row that shows `code`; -1 when none does.
    int rowOf(const QString &code) const;

    // Reads the rows of these caches again. Returns false when a cache joined
    // the list or the rows are being filled (refillWanted is said then too).
    bool reread(const QStringList &codes);

signals:
    // These caches' rows were read again (in place, or removed).
    void rowsReread(const QStringList &codes);
    // A cache joined the list: it is to be filled again, keeping the selection.
    void refillWanted();

private:
    CacheListModel *m_model;
    QPointer<QItemSelectionModel> m_selection;
    QPointer<Library> m_library;
    QMetaObject::Connection m_written;
    std::function<CacheListFill::Display()> m_display;
    QString m_list;
    QString m_search;
};
