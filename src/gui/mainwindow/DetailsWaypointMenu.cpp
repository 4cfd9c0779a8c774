/*
 * Builds and runs the details pane's context menu. showing() records the shown cache code and
 * reads that cache's child waypoint row ids in table order. open() maps the click point to one of
 * those ids through waypointAt(), rebuilds the entries, enables them to match and pops the menu
 * up. WaypointContext_Action() then sends the chosen caption to the waypoint form, the user-column
 * form or the Solver. m_rows lines up with the pane's first table only when showing() has been
 * called for the content the pane now holds.
 */
#include "gui/mainwindow/DetailsWaypointMenu.h"

#include <QCoreApplication>
#include <QAction>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <cstdlib>

#include "core/database/CacheQueries.h"
#include "core/database/DetailsRows.h"
#include "core/Library.h"
#include "gui/platform/WindowAccessor.h"
#include "gui/tools/frmSolver.h"
#include "gui/tools/frmUserColumns.h"
#include "gui/tools/frmWaypoint.h"
#include "workspace/UserColumnCommands.h"
#include "gui/shown/ShownForms.h"

namespace {
// The items' English captions, which name them; the menu shows them translated.
const QString kAdd = QStringLiteral(QT_TRANSLATE_NOOP("DetailsWaypointMenu", "Add Waypoint..."));
const QString kEdit = QStringLiteral(QT_TRANSLATE_NOOP("DetailsWaypointMenu", "Edit Waypoint..."));
const QString kDelete = QStringLiteral(QT_TRANSLATE_NOOP("DetailsWaypointMenu", "Delete Waypoint"));
const QString kDecode = QStringLiteral(QT_TRANSLATE_NOOP("DetailsWaypointMenu", "Decode in Solver"));
const QString kColumns = QStringLiteral(QT_TRANSLATE_NOOP("DetailsWaypointMenu", "Edit User Columns..."));

// The untranslated caption becomes the action's object name, so open() and
// WaypointContext_Action() can match entries by their English name in any language.
QAction *addItem(QMenu *menu, const QString &caption)
{
    QAction *a = menu->addAction(QCoreApplication::translate("DetailsWaypointMenu", caption.toUtf8().constData()));
    a->setObjectName(caption);
    return a;
}
} // namespace

DetailsWaypointMenu::DetailsWaypointMenu(QTextEdit *pane) : QObject(pane), m_pane(pane)
{
    WaypointContext = new QMenu(pane);
    WaypointContext->setObjectName(QStringLiteral("WaypointContext"));
    // With CustomContextMenu the pane emits customContextMenuRequested instead of showing its own
    // menu, so open() adds Copy and Select All itself.
    pane->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area gives the point in its viewport.
    connect(pane, &QWidget::customContextMenuRequested, this, &DetailsWaypointMenu::open);
}

void DetailsWaypointMenu::showing(const QString &code)
{
    m_code = code;
    // Cleared first so that an empty code, a missing library or an empty query all leave no rows,
    // and waypointAt() then answers 0.
    m_rows.clear();
    if (code.isEmpty())
        return;
    // The rows of the pane's table of waypoints, which shows a bounded part.
    if (!shownLibrary())
        return;
    const auto shown = DetailsRows::childWaypoints(shownLibrary()->connection(), code);
    // When the query gives nothing, an empty vector takes its place and no rows are added.
    for (const CacheQueries::ChildWaypoint &w : shown ? shown->rows : std::vector<CacheQueries::ChildWaypoint>())
        m_rows.push_back(w.rowid);
}

qint64 DetailsWaypointMenu::waypointAt(const QPoint &pos) const
{
    if (m_rows.empty())
        return 0;
    // The cursor snaps to the nearest text, so it can land in a row even when the point is beside
    // or below the table.
    const QTextCursor at = m_pane->cursorForPosition(pos);
    const QTextTable *table = at.currentTable();
    // The waypoint table is the document's first table (the descriptions' own come after it).
    QTextTable *first = nullptr;
    // Only the root frame's direct child frames are scanned, and the first one that is a table is
    // taken.
    for (QTextFrame *f : m_pane->document()->rootFrame()->childFrames())
        if ((first = qobject_cast<QTextTable *>(f)))
            break;
    if (!table || table != first)
        return 0;
    // Only a point on the row itself, not the empty space beside the table.
    const QRect cell = m_pane->cursorRect(at);
    // The point's distance from the centre of the cursor rectangle may not exceed one line height.
    // For example, a cell 16 high centred at 100 accepts heights from 84 to 116.
    if (std::abs(cell.center().y() - pos.y()) > cell.height())
        return 0;
    // Table row 1 maps to m_rows[0] and table row 3 maps to index 2. A row past the end of m_rows
    // gives 0.
    const int row = table->cellAt(at).row() - 1;   // the first row holds the headings
    return row >= 0 && row < int(m_rows.size()) ? m_rows[std::size_t(row)] : 0;
}

void DetailsWaypointMenu::open(const QPoint &pos)
{
    // Stored here so the action runs on the row under the click, not on where the pointer is when
    // the entry is chosen.
    m_row = waypointAt(pos);
    // clear() removes the previous opening's actions, and their connections go with them.
    WaypointContext->clear();
    if (!m_code.isEmpty()) {
        addItem(WaypointContext, kAdd);
        addItem(WaypointContext, kEdit)->setEnabled(m_row != 0);
        addItem(WaypointContext, kDelete)->setEnabled(m_row != 0);
        WaypointContext->addSeparator();
    }
    QAction *copy = WaypointContext->addAction(tr("Copy"), m_pane, &QTextEdit::copy);
    copy->setEnabled(m_pane->textCursor().hasSelection());
    WaypointContext->addAction(tr("Select All"), m_pane, &QTextEdit::selectAll);
    if (!m_code.isEmpty()) {
        WaypointContext->addSeparator();
        addItem(WaypointContext, kDecode)->setEnabled(m_pane->textCursor().hasSelection());
        // The user-columns entry appears only when the library defines at least one column. A
        // missing library counts as none.
        const auto columns = shownLibrary() ? UserColumnCommands::columns(*shownLibrary()) : std::nullopt;
        if (columns && !columns->empty())
            addItem(WaypointContext, kColumns);
    }
    // Copy and Select All keep empty object names, so only the named entries are routed to
    // WaypointContext_Action. Each lambda holds its own copy of the caption.
    for (QAction *a : WaypointContext->actions()) {
        const QString caption = a->objectName();
        if (caption == kAdd || caption == kEdit || caption == kDelete || caption == kDecode || caption == kColumns)
            connect(a, &QAction::triggered, this, [this, caption] { WaypointContext_Action(caption); });
    }
    // popup() returns at once, and the chosen entry calls back through the connections made above.
    WaypointContext->popup(m_pane->viewport()->mapToGlobal(pos));
}

void DetailsWaypointMenu::WaypointContext_Action(const QString &caption)
{
    const QString code = m_code;
    if (code.isEmpty())
        return;
    // Edit and Delete also need a waypoint row. With m_row at 0 they do nothing, which matches
    // their disabled state.
    if (caption == kAdd)
        frmWaypoint::addWaypoint(code, m_pane->window());
    else if (caption == kEdit && m_row)
        frmWaypoint::editWaypoint(code, m_row, m_pane->window());
    else if (caption == kDelete && m_row)
        frmWaypoint::deleteWaypoint(code, m_row);
    else if (caption == kColumns)
        frmUserColumns::editValues(code, m_pane->window());
    else if (caption == kDecode && m_pane->textCursor().hasSelection()) {
        // The selection's paragraph breaks come as U+2029.
        const QString text = m_pane->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char(' '));
        // The Solver's sheet is reloaded only when its code differs from this cache's, compared
        // without case. decode() then gets the selection as a single line.
        frmSolver *solver = WindowAccessor::instance<frmSolver>();
        // A sheet being worked on for this cache stays as it is.
        if (solver->code().compare(code, Qt::CaseInsensitive) != 0)
            solver->loadCache(code);
        solver->decode(text);
    }
}
