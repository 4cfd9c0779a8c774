#include "gui/tools/frmPlanTour.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Library.h"
#include "core/database/ListColumns.h"
#include "core/tools/CoordinateText.h"
#include "core/tools/GeoShapes.h"
#include "gui/platform/Dialogs.h"
#include "gui/shown/Shown.h"
#include "gui/shown/ShownWindow.h"
#include "workspace/Commands.h"
#include "workspace/ShownList.h"
#include "workspace/TourSheet.h"

namespace {

template <class T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Planning improves the tour for this long before it is shown.
constexpr double kThinkMs = 500;

} // namespace

frmPlanTour::frmPlanTour(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmPlanTour"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Plan Tour"));
    resize(680, 600);
    lblList = named(new QLabel(this), "lblList");
    cboCaches = named(new QComboBox(this), "cboCaches");
    cboCaches->addItems({tr("The list shown"), tr("The selected caches"), tr("Within a circle")});
    txtCentre = named(new QLineEdit(this), "txtCentre");
    txtCentre->setPlaceholderText(tr("Home"));
    numRadius = named(new QDoubleSpinBox(this), "numRadius");
    numRadius->setRange(0.1, 500);
    numRadius->setValue(5);
    numRadius->setSuffix(QStringLiteral(" km"));
    txtFrom = named(new QLineEdit(this), "txtFrom");
    txtFrom->setPlaceholderText(tr("Home"));
    cboParking = named(new QComboBox(this), "cboParking");
    txtTo = named(new QLineEdit(this), "txtTo");
    txtTo->setPlaceholderText(tr("Back to the start"));
    numHours = named(new QDoubleSpinBox(this), "numHours");
    numHours->setRange(0, 48);
    numHours->setDecimals(1);
    numHours->setSpecialValueText(tr("No limit"));
    numSpeed = named(new QDoubleSpinBox(this), "numSpeed");
    numSpeed->setRange(0.5, 200);
    numSpeed->setDecimals(1);
    numSpeed->setValue(4);
    numSpeed->setSuffix(QStringLiteral(" km/h"));
    numDetour = named(new QDoubleSpinBox(this), "numDetour");
    numDetour->setRange(1, 5);
    numDetour->setSingleStep(0.1);
    numDetour->setValue(1);
    chkDrive = named(new QCheckBox(tr("Drive between parkings at"), this), "chkDrive");
    numDriveSpeed = named(new QDoubleSpinBox(this), "numDriveSpeed");
    numDriveSpeed->setRange(1, 200);
    numDriveSpeed->setValue(50);
    numDriveSpeed->setSuffix(QStringLiteral(" km/h"));
    btnPlan = named(new QPushButton(tr("Plan"), this), "btnPlan");
    tblTour = named(new QTableWidget(0, 8, this), "tblTour");
    tblTour->setHorizontalHeaderLabels({tr("Tour"), tr("GC Code"), tr("Name"), tr("Leg"), tr("Bearing"), tr("Arrival"),
                                        tr("Minutes"), tr("By")});
    tblTour->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    tblTour->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The short columns as wide as what they show; the name takes the rest.
    tblTour->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tblTour->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    tblTour->verticalHeader()->hide();
    lblSummary = named(new QLabel(this), "lblSummary");
    lblSummary->setWordWrap(true);
    lstLeftOut = named(new QListWidget(this), "lstLeftOut");
    lstLeftOut->setMaximumHeight(100);
    btnApply = named(new QPushButton(tr("Apply as the List's Order"), this), "btnApply");
    btnApply->setEnabled(false);
    btnSheet = named(new QPushButton(tr("Save Day Sheet..."), this), "btnSheet");
    btnSheet->setEnabled(false);
    btnClose = named(new QPushButton(tr("Close"), this), "btnClose");
    layOut();
    lblList->setText(listName());
    cboParking->addItem(tr("Start at a parking..."));

    connect(btnPlan, &QPushButton::clicked, this, &frmPlanTour::btnPlan_Action);
    connect(btnApply, &QPushButton::clicked, this, &frmPlanTour::btnApply_Action);
    connect(btnSheet, &QPushButton::clicked, this, &frmPlanTour::btnSheet_Action);
    connect(btnClose, &QPushButton::clicked, this, &frmPlanTour::btnClose_Action);
    connect(cboParking, qOverload<int>(&QComboBox::activated), this, &frmPlanTour::cboParking_Action);
    connect(tblTour, &QTableWidget::itemChanged, this, &frmPlanTour::tblTour_Edited);
}

void frmPlanTour::layOut()
{
    auto *circle = new QHBoxLayout;
    circle->addWidget(new QLabel(tr("Centre:"), this));
    circle->addWidget(txtCentre, 1);
    circle->addWidget(new QLabel(tr("Radius:"), this));
    circle->addWidget(numRadius);
    auto *start = new QHBoxLayout;
    start->addWidget(txtFrom, 1);
    start->addWidget(cboParking, 1);
    auto *drive = new QHBoxLayout;
    drive->addWidget(chkDrive);
    drive->addWidget(numDriveSpeed);
    drive->addStretch();
    auto *form = new QFormLayout;
    form->addRow(tr("List:"), lblList);
    form->addRow(tr("Caches:"), cboCaches);
    form->addRow(QString(), circle);
    form->addRow(tr("Start:"), start);
    form->addRow(tr("End:"), txtTo);
    form->addRow(tr("Hours:"), numHours);
    form->addRow(tr("Speed:"), numSpeed);
    form->addRow(tr("Detour factor:"), numDetour);
    form->addRow(QString(), drive);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnPlan);
    buttons->addStretch();
    buttons->addWidget(btnSheet);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(tblTour, 1);
    layout->addWidget(lblSummary);
    layout->addWidget(new QLabel(tr("Left out:"), this));
    layout->addWidget(lstLeftOut);
    layout->addLayout(buttons);
}

QString frmPlanTour::listName() const
{
    ShownWindow *main = shownWindow();
    return main ? main->listShown() : QString();
}

TourCommands::Request frmPlanTour::request(QString *problem) const
{
    TourCommands::Request r;
    r.list = listName();
    if (cboCaches->currentIndex() == 1) {
        ShownWindow *main = shownWindow();
        r.codes = main ? main->list().selectedCodes() : QStringList();
        if (r.codes.isEmpty())
            *problem = tr("No cache of the list is selected.");
    } else if (cboCaches->currentIndex() == 2) {
        Library *library = shownLibrary();
        const QString centre = txtCentre->text().trimmed();
        std::optional<GeoShapes::Point> at = library ? library->settings().home : std::nullopt;
        if (!centre.isEmpty() && library) {
            const CoordinateText::Reading c =
                CoordinateText::read(centre, CoordinateText::Field::Position, library->settings().coordFormat);
            at = c.ok && c.pair ? std::optional<GeoShapes::Point>(GeoShapes::Point{c.latitude, c.longitude})
                                : std::nullopt;
        }
        if (at)
            r.within = TourCommands::Area{at->lat, at->lon, numRadius->value()};
        else
            *problem = centre.isEmpty() ? tr("No home is set: give the circle's centre.")
                                        : tr("\"%1\" is no position.").arg(centre);
    }
    r.from = txtFrom->text();
    r.to = txtTo->text();
    r.hours = numHours->value();
    r.kmh = numSpeed->value();
    r.detour = numDetour->value();
    r.driveKmh = chkDrive->isChecked() ? numDriveSpeed->value() : 0;
    r.budget.stop = TourSolver::stopAfter(kThinkMs);
    return r;
}

void frmPlanTour::btnPlan_Action()
{
    Library *library = shownLibrary();
    if (!library)
        return;
    lblList->setText(listName());
    QString problem;
    const TourCommands::Request r = request(&problem);
    m_plan = problem.isEmpty() ? TourCommands::plan(*library, r, &problem) : std::nullopt;
    if (!m_plan)
        Dialogs::msgBox(problem, this);
    showPlan();
    if (m_plan)
        fillParkings(r);
}

// The parkings of the caches planned.
void frmPlanTour::fillParkings(const TourCommands::Request &r)
{
    cboParking->clear();
    cboParking->addItem(tr("Start at a parking..."));
    Library *library = shownLibrary();
    if (!library)
        return;
    for (const auto &[code, label] : TourCommands::parkings(*library, r))
        cboParking->addItem(label, code);
}

void frmPlanTour::cboParking_Action(int index)
{
    if (index > 0)
        txtFrom->setText(cboParking->itemData(index).toString());
}

namespace {

// A row of the tour's table; only a cache's minutes may be edited.
void addRow(QTableWidget *table, const QStringList &cells, bool cache)
{
    const int row = table->rowCount();
    table->insertRow(row);
    for (int c = 0; c < cells.size(); ++c) {
        auto *item = new QTableWidgetItem(cells[c]);
        if (!(cache && c == 6))
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        table->setItem(row, c, item);
    }
}

QString kmText(double km)
{
    return QStringLiteral("%1 km").arg(km, 0, 'f', 2);
}

} // namespace

void frmPlanTour::showPlan()
{
    const QSignalBlocker quiet(tblTour);
    tblTour->setRowCount(0);
    lstLeftOut->clear();
    lblSummary->clear();
    btnApply->setEnabled(m_plan && !m_plan->stops.empty());
    btnSheet->setEnabled(m_plan && !m_plan->stops.empty());
    if (!m_plan)
        return;
    const TourCommands::Plan &p = *m_plan;
    if (!p.legs.empty()) {
        showLegs();
    } else {
        for (int i = 0; i < int(p.stops.size()); ++i) {
            const TourCommands::Stop &s = p.stops[size_t(i)];
            addRow(tblTour,
                   {QString::number(i + 1), s.code, s.name, kmText(s.legKm), ListColumns::bearingText(s.bearing),
                    TourCommands::clockText(s.arrival), QString::number(qRound(s.minutes)), tr("Walk")},
                   true);
        }
    }
    QString summary = p.legs.empty()
                          ? tr("%1, %2 km, %3 walking, %4 in all.")
                                .arg(Commands::cachesCounted(int(p.stops.size())), QString::number(p.km, 'f', 1),
                                     TourCommands::clockText(p.walkMinutes), TourCommands::clockText(p.finishMinutes))
                          : tr("%1, %2 km driven (%3), %4 km walked (%5), %6 in all.")
                                .arg(Commands::cachesCounted(int(p.stops.size())), QString::number(p.driveKm, 'f', 1),
                                     TourCommands::clockText(p.driveMinutes), QString::number(p.walkKm, 'f', 1),
                                     TourCommands::clockText(p.walkMinutes), TourCommands::clockText(p.finishMinutes));
    if (p.pinnedTooLong)
        summary += QLatin1Char(' ') + tr("The pinned caches alone take longer than the hours.");
    lblSummary->setText(summary);
    for (const TourCommands::Out &o : p.leftOut)
        lstLeftOut->addItem(QStringLiteral("%1 %2: %3").arg(o.code, o.name, o.reason));
}

// A day of driving and walking: a row a leg, the caches numbered.
void frmPlanTour::showLegs()
{
    const TourCommands::Plan &p = *m_plan;
    size_t next = 0;
    for (const TourCommands::Leg &l : p.legs) {
        const bool cache = next < p.stops.size() && p.stops[next].code == l.to;
        const QString by = l.drive ? tr("Drive") : tr("Walk");
        if (cache) {
            const TourCommands::Stop &s = p.stops[next++];
            addRow(tblTour,
                   {QString::number(next), s.code, s.name, kmText(l.km), ListColumns::bearingText(s.bearing),
                    TourCommands::clockText(l.arrival), QString::number(qRound(s.minutes)), by},
                   true);
        } else {
            addRow(tblTour, {QString(), l.to, QString(), kmText(l.km), QString(), TourCommands::clockText(l.arrival),
                             QString(), by},
                   false);
        }
    }
}

void frmPlanTour::tblTour_Edited(QTableWidgetItem *item)
{
    if (!item || item->column() != 6 || !tblTour->item(item->row(), 1))
        return;
    bool ok = false;
    const double minutes = item->text().trimmed().toDouble(&ok);
    const QString code = tblTour->item(item->row(), 1)->text();
    Library *library = shownLibrary();
    if (!library)
        return;
    const Outcome kept = TourCommands::keepMinutes(*library, code, ok ? minutes : -1);
    // Planned again (or shown as it was, and why) once the table has left its editor.
    QTimer::singleShot(0, this, [this, kept] {
        if (kept.done) {
            btnPlan_Action();
            return;
        }
        showPlan();
        Dialogs::msgBox(kept.messages.join(QLatin1Char('\n')), this);
    });
}

void frmPlanTour::btnApply_Action()
{
    Library *library = shownLibrary();
    if (!library || !m_plan)
        return;
    const Outcome done = TourCommands::applyOrder(*library, m_plan->list, m_plan->codes());
    if (!done.done)
        Dialogs::msgBox(done.messages.join(QLatin1Char('\n')), this);
}

void frmPlanTour::btnSheet_Action()
{
    if (!m_plan)
        return;
    const QString file = Dialogs::getSaveFile(tr("Save the day sheet: a page to print or keep."),
                                              tr("Tour of %1.html").arg(m_plan->list), this, tr("Save Day Sheet"));
    if (file.isEmpty())
        return;
    const Outcome saved = TourSheet::save(*m_plan, file);
    Dialogs::msgBox(saved.done ? saved.summary : saved.messages.join(QLatin1Char('\n')), this);
}

void frmPlanTour::btnClose_Action()
{
    close();
}
