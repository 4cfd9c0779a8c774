#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTreeView>

#include <functional>
#include <vector>

class CacheListModel;
class QMimeData;

// The multi-column cache list of the main window (control "CoordList"): a
// tree view over CacheListModel, offering the calls of a classic list box.
// Rows and columns count from 0. Every cell is text.
//
// Filling 100,000 rows: either
//     list->beginFill(); for each row: list->appendRow(cells); list->endFill();
// or list->setRows(std::move(rows)). The old-style
//     list->deleteAllRows(); list->addRow(code); list->setCell(list->lastIndex(), c, text) ...
// also works and is cheap, but tells the view about every row.
class CacheListBox : public QTreeView {
    Q_OBJECT
public:
    explicit CacheListBox(QWidget *parent = nullptr);

    CacheListModel *listModel() const { return m_model; }

    // --- rows and cells
    int rowCount() const;
    int columnCount() const;
    void setColumnCount(int n);
    void deleteAllRows();
    void addRow(const QString &firstCell);          // appends a row; lastIndex() is its number
    int lastIndex() const;                          // the row added last, -1 before any
    void removeRow(int row);
    QString cell(int row, int column) const;        // "" outside the list
    void setCell(int row, int column, const QString &text);

    // --- bulk fill
    void beginFill();                               // empties the list
    void appendRow(const QStringList &cells);
    void endFill();                                 // shows the rows
    void setRows(std::vector<QStringList> &&rows);  // the same in one call
    // A fill may be spread over several turns of the event loop: the list
    // shows no rows until endFill(). The generation counts the fills begun.
    bool isFilling() const;
    quint64 fillGeneration() const;

    // --- headings and widths
    QString heading(int column) const;
    void setHeading(int column, const QString &text);
    QString headings() const;                        // all headings joined by tab characters
    void setHeadings(const QString &tabSeparated);   // sets the column count as well when larger
    QString columnWidths() const;                    // the widths in pixels joined by "," ("100,0,80")
    void setColumnWidths(const QString &commaSeparated);   // a width of 0 hides the column
    int columnWidthActual(int column) const;         // 0 for a hidden column
    // The widths the user gave the columns (and the preferences brought), kept
    // over layout passes that change what is shown: "," between, one per
    // column of the catalogue (Columns::widthsText), 0 for a hidden column;
    // empty until some are kept.
    QString keptWidths() const { return m_keptWidths; }
    void keepWidths(const QString &commaSeparated);
    // The order the columns show in, by their place in the catalogue
    // ("20,0,4,..."); empty while it is the catalogue's own order.
    QString columnOrder() const;
    // Shows the columns in that order (those it leaves out follow in the
    // catalogue's order); an empty text gives the catalogue's order.
    void setColumnOrder(const QString &order);
    void setColumnResizable(int column, bool resizable);
    bool columnResizable(int column) const;
    // The widths of the user columns (those after the catalogue's, named by the
    // library), kept by name over libraries and starts:
    // Preferences' "UserColumnWidths" form. A column not named is hidden.
    QString userColumnWidths() const;
    void setUserColumnWidths(const QString &text);

    // --- selection
    bool selected(int row) const;
    void setSelected(int row, bool on);
    int selectedCount() const;
    // The current row: the row with the keyboard focus when it is selected,
    // else the first selected row; -1 when no row is selected.
    int listIndex() const;
    void setListIndex(int row);                     // selects that row alone (-1 clears)

    // --- sorting. Directions: 1 ascending, -1 descending, 0 not yet chosen (sorts ascending).
    int sortedColumn() const { return m_sortColumn; }
    void setSortedColumn(int column);
    int columnSortDirection(int column) const;
    void setColumnSortDirection(int column, int direction);
    void sort();                                     // sorts by sortedColumn() now
    // Who sorts the rows (the list shown, which owns their order); none: the model itself.
    void setSorter(std::function<void(int column, bool descending)> sorter) { m_sorter = std::move(sorter); }
    // The rows were sorted by `column` this way: the heading shows it, nothing is sorted.
    void showSortedBy(int column, int direction);
    // Decides which columns sort by number (set by the window from the headings).
    void setNumericColumn(std::function<bool(int column)> numeric);

    // --- size
    void setHeight(int h);

signals:
    // A heading was clicked: sortedColumn() and its new direction are already
    // set when this is emitted; the rows are sorted right after it.
    void headerPressed(int column);
    // A click on a cell (contextual: the secondary button).
    void cellClicked(int row, int column, bool contextual, const QPoint &pos);
    void rowDoubleClicked(int row, int column);
    // The user gave a column another width (not emitted for widths set from code).
    void columnResizedByUser(int column);

    // Drag and drop. A drag of rows is about to begin: the receiver puts what
    // the drag carries into `drag` and sets *go to let it go ahead. `row` is
    // the current row.
    void dragRows(QMimeData *drag, int row, bool *go);
    // The drag begun by dragRows has ended, dropped somewhere or not.
    void dragEnded();
    // Something the list accepts (files or folders) was dropped on it.
    void dropObject(const QMimeData *drop, int action);
    // The pointer moves over the list with no button pressed.
    void mouseMovedOver(int x, int y);
    // A key the list handled itself moved its current row (Home, End, the
    // page keys, the arrows, with or without Shift).
    void currentMovedByKey(int key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void onSectionClicked(int column);
    void ensureColumnState();
    // Gives the user columns the list now has their kept widths (after a
    // fill that changed them).
    void placeUserColumns();

    CacheListModel *m_model;
    std::function<void(int column, bool descending)> m_sorter;
    int m_sortColumn = -1;
    std::vector<int> m_sortDirections;
    std::vector<bool> m_resizable;
    bool m_settingWidths = false;
    QString m_keptWidths;
    QHash<QString, int> m_userWidths;   // by the column's name in lower case
    QStringList m_userPlaced;           // the user columns' names as last placed
};
