#include "gui/tools/frmPlanTour.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Library.h"
#include "core/database/ListColumns.h"
#include "gui/platform/Dialogs.h"
#include "gui/shown/Shown.h"
#include "gui/shown/ShownWindow.h"
#include "workspace/Commands.h"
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
    resize(640, 520);
    lblList = named(new QLabel(this), "lblList");
    txtFrom = named(new QLineEdit(this), "txtFrom");
    txtFrom->setPlaceholderText(tr("Home"));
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
    btnPlan = named(new QPushButton(tr("Plan"), this), "btnPlan");
    tblTour = named(new QTableWidget(0, 7, this), "tblTour");
    tblTour->setHorizontalHeaderLabels(
        {tr("Tour"), tr("GC Code"), tr("Name"), tr("Leg"), tr("Bearing"), tr("Arrival"), tr("Minutes")});
    tblTour->setEditTriggers(QAbstractItemView::NoEditTriggers);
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

    auto *form = new QFormLayout;
    form->addRow(tr("List:"), lblList);
    form->addRow(tr("Start:"), txtFrom);
    form->addRow(tr("End:"), txtTo);
    form->addRow(tr("Hours:"), numHours);
    form->addRow(tr("Speed:"), numSpeed);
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
    lblList->setText(listName());

    connect(btnPlan, &QPushButton::clicked, this, &frmPlanTour::btnPlan_Action);
    connect(btnApply, &QPushButton::clicked, this, &frmPlanTour::btnApply_Action);
    connect(btnSheet, &QPushButton::clicked, this, &frmPlanTour::btnSheet_Action);
    connect(btnClose, &QPushButton::clicked, this, &frmPlanTour::btnClose_Action);
}

QString frmPlanTour::listName() const
{
    ShownWindow *main = shownWindow();
    return main ? main->listShown() : QString();
}

void frmPlanTour::btnPlan_Action()
{
    Library *library = shownLibrary();
    if (!library)
        return;
    lblList->setText(listName());
    TourCommands::Request r;
    r.list = listName();
    r.from = txtFrom->text();
    r.to = txtTo->text();
    r.hours = numHours->value();
    r.kmh = numSpeed->value();
    r.budget.stop = TourSolver::stopAfter(kThinkMs);
    QString problem;
    m_plan = TourCommands::plan(*library, r, &problem);
    if (!m_plan)
        Dialogs::msgBox(problem, this);
    showPlan();
}

void frmPlanTour::showPlan()
{
    tblTour->setRowCount(0);
    lstLeftOut->clear();
    lblSummary->clear();
    btnApply->setEnabled(m_plan && !m_plan->stops.empty());
    btnSheet->setEnabled(m_plan && !m_plan->stops.empty());
    if (!m_plan)
        return;
    const TourCommands::Plan &p = *m_plan;
    tblTour->setRowCount(int(p.stops.size()));
    for (int i = 0; i < int(p.stops.size()); ++i) {
        const TourCommands::Stop &s = p.stops[size_t(i)];
        const QStringList cells{QString::number(i + 1),
                                s.code,
                                s.name,
                                QStringLiteral("%1 km").arg(s.legKm, 0, 'f', 2),
                                ListColumns::bearingText(s.bearing),
                                TourCommands::clockText(s.arrival),
                                QString::number(qRound(s.minutes))};
        for (int c = 0; c < cells.size(); ++c)
            tblTour->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    QString summary = tr("%1, %2 km, %3 walking, %4 in all.")
                          .arg(Commands::cachesCounted(int(p.stops.size())), QString::number(p.km, 'f', 1),
                               TourCommands::clockText(p.walkMinutes), TourCommands::clockText(p.finishMinutes));
    if (p.pinnedTooLong)
        summary += QLatin1Char(' ') + tr("The pinned caches alone take longer than the hours.");
    lblSummary->setText(summary);
    for (const TourCommands::Out &o : p.leftOut)
        lstLeftOut->addItem(QStringLiteral("%1 %2: %3").arg(o.code, o.name, o.reason));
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
