/*
 * Makes a single-selection tree widget behave like a list box addressed by row and column, where
 * each row is a top-level item. Column 0 carries an icon, column 1 the name, and hidden column 2 a
 * check state. The delegate uses the pane's two pixmaps and each row's column-2 check to pick the
 * icon, and greys the text while the pane is disabled. editCell makes one item editable for a
 * single edit; closeEditor writes the editor's text back, drops that flag and the edit state, then
 * emits cellKeyDown or cellLostFocus. Key presses first go to keyDown, which may consume them.
 * Text drops store the row under the cursor before dropObject is emitted.
 */
#include "gui/mainwindow/LibraryPaneBox.h"

#include "gui/mainwindow/KeyText.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Painted under every cell and also set as the palette's Base, so the empty space below the last
// row matches the rows.
const QColor kPaneBackground(211, 218, 225);
const QColor kDisabledText(119, 119, 119);
// Used by sizeHint for every row; with uniform row heights set, the view can apply it to all rows
// without asking each one.
const int kRowHeight = 18;
const int kIconColumn = 0;
const int kNameColumn = 1;
// The smart mark exists only as the check state of this hidden column; the delegate reads it to
// choose the icon.
const int kSmartColumn = 2;

} // namespace

// Paints the pane's cells: the pale background on every cell, the icon in
// column 0 and the name in black (grey while disabled, white when selected).
class LibraryPaneDelegate : public QStyledItemDelegate {
public:
    explicit LibraryPaneDelegate(LibraryPaneBox *pane) : QStyledItemDelegate(pane), m_pane(pane) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool isSelected = option.state & QStyle::State_Selected;
        // The pale fill goes first, so a selected row's highlight is painted over it rather than
        // over the style's own background.
        p->fillRect(option.rect, kPaneBackground);
        if (isSelected)
            p->fillRect(option.rect, option.palette.highlight());
        // The icon cell draws only a pixmap at its top left and never text; a null pixmap, as
        // before setIcons is called, leaves the cell plain.
        if (index.column() == kIconColumn) {
            // Reads column 2 of the same row, which is hidden and never painted itself.
            const bool smart = m_pane->cellCheck(index.row(), kSmartColumn);
            const QPixmap &icon = smart ? m_pane->m_smartIcon : m_pane->m_plainIcon;
            if (!icon.isNull())
                p->drawPixmap(option.rect.topLeft(), icon);
            return;
        }
        QColor text = Qt::black;
        if (!m_pane->isEnabled())
            text = kDisabledText;
        // Selection wins over the disabled grey, so a selected row in a disabled pane shows white
        // text on the highlight.
        if (isSelected)
            text = Qt::white;
        p->setPen(text);
        p->setFont(option.font);
        // Keeps two pixels of padding on each side; a name too long for the remaining width ends
        // in an ellipsis instead of being cut off.
        const QRect r = option.rect.adjusted(2, 0, -2, 0);
        const QString shown = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, r.width());
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, shown);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Only the height is fixed; the width stays whatever the base delegate computes.
        s.setHeight(kRowHeight);
        return s;
    }

private:
    // The pane is also the delegate's Qt parent, so the delegate is destroyed with it and this
    // pointer never outlives the pane.
    LibraryPaneBox *m_pane;
};

LibraryPaneBox::LibraryPaneBox(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(3);
    setHeaderHidden(true);
    // With no branch decorations and no indentation, the rows look like a flat list that starts at
    // the left edge.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // No edit triggers, so an editor opens only through editCell, which adds the editable flag
    // itself.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setIndentation(0);
    setItemDelegate(new LibraryPaneDelegate(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont f(QStringLiteral("Tahoma"));
    // Keeps the point size of the inherited font and changes only the family.
    f.setPointSizeF(font().pointSizeF());
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, kPaneBackground);
    setPalette(pal);

    // Widths "18,*,0": the icon, the name taking the rest, the smart mark hidden.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(kIconColumn, QHeaderView::Fixed);
    header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    header()->setSectionResizeMode(kSmartColumn, QHeaderView::Fixed);
    // A zero minimum section size lets the fixed smart column shrink away completely when hidden.
    header()->setMinimumSectionSize(0);
    setColumnWidth(kIconColumn, 18);
    setColumnHidden(kSmartColumn, true);
}

int LibraryPaneBox::rowCount() const
{
    return topLevelItemCount();
}

// Also resets the remembered last index and any edit row, so lastIndex() is -1 and isEditing() is
// false afterwards.
void LibraryPaneBox::deleteAllRows()
{
    clear();
    m_lastIndex = -1;
    m_editRow = -1;
}

void LibraryPaneBox::addRow(const QString &firstCell)
{
    auto *item = new QTreeWidgetItem(this);
    // The text goes into column 0, which the delegate paints only as an icon; a visible name is
    // set in column 1 with setCell.
    item->setText(0, firstCell);
    // Items are drop-enabled, yet the drag handlers below accept only plain text and never move
    // rows.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled
                   | Qt::ItemNeverHasChildren);
    // An explicit unchecked state gives column 2 a check state that cellCheck and setCellCheck can
    // then read and toggle.
    item->setCheckState(kSmartColumn, Qt::Unchecked);
    // The new item is always last, so lastIndex() is its row: the first addRow on an empty pane
    // makes it 0.
    m_lastIndex = topLevelItemCount() - 1;
}

void LibraryPaneBox::removeRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    delete takeTopLevelItem(row);
    // Keeps lastIndex inside the shrunk list: with 3 rows and lastIndex 2, removing any row makes
    // it 1; removing the only row makes it -1.
    if (m_lastIndex >= rowCount())
        m_lastIndex = rowCount() - 1;
}

QString LibraryPaneBox::cell(int row, int column) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    // topLevelItem gives null for a row outside the list, so such a row reads as an empty string.
    return item ? item->text(column) : QString();
}

void LibraryPaneBox::setCell(int row, int column, const QString &text)
{
    if (QTreeWidgetItem *item = topLevelItem(row))
        item->setText(column, text);
}

bool LibraryPaneBox::cellCheck(int row, int column) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    // Gives false both for a missing row and for an unchecked cell.
    return item && item->checkState(column) == Qt::Checked;
}

void LibraryPaneBox::setCellCheck(int row, int column, bool on)
{
    if (QTreeWidgetItem *item = topLevelItem(row))
        item->setCheckState(column, on ? Qt::Checked : Qt::Unchecked);
}

int LibraryPaneBox::listIndex() const
{
    const QList<QTreeWidgetItem *> sel = selectedItems();
    // Under single selection the first selected item is the only one; the result is -1 when
    // nothing is selected.
    return sel.isEmpty() ? -1 : indexOfTopLevelItem(sel.first());
}

void LibraryPaneBox::setListIndex(int row)
{
    // Any row outside the list, including -1, clears the selection instead of selecting anything.
    if (row < 0 || row >= rowCount()) {
        clearSelection();
        return;
    }
    // Makes the row current at the name column and replaces any earlier selection with the whole
    // row.
    setCurrentItem(topLevelItem(row), kNameColumn, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool LibraryPaneBox::selected(int row) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    return item && item->isSelected();
}

void LibraryPaneBox::setSelected(int row, bool on)
{
    // Selecting goes through setListIndex, so any other row is deselected; deselecting touches
    // only the given row.
    if (on)
        setListIndex(row);
    else if (QTreeWidgetItem *item = topLevelItem(row))
        item->setSelected(false);
}

void LibraryPaneBox::editCell(int row, int column)
{
    QTreeWidgetItem *item = topLevelItem(row);
    if (!item)
        return;
    // The editable flag is added for this edit only; closeEditor removes it again.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // Remembered for closeEditor, which writes the text back to this cell; isEditing() stays true
    // until then.
    m_editRow = row;
    m_editColumn = column;
    scrollToItem(item);
    editItem(item, column);
}

void LibraryPaneBox::setIcons(const QPixmap &plain, const QPixmap &smart)
{
    m_plainIcon = plain;
    m_smartIcon = smart;
    viewport()->update();
}

void LibraryPaneBox::keyPressEvent(QKeyEvent *event)
{
    // Keys the open editor passes on (Return ends the editing) are not the pane's.
    if (state() == QAbstractItemView::EditingState) {
        event->accept();
        return;
    }
    // Handlers of keyDown receive the key as text and may set consumed, which stops the tree's own
    // key handling for this press.
    bool consumed = false;
    emit keyDown(KeyText::of(event), &consumed);
    if (consumed) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void LibraryPaneBox::mousePressEvent(QMouseEvent *event)
{
    // Clicking empty space keeps the selected row.
    if (!indexAt(event->position().toPoint()).isValid())
        return;
    QTreeWidget::mousePressEvent(event);
}

void LibraryPaneBox::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // However the editing ends (Return, focus loss, Escape), the typed text stays.
    const int row = m_editRow;
    const int column = m_editColumn;
    // Only a line-edit editor's text is copied back; with row -1, when no editCell is in progress,
    // nothing is written.
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        if (row >= 0)
            setCell(row, column, line->text());
    }
    // Returns the item to the non-editable flags addRow gave it.
    if (QTreeWidgetItem *item = topLevelItem(row))
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    m_editRow = -1;
    m_editColumn = -1;
    // A revert hint is passed on as NoHint, so the base class is not asked to revert after the
    // text has been stored.
    QTreeWidget::closeEditor(editor, hint == QAbstractItemDelegate::RevertModelCache
                                         ? QAbstractItemDelegate::NoHint : hint);
    // An editor that closes with no editCell in progress emits neither signal.
    if (row < 0)
        return;
    // SubmitModelCache marks an ending by Return; every other ending, Escape included, is reported
    // as a focus loss.
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        emit cellKeyDown(row, column, QString(QChar(13)));   // ended by Return
    else
        emit cellLostFocus(row, column);
}

namespace {
// Plain text only: a list of files alone is no text for the pane.
bool bringsText(const QMimeData *mime)
{
    // Any drag that offers text/plain qualifies, whatever other formats it also carries.
    return mime && mime->hasFormat(QStringLiteral("text/plain"));
}
} // namespace

// The pane takes text drops; the rows themselves are never moved by a drop.
void LibraryPaneBox::dragEnterEvent(QDragEnterEvent *event)
{
    // Both the pane's acceptDrops setting and the data are checked on entry and again on each
    // move, so a pane with drops turned off never shows a drop cursor.
    if (acceptDrops() && bringsText(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void LibraryPaneBox::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptDrops() && bringsText(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void LibraryPaneBox::dropEvent(QDropEvent *event)
{
    if (!acceptDrops() || !bringsText(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The base drop handling is never called, so the rows are not rearranged by a drop.
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    // -1 when the drop lands below the last row; it is stored before the signal so that handlers
    // can read dropRow().
    m_dropRow = target ? indexOfTopLevelItem(target) : -1;
    emit dropObject(event->mimeData(), int(event->dropAction()));
}
