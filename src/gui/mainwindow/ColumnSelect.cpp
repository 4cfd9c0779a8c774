#include "gui/mainwindow/ColumnSelect.h"

#include "core/Library.h"
#include "core/database/Columns.h"
#include "core/database/tvDatabase.h"
#include "gui/app/LibraryOpening.h"
#include "core/library/LibraryManager.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/ColumnLayouts.h"
#include "gui/mainwindow/MainWindow.h"
#include "core/platform/NumberText.h"
#include "gui/platform/WindowAccessor.h"
#include "settings/Preferences.h"
#include "gui/shown/Shown.h"
#include "workspace/UserColumnCommands.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>
#include "gui/shown/ShownForms.h"

namespace {
const int kCheckColumn = 0;
const int kHeadingColumn = 1;
// Rows shown by Default: GC Code, Name, Difficulty, Terrain, Placed By, Country, Type, Status, Symbol.
const int kDefaultRows[] = {0, 4, 9, 10, 11, 14, 16, 17, 18};
} // namespace

ColumnSelect *ColumnSelect::instance()
{
    return WindowAccessor::instance<ColumnSelect>();
}

ColumnSelect::ColumnSelect(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ColumnSelect"));
    setWindowTitle(tr("Select Displayed Columns"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
                   | Qt::CustomizeWindowHint);
    setModal(false);
    setFixedSize(333, 403);

    auto button = [this](const char *name, const QString &caption, int left, int top, int height) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(left, top, 80, height);
        b->setAutoDefault(false);
        return b;
    };

    CoList = new QTreeWidget(this);
    CoList->setObjectName(QStringLiteral("CoList"));
    CoList->setGeometry(20, 14, 201, 305);
    CoList->setColumnCount(2);
    CoList->setHeaderHidden(true);
    CoList->setRootIsDecorated(false);
    CoList->setItemsExpandable(false);
    CoList->setIndentation(0);
    CoList->setSelectionMode(QAbstractItemView::SingleSelection);
    CoList->setDragDropMode(QAbstractItemView::NoDragDrop);
    CoList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CoList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    CoList->header()->setStretchLastSection(true);
    CoList->header()->setSectionResizeMode(kCheckColumn, QHeaderView::Fixed);
    CoList->setColumnWidth(kCheckColumn, 25);

    btnCancel = button("btnCancel", tr("Cancel"), 233, 299, 20);
    btnOk = button("btnOk", tr("OK"), 233, 267, 20);
    btnOk->setDefault(true);
    btnDefaultSetup = button("btnDefaultSetup", tr("Default"), 233, 82, 22);
    btnDefaultSetup->setToolTip(tr("Resets to a default Column list, optimized for speed."));
    btnSelectAll = button("btnSelectAll", tr("Select All"), 233, 14, 22);
    btnClearAll = button("btnClearAll", tr("Clear All"), 233, 48, 22);
    btnMoveUp = button("btnMoveUp", tr("Up"), 233, 167, 22);
    btnMoveUp->setVisible(false);
    btnMoveUp->setEnabled(false);
    btnMoveDown = button("btnMoveDown", tr("Down"), 233, 201, 22);
    btnMoveDown->setVisible(false);
    btnMoveDown->setEnabled(false);
    btnApply = button("btnApply", tr("Apply"), 233, 235, 20);
    // The two layouts, side by side below the units.
    btnTodayLayout = button("btnTodayLayout", tr("Today's Columns"), 20, 376, 22);
    btnTodayLayout->setGeometry(20, 376, 140, 22);
    btnOriginalLayout = button("btnOriginalLayout", tr("Original Columns"), 170, 376, 22);
    btnOriginalLayout->setGeometry(170, 376, 143, 22);

    // Lies below the window's bottom edge: never on screen.
    chkSepDesc = new QCheckBox(tr("Break Up Description Column"), this);
    chkSepDesc->setObjectName(QStringLiteral("chkSepDesc"));
    chkSepDesc->setGeometry(11, 461, 219, 20);
    chkSepDesc->setChecked(false);

    rdoMiles = new QRadioButton(tr("miles"), this);
    rdoMiles->setObjectName(QStringLiteral("rdoMiles"));
    rdoMiles->setGeometry(84, 348, 58, 20);
    rdoMiles->setChecked(true);

    rdoKilo = new QRadioButton(tr("km"), this);
    rdoKilo->setObjectName(QStringLiteral("rdoKilo"));
    rdoKilo->setGeometry(154, 348, 59, 20);

    StaticText1 = new QLabel(tr("Units:"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(20, 348, 52, 20);
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    setTabOrder(CoList, btnCancel);
    setTabOrder(btnCancel, btnOk);
    setTabOrder(btnOk, btnDefaultSetup);
    setTabOrder(btnDefaultSetup, btnSelectAll);
    setTabOrder(btnSelectAll, btnClearAll);
    setTabOrder(btnClearAll, btnApply);
    setTabOrder(btnApply, chkSepDesc);
    setTabOrder(chkSepDesc, rdoMiles);
    setTabOrder(rdoMiles, rdoKilo);
    setTabOrder(rdoKilo, btnTodayLayout);
    setTabOrder(btnTodayLayout, btnOriginalLayout);

    connect(btnCancel, &QPushButton::clicked, this, &ColumnSelect::btnCancel_Action);
    connect(btnOk, &QPushButton::clicked, this, &ColumnSelect::btnOk_Action);
    connect(btnDefaultSetup, &QPushButton::clicked, this, &ColumnSelect::btnDefaultSetup_Action);
    connect(btnSelectAll, &QPushButton::clicked, this, &ColumnSelect::btnSelectAll_Action);
    connect(btnClearAll, &QPushButton::clicked, this, &ColumnSelect::btnClearAll_Action);
    connect(btnMoveUp, &QPushButton::clicked, this, &ColumnSelect::btnMoveUp_Action);
    connect(btnApply, &QPushButton::clicked, this, &ColumnSelect::btnApply_Action);
    connect(btnTodayLayout, &QPushButton::clicked, this, &ColumnSelect::btnTodayLayout_Action);
    connect(btnOriginalLayout, &QPushButton::clicked, this, &ColumnSelect::btnOriginalLayout_Action);
    connect(chkSepDesc, &QCheckBox::clicked, this, &ColumnSelect::chkSepDesc_Action);
    connect(rdoMiles, &QRadioButton::clicked, this, &ColumnSelect::rdoMiles_Action);
    connect(rdoKilo, &QRadioButton::clicked, this, &ColumnSelect::rdoKilo_Action);
}

// ---------------------------------------------------------------- rows

int ColumnSelect::rowCount() const
{
    return CoList->topLevelItemCount();
}

bool ColumnSelect::rowChecked(int row) const
{
    const QTreeWidgetItem *item = CoList->topLevelItem(row);
    return item && item->checkState(kCheckColumn) == Qt::Checked;
}

void ColumnSelect::setRowChecked(int row, bool on)
{
    if (QTreeWidgetItem *item = CoList->topLevelItem(row))
        item->setCheckState(kCheckColumn, on ? Qt::Checked : Qt::Unchecked);
}

QString ColumnSelect::rowHeading(int row) const
{
    const QTreeWidgetItem *item = CoList->topLevelItem(row);
    return item ? item->data(kHeadingColumn, Qt::UserRole).toString() : QString();
}

// ---------------------------------------------------------------- activation

bool ColumnSelect::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        Event_Activate();
    return QDialog::event(e);
}

void ColumnSelect::showEvent(QShowEvent *e)
{
    // Every showing starts from the applied state, also where the platform
    // does not activate the window.
    Event_Activate();
    QDialog::showEvent(e);
}

void ColumnSelect::Event_Activate()
{
    CoList->clear();
    const QStringList widths =
        Columns::allWidthsText(MainWindow::instance()->CoordList->keptWidths()).split(QLatin1Char(','));
    CacheListBox *list = MainWindow::instance()->CoordList;
    for (int i = 1; i <= Columns::AllListCount; ++i) {
        auto *item = new QTreeWidgetItem(CoList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren);
        item->setTextAlignment(kCheckColumn, Qt::AlignRight | Qt::AlignVCenter);
        const int width = int(NumberText::val(widths.value(i - 1)));
        item->setCheckState(kCheckColumn, width > 0 ? Qt::Checked : Qt::Unchecked);
        // The heading shown in the windows' language; the row keeps the catalogue's.
        const QString heading = Columns::heading(Columns::idAt(i - 1));
        item->setData(kHeadingColumn, Qt::UserRole, heading);
        item->setText(kHeadingColumn, QCoreApplication::translate("Columns", heading.toUtf8().constData()));
        // The columns of today that share a heading with one of the twenty say what they show.
        if (i > Columns::ListCount && Columns::headings().contains(heading))
            item->setToolTip(kHeadingColumn, tr("%1 (with its picture)").arg(item->text(kHeadingColumn)));
    }
    addUserColumnRows(list);
    chkSepDesc->setChecked(Preferences::settings().prefSepDesc);
    // Anything but a factor above 1.1 (a value that is no number included) is miles.
    const bool kilometres = Preferences::settings().prefDisplayUnits > 1.1;
    rdoKilo->setChecked(kilometres);
    rdoMiles->setChecked(!kilometres);
}

void ColumnSelect::addUserColumnRows(CacheListBox *list)
{
    // The library's own columns after the catalogue's, each under its name
    // as it is (a computed one said so: the list shows it, nobody edits it there).
    std::vector<UserColumns::Column> columns;
    if (Library *library = shownLibrary())
        columns = UserColumnCommands::columns(*library).value_or(std::vector<UserColumns::Column>());
    for (int c = Columns::AllListCount; c < list->columnCount(); ++c) {
        auto *item = new QTreeWidgetItem(CoList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren);
        item->setCheckState(kCheckColumn, list->columnWidthActual(c) > 0 ? Qt::Checked : Qt::Unchecked);
        const QString name = list->heading(c);
        item->setData(kHeadingColumn, Qt::UserRole, name);
        item->setText(kHeadingColumn, name);
        QString tip = tr("User column");
        for (const UserColumns::Column &column : columns)
            if (column.name == name && column.readOnly)
                tip = tr("User column, computed: %1").arg(column.expression);
        item->setToolTip(kHeadingColumn, tip);
    }
}

// ---------------------------------------------------------------- buttons

void ColumnSelect::setDefault()
{
    for (int r = 0; r < rowCount(); ++r)
        setRowChecked(r, std::find(std::begin(kDefaultRows), std::end(kDefaultRows), r) != std::end(kDefaultRows));
}

void ColumnSelect::btnDefaultSetup_Action()
{
    setDefault();
}

void ColumnSelect::btnSelectAll_Action()
{
    for (int r = 0; r < rowCount(); ++r)
        setRowChecked(r, true);
}

void ColumnSelect::btnClearAll_Action()
{
    for (int r = 0; r < rowCount(); ++r)
        setRowChecked(r, false);
}

void ColumnSelect::btnMoveUp_Action()
{
    // The order of the columns is fixed.
}

void ColumnSelect::Apply()
{
    MainWindow *main = MainWindow::instance();
    CacheListBox *list = main->CoordList;
    const QStringList widths = list->columnWidths().split(QLatin1Char(','));
    QStringList kept;

    for (int r = 0; r < rowCount(); ++r) {
        // A column the list does not have (yet) counts as hidden.
        const QString w = r < widths.size() ? widths.at(r).trimmed() : QStringLiteral("0");
        QString width;
        if (rowChecked(r))
            width = w == QLatin1String("0") ? QStringLiteral("100") : w;
        else if (r < Columns::AllListCount && rowHeading(r).compare(QLatin1String("GC Code"), Qt::CaseInsensitive) == 0)
            width = w;   // the cache-code column stays as it is
        else
            width = QStringLiteral("0");
        kept << width;
    }

    list->keepWidths(kept.join(QLatin1Char(',')));
    list->setColumnWidths(list->keptWidths());
    // A hidden column cannot be dragged open.
    for (int c = 0; c < list->columnCount(); ++c)
        list->setColumnResizable(c, list->columnWidthActual(c) != 0);

    Preferences::settings().prefDisplayUnits = rdoMiles->isChecked() ? 1.0 : 1.609;
    LibraryOpening::preferencesChanged();
    main->refreshCoordList(main->LastRefresh());
}

void ColumnSelect::btnOk_Action()
{
    Apply();
    hide();
}

void ColumnSelect::btnApply_Action()
{
    Apply();
}

void ColumnSelect::btnTodayLayout_Action()
{
    ColumnLayouts::applyToMainWindow(ColumnLayouts::Today);
    Event_Activate();
}

void ColumnSelect::btnOriginalLayout_Action()
{
    ColumnLayouts::applyToMainWindow(ColumnLayouts::Original);
    Event_Activate();
}

void ColumnSelect::btnCancel_Action()
{
    hide();
}

void ColumnSelect::reject()
{
    btnCancel_Action();
}

void ColumnSelect::chkSepDesc_Action()
{
    Preferences::settings().prefSepDesc = chkSepDesc->isChecked();
}

void ColumnSelect::rdoMiles_Action()
{
    if (rdoMiles->isChecked())
        rdoKilo->setChecked(false);
}

void ColumnSelect::rdoKilo_Action()
{
    if (rdoKilo->isChecked())
        rdoMiles->setChecked(false);
}
