#pragma once

#include <QPixmap>
#include <QString>
#include <QTreeWidget>

// The library pane of the main window (control "LibraryListBox"): three
// columns without headings: the icon (column 0), the list name (column 1) and
// the hidden smart mark (column 2, a check). Row 0 is "All". Single
// selection; the calls are those of a classic list box.
class QMimeData;

class LibraryPaneBox : public QTreeWidget {
    Q_OBJECT
public:
    explicit LibraryPaneBox(QWidget *parent = nullptr);

    int rowCount() const;
    void deleteAllRows();
    void addRow(const QString &firstCell);       // lastIndex() is its number
    int lastIndex() const { return m_lastIndex; }
    void removeRow(int row);
    QString cell(int row, int column) const;     // "" outside the list
    void setCell(int row, int column, const QString &text);
    bool cellCheck(int row, int column) const;   // the check of a check-box cell
    void setCellCheck(int row, int column, bool on);

    int listIndex() const;                       // the selected row, -1 when none
    void setListIndex(int row);
    bool selected(int row) const;
    void setSelected(int row, bool on);

    // Opens the in-place editor on a cell. When it closes the typed text is in
    // the cell and cellKeyDown (Return) or cellLostFocus (any other ending) follows.
    void editCell(int row, int column);
    bool isEditing() const { return m_editRow >= 0; }
    int editedRow() const { return m_editRow; }

    // The row the last drop landed on; -1 when it landed beside the rows.
    int dropRow() const { return m_dropRow; }

    // Icons painted in column 0: the smart picture for rows whose column-2 check is set.
    void setIcons(const QPixmap &plain, const QPixmap &smart);

signals:
    void keyDown(const QString &key, bool *consumed);
    void cellKeyDown(int row, int column, const QString &key);
    void cellLostFocus(int row, int column);
    // Text (cache codes, or text from elsewhere) was dropped on the pane.
    void dropObject(const QMimeData *drop, int action);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    friend class LibraryPaneDelegate;
    int m_lastIndex = -1;
    int m_editRow = -1;
    int m_editColumn = -1;
    int m_dropRow = -1;
    QPixmap m_plainIcon;
    QPixmap m_smartIcon;
};
