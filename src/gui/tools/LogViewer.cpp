/*
 * Shows a non-modal window with the logs of one cache, picked from a combo box of the main
 * window's cache list. populatePopupList fills the combo with "code - name" rows and selects the
 * row of the requested code. Changing that selection or clicking any radio button calls
 * fillLogTable. fillLogTable takes the code from the combo text, fetches the logs through
 * CacheQueries::viewerLogs under the filter the radio buttons give, writes them as plain text, and
 * then bolds each header line. placeControls stretches the combo and the text to the window on
 * every resize. The cancel key is routed through the Close button.
 */
#include "gui/tools/LogViewer.h"
#include "core/Library.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <utility>
#include <vector>

#include "core/database/Columns.h"
#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"
#include "gui/shown/ShownWindow.h"
#include "workspace/CacheListModel.h"
#include "workspace/ShownList.h"
#include "gui/platform/Dialogs.h"
#include "gui/shown/ShownForms.h"

namespace {

// The same separator builds the combo rows and splits them in fillLogTable; a code containing " -
// " would be cut at that point.
const QString kRowSeparator = QStringLiteral(" - ");

// The date of a log as YYYY-MM-DD; a stored text that holds no date is shown
// up to its first blank, as stored.
QString logDate(const QString &stored)
{
    // The first ten characters are tried as a date; text that does not hold one is cut at its
    // first space instead.
    const QString t = stored.trimmed();
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (d.isValid())
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    return t.section(QLatin1Char(' '), 0, 0);
}

QString lineEnds(QString text)
{
    // CRLF is replaced first; the other way round, each CRLF would turn into two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QRadioButton *makeRadio(QWidget *parent, const char *name, const QString &caption, const QRect &r)
{
    auto *b = new QRadioButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(r);
    return b;
}

} // namespace

LogViewer::LogViewer(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)
{
    setObjectName(QStringLiteral("LogViewer"));
    setWindowTitle(tr("Log Viewer: n/a"));
    setModal(false);
    setMinimumSize(600, 300);
    setMaximumSize(32000, 32000);

    popCaches = new QComboBox(this);
    popCaches->setObjectName(QStringLiteral("popCaches"));
    // These are starting positions only; placeControls sets the widths and heights again from the
    // window size.
    popCaches->setGeometry(20, 13, 593, 20);
    rdoAll = makeRadio(this, "rdoAll", tr("All"), QRect(75, 45, 48, 20));
    StaticText1 = new QLabel(tr("Show:"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(20, 46, 43, 18);
    rdoFound = makeRadio(this, "rdoFound", tr("Found"), QRect(135, 45, 71, 20));
    rdoNotFound = makeRadio(this, "rdoNotFound", tr("Not Found"), QRect(218, 45, 100, 20));
    rdoOther = makeRadio(this, "rdoOther", tr("Other"), QRect(330, 45, 74, 20));
    rdoAll->setChecked(true);
    btnClose = new QPushButton(tr("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(276, 260, 80, 20);
    btnClose->setDefault(true);
    ListLogs = new QTextEdit(this);
    ListLogs->setObjectName(QStringLiteral("ListLogs"));
    ListLogs->setGeometry(20, 77, 593, 171);
    ListLogs->setReadOnly(true);
    ListLogs->setAcceptRichText(false);
    ListLogs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListLogs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListLogs->setStyleSheet(QStringLiteral("QTextEdit { color: black; background: white; }"));
    setTabOrder(popCaches, rdoAll);
    setTabOrder(rdoAll, rdoFound);
    setTabOrder(rdoFound, rdoNotFound);
    setTabOrder(rdoNotFound, rdoOther);
    setTabOrder(rdoOther, btnClose);
    setTabOrder(btnClose, ListLogs);

    connect(popCaches, &QComboBox::currentIndexChanged, this, &LogViewer::popCaches_Change);
    connect(rdoAll, &QRadioButton::clicked, this, &LogViewer::rdoAll_Action);
    connect(rdoFound, &QRadioButton::clicked, this, &LogViewer::rdoFound_Action);
    connect(rdoNotFound, &QRadioButton::clicked, this, &LogViewer::rdoNotFound_Action);
    connect(rdoOther, &QRadioButton::clicked, this, &LogViewer::rdoOther_Action);
    connect(btnClose, &QPushButton::clicked, this, &LogViewer::btnClose_Action);

    resize(633, 300);
    placeControls();
    // The window shows itself as it is built; callers only fill it.
    show();
}

void LogViewer::populatePopupList(const QString &code)
{
    // The rows of the list shown: each cache and the name its row shows.
    const ShownList *list = shownWindow() ? &shownWindow()->list() : nullptr;
    // -1 stands for "no column"; the check below needs both the code column and the name column.
    const int nameColumn = list ? list->columnOf(QStringLiteral("Name")) : -1;
    if (!list || list->columnOf(QStringLiteral("GC Code")) < 0 || nameColumn < 0) {
        Dialogs::msgBox(tr("Couldn't find Columns for Log Viewer."), this);
        return;
    }

    int index = -1;
    {
        // Rebuilding the rows is no choice: only the selection below is.
        const QSignalBlocker block(popCaches);
        popCaches->clear();
        const int rows = list->model()->rows();
        for (int r = 0; r < rows; ++r) {
            const QString rowCode = list->codeAt(r);
            popCaches->addItem(rowCode + kRowSeparator + list->textAt(r, nameColumn));
            // Codes are matched without regard to case; a later duplicate match overwrites an
            // earlier one.
            if (rowCode.compare(code, Qt::CaseInsensitive) == 0)
                index = r;
        }
        // A cache the list does not show (another list or search is shown now)
        // gets a row of its own, so that the logs shown are always those of
        // the cache the title names.
        if (index < 0 && !code.isEmpty()) {
            // The name comes from the database, because the shown list has no row for this code.
            popCaches->addItem(code + kRowSeparator + tvDatabase::getField(code, Columns::sql(Columns::Id::Name)));
            index = popCaches->count() - 1;
        }
        // Adding the first row makes it current; resetting to -1 while blocked means the selection
        // made next is always a change, so fillLogTable runs once, even when row 0 is chosen.
        popCaches->setCurrentIndex(-1);
    }
    // When no row matched and no code was given, row 0 is selected; an empty combo stays at -1.
    setPopCacheIndex(index < 0 ? 0 : index, code);
}

void LogViewer::setPopCacheIndex(int index, const QString &code)
{
    popCaches->setCurrentIndex(index);
    // setCurrentIndex on an empty combo emits nothing, so the old text is cleared here explicitly.
    if (popCaches->currentIndex() < 0)
        fillLogTable();   // nothing to select: the text of an earlier cache goes
    setWindowTitle(tr("Log Viewer: %1").arg(code));
}

CacheQueries::LogFilter LogViewer::logFilter() const
{
    if (rdoFound->isChecked())
        return CacheQueries::LogFilter::Found;
    if (rdoNotFound->isChecked())
        return CacheQueries::LogFilter::NotFound;
    if (rdoOther->isChecked())
        return CacheQueries::LogFilter::Other;
    return CacheQueries::LogFilter::All;
}

// The query is built by CacheQueries from the code and the filter the radio buttons give now.
QString LogViewer::getLogQuery(const QString &code) const { return CacheQueries::logQuery(code, logFilter()); }

void LogViewer::fillLogTable()
{
    ListLogs->clear();
    QTextCursor cursor(ListLogs->document());
    QTextCharFormat plain;
    plain.setFontWeight(QFont::Normal);
    // The cursor starts with a normal weight, so the body text stays plain; only the recorded
    // ranges get bolded later.
    cursor.setCharFormat(plain);

    // No cache to show (an empty list): the text stays empty.
    if (popCaches->currentIndex() < 0 || !shownLibrary())
        return;
    const QString row = popCaches->currentText();
    // Text with no separator is taken whole as the code.
    const int cut = int(row.indexOf(kRowSeparator));
    const std::optional<std::vector<Log>> logs = CacheQueries::viewerLogs(cut >= 0 ? row.left(cut) : row, logFilter());
    // No logs from the query leaves the text cleared, as it was set above.
    if (!logs)
        return;

    // Header ranges: start offset and length including the line end.
    std::vector<std::pair<int, int>> headers;
    cursor.movePosition(QTextCursor::End);
    for (const Log &l : *logs) {
        const int start = cursor.position();
        // Line breaks in the finder's name become spaces, so each header stays one line; its
        // length includes the closing "\n".
        cursor.insertText(logDate(l.date) + kRowSeparator + l.type + kRowSeparator
                          + lineEnds(l.finder).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QStringLiteral("\n"));
        const int length = cursor.position() - start;
        cursor.insertText(lineEnds(l.text) + QStringLiteral("\n\n"));
        headers.emplace_back(start, length);
    }

    // Bolding is applied after all text is in place; positions stay valid because text was only
    // ever added at the end.
    QTextCharFormat header;
    header.setFontPointSize(14);
    header.setFontWeight(QFont::Bold);
    for (const auto &[start, length] : headers) {
        QTextCursor range(ListLogs->document());
        range.setPosition(start);
        range.setPosition(start + length, QTextCursor::KeepAnchor);
        range.mergeCharFormat(header);
    }
    // Scrolls back to the first log.
    ListLogs->moveCursor(QTextCursor::Start);
}

void LogViewer::placeControls()
{
    const int w = width();
    const int h = height();
    // A 20-pixel margin on each side: width 633 gives 593, the width set in the constructor. The
    // Close button sits 14 pixels above the bottom edge; at height 300 and a button height of 20
    // it lands at y 266, leaving the text 266 - 77 - 14 = 175 pixels high.
    popCaches->resize(w - 40, popCaches->height());
    btnClose->move(btnClose->x(), h - btnClose->height() - 14);
    ListLogs->setGeometry(ListLogs->x(), ListLogs->y(), w - 40, btnClose->y() - ListLogs->y() - 14);
}

void LogViewer::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeControls();
}

void LogViewer::popCaches_Change() { fillLogTable(); }
void LogViewer::rdoAll_Action() { fillLogTable(); }
void LogViewer::rdoFound_Action() { fillLogTable(); }
void LogViewer::rdoNotFound_Action() { fillLogTable(); }
void LogViewer::rdoOther_Action() { fillLogTable(); }

void LogViewer::btnClose_Action() { close(); }

// The cancel key clicks Close, which runs btnClose_Action and closes the window rather than
// setting a dialog result.
void LogViewer::reject() { btnClose->click(); }

// Closing needs no dialog result: the window simply goes (and is destroyed).
void LogViewer::closeEvent(QCloseEvent *event) { QWidget::closeEvent(event); }
