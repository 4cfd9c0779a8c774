/*
 * Turns a tree view into a flat, row-selecting, read-only list over CacheListModel, passing most
 * row, cell and fill calls straight to the model. Beside the model it keeps per-column state: sort
 * directions and resizability in vectors that ensureColumnState sizes to the column count, and
 * user-column widths by lower-cased name, reapplied by placeUserColumns after each model reset.
 * m_settingWidths, raised while code sets widths, limits columnResizedByUser to the user's own
 * drags. Mouse, key and drag events become the list's own signals, and sorting goes to an outside
 * sorter when one is set.
 */
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/CacheListLook.h"

#include "workspace/CacheListModel.h"

#include "core/database/Columns.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <algorithm>

CacheListBox::CacheListBox(QWidget *parent) : QTreeView(parent), m_model(new CacheListModel(this))
{
    m_model->setLook(cacheListLook());
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Header clicks go through onSectionClicked instead of the view's own sorting, so the row
    // order stays with the model or with the outside sorter.
    setSortingEnabled(false);
    // Rows are dragged out (onto the library pane); only files are dropped in.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    // Without tracking, move events would arrive only while a button is held, and mouseMovedOver
    // could never fire.
    viewport()->setMouseTracking(true);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont f = font();
    f.setPixelSize(12);   // 11 points of a 72-dpi screen
    setFont(f);

    QHeaderView *h = header();
    h->setStretchLastSection(false);
    h->setSectionsClickable(true);
    h->setSectionsMovable(false);
    h->setSortIndicatorShown(false);
    h->setDefaultSectionSize(100);
    h->setMinimumSectionSize(8);
    connect(h, &QHeaderView::sectionClicked, this, &CacheListBox::onSectionClicked);
    // Widths set from code raise m_settingWidths, so only the user's drags are reported here.
    connect(h, &QHeaderView::sectionResized, this, [this](int column, int, int) {
        if (!m_settingWidths)
            emit columnResizedByUser(column);
    });
    // A reset may bring different user columns; placeUserColumns returns early when their names
    // have not changed.
    connect(m_model, &QAbstractItemModel::modelReset, this, &CacheListBox::placeUserColumns);
}

int CacheListBox::rowCount() const
{
    return m_model->rows();
}

int CacheListBox::columnCount() const
{
    return m_model->columns();
}

void CacheListBox::setColumnCount(int n)
{
    m_model->setColumnCount(n);
    ensureColumnState();
}

void CacheListBox::deleteAllRows()
{
    m_model->clear();
}

void CacheListBox::addRow(const QString &firstCell)
{
    m_model->addRow(firstCell);
}

int CacheListBox::lastIndex() const
{
    return m_model->rows() - 1;
}

void CacheListBox::removeRow(int row)
{
    m_model->removeRow(row);
}

QString CacheListBox::cell(int row, int column) const
{
    return m_model->cell(row, column);
}

void CacheListBox::setCell(int row, int column, const QString &text)
{
    m_model->setCell(row, column, text);
}

void CacheListBox::beginFill()
{
    m_model->beginFill();
}

void CacheListBox::appendRow(const QStringList &cells)
{
    m_model->appendRow(cells);
}

void CacheListBox::endFill()
{
    m_model->endFill();
}

void CacheListBox::setRows(std::vector<QStringList> &&rows)
{
    m_model->setRows(std::move(rows));
}

bool CacheListBox::isFilling() const
{
    return m_model->isFilling();
}

quint64 CacheListBox::fillGeneration() const
{
    return m_model->fillGeneration();
}

QString CacheListBox::heading(int column) const
{
    return m_model->heading(column);
}

void CacheListBox::setHeading(int column, const QString &text)
{
    m_model->setHeading(column, text);
}

QString CacheListBox::headings() const
{
    QStringList all;
    for (int c = 0; c < columnCount(); ++c)
        all.append(heading(c));
    return all.join(QLatin1Char('\t'));
}

void CacheListBox::setHeadings(const QString &tabSeparated)
{
    const QStringList all = tabSeparated.split(QLatin1Char('\t'));
    // The column count only grows. For example, "Code\tName" given to five columns sets headings 0
    // and 1 and leaves the other three as they were.
    if (all.size() > columnCount())
        setColumnCount(int(all.size()));
    for (int c = 0; c < all.size(); ++c)
        setHeading(c, all.at(c));
}

QString CacheListBox::columnWidths() const
{
    QStringList all;
    for (int c = 0; c < columnCount(); ++c)
        all.append(QString::number(columnWidthActual(c)));
    return all.join(QLatin1Char(','));
}

void CacheListBox::setColumnWidths(const QString &commaSeparated)
{
    const QStringList all = commaSeparated.split(QLatin1Char(','));
    m_settingWidths = true;
    // Widths beyond the last column are dropped; if fewer widths are given, the remaining columns
    // are left untouched.
    for (int c = 0; c < all.size() && c < columnCount(); ++c) {
        const QString w = all.at(c).trimmed();
        // An empty part or "*" leaves that column as it is.
        if (w.isEmpty() || w == QLatin1String("*"))
            continue;
        bool ok = false;
        // The text is read as a number and truncated, so "80.7" gives 80; a part that is not a
        // number is skipped.
        const int px = int(w.toDouble(&ok));
        if (!ok)
            continue;
        // A width of 0 or below hides the column; a positive width also shows it again before
        // sizing it.
        if (px <= 0) {
            setColumnHidden(c, true);
        } else {
            setColumnHidden(c, false);
            setColumnWidth(c, px);
        }
    }
    m_settingWidths = false;
}

void CacheListBox::keepWidths(const QString &commaSeparated)
{
    if (commaSeparated.isEmpty())
        return;
    // The given widths by position from the first column; the others stay as kept.
    QStringList kept = Columns::allWidthsText(m_keptWidths).split(QLatin1Char(','));
    const QStringList given = commaSeparated.split(QLatin1Char(','));
    // The given parts replace the kept ones position by position, and extra parts are appended.
    // For example, "90, 50" replaces the first two parts with 90 and 50.
    for (int i = 0; i < given.size(); ++i) {
        if (i < kept.size())
            kept[i] = given[i].trimmed();
        else
            kept << given[i].trimmed();
        // A user column's width is kept by its name.
        if (i >= Columns::AllListCount && i < columnCount())
            m_userWidths[heading(i).toLower()] = int(given[i].trimmed().toDouble());
    }
    m_keptWidths = kept.join(QLatin1Char(','));
}

QString CacheListBox::userColumnWidths() const
{
    QStringList out;
    // Widths of 0 or below are not written, so a hidden user column is read back as unnamed and
    // stays hidden.
    for (auto it = m_userWidths.cbegin(); it != m_userWidths.cend(); ++it)
        if (it.value() > 0)
            out << QString::fromLatin1(QUrl::toPercentEncoding(it.key())) + QLatin1Char('=') + QString::number(it.value());
    out.sort();
    return out.join(QLatin1Char(','));
}

void CacheListBox::setUserColumnWidths(const QString &text)
{
    m_userWidths.clear();
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The last '=' splits the name from the width, and a part with nothing before it is
        // skipped. A width that is not a number reads as 0, which hides that column.
        const qsizetype at = part.lastIndexOf(QLatin1Char('='));
        if (at > 0)
            m_userWidths[QUrl::fromPercentEncoding(part.left(at).toLatin1()).toLower()] = part.mid(at + 1).toInt();
    }
    // Clearing the placed names forces placeUserColumns to apply the new widths even when the
    // columns themselves are unchanged.
    m_userPlaced.clear();
    placeUserColumns();
}

void CacheListBox::placeUserColumns()
{
    QStringList names;
    for (int c = Columns::AllListCount; c < columnCount(); ++c)
        names << heading(c);
    // The same user columns as last time keep their current widths, including any the user has
    // since dragged.
    if (names == m_userPlaced)
        return;
    m_userPlaced = names;
    // The kept widths: the catalogue's as they were, then the user columns' by name.
    QStringList kept = Columns::allWidthsText(m_keptWidths).split(QLatin1Char(','));
    m_settingWidths = true;
    for (int c = Columns::AllListCount; c < columnCount(); ++c) {
        // Looked up by lower-cased heading; a name with no kept width gets 0 and is hidden.
        const int width = m_userWidths.value(heading(c).toLower(), 0);
        setColumnHidden(c, width <= 0);
        if (width > 0)
            setColumnWidth(c, width);
        // One part is appended per user column after the catalogue's parts, with 0 for a hidden
        // column.
        kept << QString::number(std::max(0, width));
    }
    m_settingWidths = false;
    // The kept widths stay empty until keepWidths first stores some, so nothing is recorded here
    // before then.
    if (!m_keptWidths.isEmpty())
        m_keptWidths = kept.join(QLatin1Char(','));
    // A hidden user column gets a fixed section, so it cannot be dragged open from the header.
    for (int c = Columns::AllListCount; c < columnCount(); ++c)
        setColumnResizable(c, columnWidthActual(c) != 0);
}

QString CacheListBox::columnOrder() const
{
    QStringList out;
    bool natural = true;
    // Walks the visual positions and writes the logical column shown at each; any mismatch marks
    // the order as changed. For example, columns 0, 1 and 2 shown as 2, 0, 1 give "2,0,1".
    for (int v = 0; v < columnCount(); ++v) {
        const int logical = header()->logicalIndex(v);
        natural = natural && logical == v;
        out << QString::number(logical);
    }
    return natural ? QString() : out.join(QLatin1Char(','));
}

void CacheListBox::setColumnOrder(const QString &order)
{
    std::vector<int> wanted;
    std::vector<bool> taken(size_t(std::max(0, columnCount())), false);
    // Parts that are not numbers, out of range or repeated are skipped; the first mention of a
    // column wins.
    for (const QString &part : order.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int c = part.trimmed().toInt(&ok);
        if (ok && c >= 0 && c < columnCount() && !taken[size_t(c)]) {
            taken[size_t(c)] = true;
            wanted.push_back(c);
        }
    }
    // The columns left out follow in their own order, so wanted lists every column exactly once.
    for (int c = 0; c < columnCount(); ++c)
        if (!taken[size_t(c)])
            wanted.push_back(c);
    QHeaderView *h = header();
    // Each pass brings the wanted column to position v. The earlier positions are already final,
    // and moving from a later position does not disturb them. For example, "2" on three columns
    // moves column 2 to the front, after which 0 and 1 already sit at positions 1 and 2.
    for (int v = 0; v < int(wanted.size()); ++v) {
        const int from = h->visualIndex(wanted[size_t(v)]);
        if (from != v)
            h->moveSection(from, v);
    }
}

int CacheListBox::columnWidthActual(int column) const
{
    if (column < 0 || column >= columnCount() || isColumnHidden(column))
        return 0;
    return columnWidth(column);
}

void CacheListBox::setColumnResizable(int column, bool resizable)
{
    if (column < 0 || column >= columnCount())
        return;
    ensureColumnState();
    m_resizable[size_t(column)] = resizable;
    header()->setSectionResizeMode(column, resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
}

bool CacheListBox::columnResizable(int column) const
{
    if (column < 0 || size_t(column) >= m_resizable.size())
        return true;
    return m_resizable[size_t(column)];
}

bool CacheListBox::selected(int row) const
{
    if (row < 0 || row >= rowCount())
        return false;
    return selectionModel()->isRowSelected(row, QModelIndex());
}

void CacheListBox::setSelected(int row, bool on)
{
    if (row < 0 || row >= rowCount())
        return;
    selectionModel()->select(m_model->index(row, 0),
                             (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                 | QItemSelectionModel::Rows);
}

int CacheListBox::selectedCount() const
{
    int n = 0;
    for (const QItemSelectionRange &r : selectionModel()->selection())
        n += r.height();
    return n;
}

int CacheListBox::listIndex() const
{
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && selected(cur.row()))
        return cur.row();
    int first = -1;
    for (const QItemSelectionRange &r : selectionModel()->selection()) {
        if (first < 0 || r.top() < first)
            first = r.top();
    }
    return first;
}

void CacheListBox::setListIndex(int row)
{
    // An out-of-range row, -1 included, clears the selection but leaves the current index where it
    // was.
    if (row < 0 || row >= rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex i = m_model->index(row, 0);
    // Setting the current index and the selection together makes listIndex return this row.
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(i);
}

void CacheListBox::setSortedColumn(int column)
{
    m_sortColumn = column;
}

int CacheListBox::columnSortDirection(int column) const
{
    if (column < 0 || size_t(column) >= m_sortDirections.size())
        return 0;
    return m_sortDirections[size_t(column)];
}

void CacheListBox::setColumnSortDirection(int column, int direction)
{
    if (column < 0 || column >= columnCount())
        return;
    ensureColumnState();
    // The direction is clamped to -1, 0 or 1; for example, 5 is stored as 1.
    m_sortDirections[size_t(column)] = direction < 0 ? -1 : (direction > 0 ? 1 : 0);
}

void CacheListBox::sort()
{
    if (m_sortColumn < 0 || m_sortColumn >= columnCount())
        return;
    const bool descending = columnSortDirection(m_sortColumn) < 0;
    // An outside sorter owns the row order; without one, the model sorts its own rows and is
    // handed the selection model.
    if (m_sorter)
        m_sorter(m_sortColumn, descending);
    else
        m_model->sortRows(m_sortColumn, descending, selectionModel());
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(m_sortColumn, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void CacheListBox::showSortedBy(int column, int direction)
{
    if (column < 0 || column >= columnCount())
        return;
    setSortedColumn(column);
    setColumnSortDirection(column, direction);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, direction < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void CacheListBox::setNumericColumn(std::function<bool(int)> numeric)
{
    m_model->setNumericColumn(std::move(numeric));
}

void CacheListBox::setHeight(int h)
{
    resize(width(), h);
}

void CacheListBox::keyPressEvent(QKeyEvent *event)
{
    // The current index is compared before and after the base handling, so only keys that actually
    // moved it are reported.
    const QModelIndex before = currentIndex();
    QTreeView::keyPressEvent(event);
    if (currentIndex() != before && currentIndex().isValid())
        emit currentMovedByKey(event->key());
}

void CacheListBox::mousePressEvent(QMouseEvent *event)
{
    // Emitted before the base handling changes the selection, so receivers still see the selection
    // as it was before the click.
    const QModelIndex i = indexAt(event->position().toPoint());
    if (i.isValid()) {
        const bool contextual = event->button() == Qt::RightButton
                                || (event->button() == Qt::LeftButton
                                    && (event->modifiers() & Qt::MetaModifier));
        emit cellClicked(i.row(), i.column(), contextual, event->globalPosition().toPoint());
    }
    QTreeView::mousePressEvent(event);
}

void CacheListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeView::mouseDoubleClickEvent(event);
    const QModelIndex i = indexAt(event->position().toPoint());
    if (i.isValid() && event->button() == Qt::LeftButton)
        emit rowDoubleClicked(i.row(), i.column());
}

void CacheListBox::mouseMoveEvent(QMouseEvent *event)
{
    // Only hover is reported; moves made while a button is pressed are left to the base class.
    if (event->buttons() == Qt::NoButton) {
        const QPoint p = event->position().toPoint();
        emit mouseMovedOver(p.x(), p.y());
    }
    QTreeView::mouseMoveEvent(event);
}

void CacheListBox::startDrag(Qt::DropActions)
{
    // The receiver of dragRows fills in the data. If no receiver sets go, the data is deleted and
    // no drag starts.
    auto *mime = new QMimeData;
    bool go = false;
    emit dragRows(mime, listIndex(), &go);
    if (!go) {
        delete mime;
        return;
    }
    auto *drag = new QDrag(this);
    // The drag takes ownership of the data. exec returns only once the drag is dropped or
    // cancelled, so dragEnded follows it.
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    emit dragEnded();
}

namespace {
// Only drops that bring at least one local file or folder are taken.
bool bringsFiles(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return false;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            return true;
    }
    return false;
}
} // namespace

void CacheListBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptDrops() && bringsFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CacheListBox::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptDrops() && bringsFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CacheListBox::dropEvent(QDropEvent *event)
{
    if (!acceptDrops() || !bringsFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit dropObject(event->mimeData(), int(event->dropAction()));
}

void CacheListBox::onSectionClicked(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    ensureColumnState();
    int &dir = m_sortDirections[size_t(column)];
    // Clicking the same column again flips its direction: 0 or 1 becomes -1, and -1 becomes 1. A
    // newly clicked column keeps its last direction, or starts ascending. For example, a second
    // click on column 3 while it is ascending makes it descending.
    if (column == m_sortColumn)
        dir = (dir < 0) ? 1 : -1;
    else if (dir == 0)
        dir = 1;
    m_sortColumn = column;
    emit headerPressed(column);
    sort();
}

void CacheListBox::ensureColumnState()
{
    const size_t n = size_t(std::max(0, columnCount()));
    // Resized to the column count, growing or shrinking; new entries start unsorted (0) and
    // resizable.
    if (m_sortDirections.size() != n)
        m_sortDirections.resize(n, 0);
    if (m_resizable.size() != n)
        m_resizable.resize(n, true);
}
