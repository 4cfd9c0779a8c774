/*
 * Lists the challenge caches of the shown library, lets the user keep or remove a rule for each,
 * checks all kept rules, and builds a list of the caches that would close a challenge's gap.
 * refresh fills m_rows from ChallengeCommands::challenges and rebuilds the table. Selecting a row
 * loads that row's rule into the form through showRule; popFamily_Change then shows only the form
 * rows that the family uses. chosenRule reads the form back into a Rule for setRule. Check All
 * stores each result in m_results by code, and showResult shows the selected code's result with
 * its evidence. Rows and results are always matched by cache code, never by table position.
 */
#include "gui/tools/frmChallenges.h"

#include <QComboBox>
#include <algorithm>
#include <QDateEdit>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Library.h"
#include "core/platform/Notice.h"
#include "gui/platform/Dialogs.h"
#include "gui/shown/Shown.h"
#include "gui/tools/GapList.h"
#include "workspace/ChallengeCommands.h"

namespace {

// The families in the chooser's order (Challenges::Family's).
const char *const kFamilyNames[Challenges::FamilyCount] = {
    QT_TRANSLATE_NOOP("frmChallenges", "D/T grid"),
    QT_TRANSLATE_NOOP("frmChallenges", "Calendar"),
    QT_TRANSLATE_NOOP("frmChallenges", "Months placed"),
    QT_TRANSLATE_NOOP("frmChallenges", "Finds of a type"),
    QT_TRANSLATE_NOOP("frmChallenges", "Countries or states"),
    QT_TRANSLATE_NOOP("frmChallenges", "Streak"),
    QT_TRANSLATE_NOOP("frmChallenges", "Finds in one day"),
    QT_TRANSLATE_NOOP("frmChallenges", "Distinct owners"),
    QT_TRANSLATE_NOOP("frmChallenges", "Caches placed before a day"),
    QT_TRANSLATE_NOOP("frmChallenges", "Attributes"),
    QT_TRANSLATE_NOOP("frmChallenges", "Alphabet"),
    QT_TRANSLATE_NOOP("frmChallenges", "Distance from home"),
};

// The table's column order; it matches the five header labels, and selectedCode reads ColCode.
enum Column { ColCode, ColName, ColRule, ColVerdict, ColMissing };

// Returns its argument so a call can be chained, though the calls here ignore the result.
QWidget *named(QWidget *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

frmChallenges::frmChallenges(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmChallenges"));
    setWindowTitle(tr("Challenges"));
    // The window is deleted when it closes, so no caller may keep using it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 640);
    tblChallenges = new QTableWidget(0, 5, this);
    named(tblChallenges, "tblChallenges");
    tblChallenges->setHorizontalHeaderLabels({tr("Code"), tr("Name"), tr("Rule"), tr("Verdict"), tr("Missing")});
    tblChallenges->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblChallenges->setSelectionMode(QAbstractItemView::SingleSelection);
    tblChallenges->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblChallenges->verticalHeader()->hide();
    tblChallenges->horizontalHeader()->setStretchLastSection(true);
    // The rule fields must exist before layOut places them and before popFamily is connected
    // below.
    createRuleFields();
    btnKeepRule = new QPushButton(tr("Keep Rule"), this);
    named(btnKeepRule, "btnKeepRule");
    btnRemoveRule = new QPushButton(tr("Remove Rule"), this);
    named(btnRemoveRule, "btnRemoveRule");
    btnCheckAll = new QPushButton(tr("Check All"), this);
    named(btnCheckAll, "btnCheckAll");
    btnGapList = new QPushButton(tr("Show Caches That Close the Gap"), this);
    named(btnGapList, "btnGapList");
    btnClose = new QPushButton(tr("Close"), this);
    named(btnClose, "btnClose");
    lblResult = new QLabel(this);
    named(lblResult, "lblResult");
    lblResult->setWordWrap(true);
    lstEvidence = new QListWidget(this);
    named(lstEvidence, "lstEvidence");
    layOut();

    connect(tblChallenges, &QTableWidget::itemSelectionChanged, this, &frmChallenges::tblChallenges_SelectionChanged);
    connect(popFamily, &QComboBox::currentIndexChanged, this, &frmChallenges::popFamily_Change);
    connect(btnKeepRule, &QPushButton::clicked, this, &frmChallenges::btnKeepRule_Action);
    connect(btnRemoveRule, &QPushButton::clicked, this, &frmChallenges::btnRemoveRule_Action);
    connect(btnCheckAll, &QPushButton::clicked, this, &frmChallenges::btnCheckAll_Action);
    connect(btnGapList, &QPushButton::clicked, this, &frmChallenges::btnGapList_Action);
    connect(btnClose, &QPushButton::clicked, this, &frmChallenges::btnClose_Action);
    // A default rule fills the form before any row exists; refresh then replaces it with the rule
    // of the selected row, if there is one.
    showRule(Challenges::defaultRule(Challenges::Family::DTGrid));
    refresh();
}

// The fields of a rule's parameters, each shown for the families that take it.
void frmChallenges::createRuleFields()
{
    popFamily = new QComboBox(this);
    named(popFamily, "popFamily");
    for (const char *name : kFamilyNames)
        popFamily->addItem(tr(name));
    numCount = new QSpinBox(this);
    named(numCount, "numCount");
    // The widest range; popFamily_Change lowers the maximum for families with a fixed total.
    numCount->setRange(1, 1000000);
    txtType = new QLineEdit(this);
    named(txtType, "txtType");
    popRegion = new QComboBox(this);
    named(popRegion, "popRegion");
    popRegion->addItem(tr("countries"), QStringLiteral("countries"));
    popRegion->addItem(tr("states"), QStringLiteral("states"));
    txtNames = new QLineEdit(this);
    named(txtNames, "txtNames");
    txtNames->setPlaceholderText(tr("any, or names separated by commas"));
    numFromYear = new QSpinBox(this);
    named(numFromYear, "numFromYear");
    numFromYear->setRange(0, 9999);
    // The minimum value 0 is shown as "N months" and stands for a rule counted in months;
    // chosenRule sets years only above 0.
    numFromYear->setSpecialValueText(tr("N months"));
    numToYear = new QSpinBox(this);
    named(numToYear, "numToYear");
    numToYear->setRange(2000, 9999);
    dateBefore = new QDateEdit(this);
    named(dateBefore, "dateBefore");
    dateBefore->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dateBefore->setCalendarPopup(true);
    numAttribute = new QSpinBox(this);
    named(numAttribute, "numAttribute");
    numAttribute->setRange(0, 1000);
    // 0 is shown as "distinct"; ruleText and chosenRule treat attribute 0 the same way.
    numAttribute->setSpecialValueText(tr("distinct"));
    numKm = new QDoubleSpinBox(this);
    named(numKm, "numKm");
    numKm->setRange(0, 40000);
    numKm->setSuffix(QStringLiteral(" km"));
}

void frmChallenges::layOut()
{
    // The form is kept in m_form so that popFamily_Change can hide its rows.
    auto *form = m_form = new QFormLayout;
    form->addRow(tr("Family:"), popFamily);
    form->addRow(tr("Number:"), numCount);
    form->addRow(tr("Type:"), txtType);
    form->addRow(tr("Of:"), popRegion);
    form->addRow(tr("Listed:"), txtNames);
    form->addRow(tr("From year:"), numFromYear);
    form->addRow(tr("To year:"), numToYear);
    form->addRow(tr("Placed before:"), dateBefore);
    form->addRow(tr("Attribute:"), numAttribute);
    form->addRow(tr("At least:"), numKm);
    auto *ruleButtons = new QHBoxLayout;
    ruleButtons->addWidget(btnKeepRule);
    ruleButtons->addWidget(btnRemoveRule);
    ruleButtons->addStretch();
    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addLayout(ruleButtons);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(lblResult);
    right->addWidget(lstEvidence);
    auto *middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnCheckAll);
    buttons->addWidget(btnGapList);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tblChallenges, 1);
    layout->addLayout(middle);
    layout->addLayout(buttons);
}

QString frmChallenges::selectedCode() const
{
    const QList<QTableWidgetItem *> items = tblChallenges->selectedItems();
    // Whole-row single selection means the first selected item gives the row; the code is always
    // read from the Code column.
    return items.isEmpty() ? QString() : tblChallenges->item(items.first()->row(), ColCode)->text();
}

void frmChallenges::refresh()
{
    Library *library = shownLibrary();
    if (!library)
        return;
    // The selected code is captured before the table is rebuilt, so the same cache can be selected
    // again.
    const QString selected = selectedCode();
    QString problem;
    std::optional<std::vector<ChallengeCommands::Challenge>> rows = ChallengeCommands::challenges(*library, &problem);
    // On failure, the problem is told only when one was given; m_rows and the table keep their
    // earlier contents.
    if (!rows) {
        if (!problem.isEmpty())
            Notice::tell(problem);
        return;
    }
    m_rows = std::move(*rows);
    // With signals blocked, the rebuild fires no itemSelectionChanged, which is why the handler is
    // called by hand at the end.
    const QSignalBlocker block(tblChallenges);
    tblChallenges->setRowCount(int(m_rows.size()));
    int reselect = -1;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const ChallengeCommands::Challenge &r = m_rows[std::size_t(i)];
        QString rule = tr("none");
        // A kept rule wins over a proposed one; a proposed rule notes when it was drawn only from
        // the start of the listing.
        if (r.kept)
            rule = ruleText(*r.kept);
        else if (r.proposed)
            rule = r.listingCut ? tr("Proposed: %1 (from the first %2 characters of the listing)")
                                      .arg(ruleText(*r.proposed))
                                      .arg(Challenges::kListingRead)
                                : tr("Proposed: %1").arg(ruleText(*r.proposed));
        // Verdict and missing cells are filled only for a kept rule; a proposal has not been
        // checked.
        const QStringList cells = {r.code, r.name, rule, r.kept ? verdictText(r.verdict) : QString(),
                                   r.kept ? missingText(r.missing) : QString()};
        for (int c = 0; c < cells.size(); ++c)
            tblChallenges->setItem(i, c, new QTableWidgetItem(cells[c]));
        if (r.code == selected)
            reselect = i;
    }
    tblChallenges->resizeColumnsToContents();
    // When the earlier selection is gone, the first row is selected instead; an empty table
    // selects nothing.
    if (reselect < 0 && !m_rows.empty())
        reselect = 0;
    if (reselect >= 0)
        tblChallenges->selectRow(reselect);
    tblChallenges_SelectionChanged();
}

void frmChallenges::tblChallenges_SelectionChanged()
{
    const QString code = selectedCode();
    for (const ChallengeCommands::Challenge &r : m_rows) {
        if (r.code != code)
            continue;
        // The form shows the kept rule, otherwise the proposed one, otherwise a default D/T grid
        // rule; when no row matches the code, the form is left unchanged.
        showRule(r.kept ? *r.kept : r.proposed ? *r.proposed : Challenges::defaultRule(Challenges::Family::DTGrid));
        break;
    }
    btnRemoveRule->setEnabled(!code.isEmpty());
    btnKeepRule->setEnabled(!code.isEmpty());
    showResult();
}

void frmChallenges::showRule(const Challenges::Rule &rule)
{
    {
        const QSignalBlocker block(popFamily);
        // Blocked so that popFamily_Change does not run halfway through; it runs once at the end,
        // after every field is set.
        popFamily->setCurrentIndex(int(rule.family));
    }
    // The spin box minimum is 1, so a count of 0 is shown as 1.
    numCount->setValue(std::max(1, rule.count));
    // Fields a family does not use get fixed defaults, so switching the family in the form starts
    // from sensible values.
    txtType->setText(rule.text.isEmpty() || rule.family != Challenges::Family::Type ? QStringLiteral("Traditional Cache")
                                                                                   : rule.text);
    // Row 1 of popRegion is "states"; anything else shows "countries".
    popRegion->setCurrentIndex(rule.family == Challenges::Family::Regions && rule.text == QLatin1String("states") ? 1 : 0);
    txtNames->setText(rule.names.join(QStringLiteral(", ")));
    numFromYear->setValue(rule.fromYear);
    // A toYear of 0 shows the current year.
    numToYear->setValue(rule.toYear > 0 ? rule.toYear : QDate::currentDate().year());
    dateBefore->setDate(rule.before.isValid() ? rule.before : QDate(2003, 1, 1));
    numAttribute->setValue(rule.attribute);
    // Only a distance rule carries its own km value; every other family shows 1000.
    numKm->setValue(rule.family == Challenges::Family::Distance ? rule.km : 1000);
    popFamily_Change();
}

void frmChallenges::popFamily_Change()
{
    using F = Challenges::Family;
    // The chooser's rows follow the order of the Family enum, so the row index converts straight
    // to a family.
    const F f = F(popFamily->currentIndex());
    const auto show = [this](QWidget *w, bool shown) { m_form->setRowVisible(w, shown); };
    show(txtType, f == F::Type);
    show(popRegion, f == F::Regions);
    show(txtNames, f == F::Regions);
    show(numFromYear, f == F::PlacedMonths);
    show(numToYear, f == F::PlacedMonths);
    show(dateBefore, f == F::OlderThan);
    show(numAttribute, f == F::Attributes);
    show(numKm, f == F::Distance);
    // Families with a fixed total get it as the maximum (the 81, 366 and 26 that ruleText counts
    // against); setMaximum also lowers a larger value to it.
    const int most = f == F::DTGrid ? 81 : f == F::Calendar ? 366 : f == F::Alphabet ? 26 : 1000000;
    numCount->setMaximum(most);
}

Challenges::Rule frmChallenges::chosenRule() const
{
    using F = Challenges::Family;
    Challenges::Rule r;
    r.family = F(popFamily->currentIndex());
    r.count = numCount->value();
    // Only the field that the family uses is copied; every other member keeps the Rule default.
    switch (r.family) {
    case F::Type: r.text = txtType->text().trimmed(); break;
    case F::Regions:
        r.text = popRegion->currentData().toString();
        // Blank names are dropped: "A, , B" gives the names A and B, and the count then becomes 2,
        // whatever the Number field says.
        for (const QString &n : txtNames->text().split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!n.trimmed().isEmpty())
                r.names << n.trimmed();
        if (!r.names.isEmpty())
            r.count = int(r.names.size());
        break;
    case F::PlacedMonths:
        // Years are set only past the "N months" value 0. From 1999 and to 2003 give 2000 to 2003;
        // from 2005 and to 2003 give 2005 to 2005. The count is then 0.
        if (numFromYear->value() > 0) {
            r.fromYear = std::max(2000, numFromYear->value());
            r.toYear = std::max(r.fromYear, numToYear->value());
            r.count = 0;
        }
        break;
    case F::OlderThan: r.before = dateBefore->date(); break;
    case F::Attributes: r.attribute = numAttribute->value(); break;
    case F::Distance: r.km = numKm->value(); break;
    default: break;
    }
    return r;
}

void frmChallenges::btnKeepRule_Action() { setRule(chosenRule()); }

void frmChallenges::btnRemoveRule_Action() { setRule(std::nullopt); }

void frmChallenges::setRule(const std::optional<Challenges::Rule> &rule)
{
    Library *library = shownLibrary();
    const QString code = selectedCode();
    if (!library || code.isEmpty())
        return;
    // Messages are told whether or not the rule was set.
    const Outcome outcome = ChallengeCommands::setRule(*library, code, rule);
    for (const QString &m : outcome.messages)
        Notice::tell(m);
    if (outcome.done) {
        // The stored check result for this code no longer fits its rule, so it is dropped before
        // the refresh.
        m_results.erase(code);
        refresh();
    }
}

void frmChallenges::btnCheckAll_Action()
{
    Library *library = shownLibrary();
    if (!library)
        return;
    QString problem;
    const std::optional<ChallengeCommands::Checks> checks =
        ChallengeCommands::checkAll(*library, QString(), library->now(), &problem);
    if (!checks)
        return;   // told by the core as it read
    // The results replace the earlier ones entirely instead of merging with them.
    m_results.clear();
    for (const ChallengeStore::Checked &c : checks->checked)
        m_results[c.code] = c.result;
    refresh();
    // Nothing was checked when no rule is kept; in a read-only library, results are shown but the
    // user is told they were not kept.
    if (checks->checked.empty())
        Dialogs::msgBox(ChallengeCommands::noRuleKept(), this);
    else if (library->isReadOnly())
        Dialogs::msgBox(ChallengeCommands::notKept(), this);
}

void frmChallenges::showResult()
{
    lstEvidence->clear();
    const QString code = selectedCode();
    const ChallengeCommands::Challenge *row = nullptr;
    // The last row with the selected code is the one used.
    for (const ChallengeCommands::Challenge &r : m_rows)
        if (r.code == code)
            row = &r;
    // A gap list needs a kept rule to measure against.
    btnGapList->setEnabled(row && row->kept);
    if (!row || !row->kept) {
        lblResult->setText(row ? tr("No rule is kept for this cache.") : QString());
        return;
    }
    QString text = verdictText(row->verdict);
    if (!row->missing.isEmpty())
        text += QStringLiteral(" - ") + missingText(row->missing);
    const auto it = m_results.find(code);
    if (it != m_results.end()) {
        // A result from Check All adds "have of need" and one evidence line per find.
        text += QLatin1Char('\n') + tr("%1 of %2").arg(it->second.have).arg(it->second.need);
        for (const FindStats::Find &f : it->second.evidence)
            lstEvidence->addItem(QStringLiteral("#%1  %2  %3  %4")
                                     .arg(f.number)
                                     .arg(f.date.toString(Qt::ISODate), f.code, f.name));
    }
    lblResult->setText(text);
}

void frmChallenges::btnGapList_Action()
{
    Library *library = shownLibrary();
    const QString code = selectedCode();
    if (!library || code.isEmpty())
        return;
    const auto closing = ChallengeCommands::closingCaches(*library, code);
    // A failed query returns without a word here; an empty result is told to the user below.
    if (!closing)
        return;
    if (closing->empty()) {
        Notice::tell(tr("No cache of the library that is not found yet would close the gap of %1.").arg(code));
        return;
    }
    // The list is named after the challenge's code; m_lastGapList is set only once the list has
    // been made.
    const QString name = QStringLiteral("Challenge ") + code;
    if (GapList::makeAndShow(*library, name, *closing))
        m_lastGapList = name;
}

void frmChallenges::btnClose_Action() { close(); }

QString frmChallenges::ruleText(const Challenges::Rule &r) const
{
    using F = Challenges::Family;
    // kFamilyNames is indexed by the family's enum value, in the same order as the chooser.
    const QString family = tr(kFamilyNames[int(r.family)]);
    QString what;
    switch (r.family) {
    case F::DTGrid: what = r.count >= 81 ? tr("all 81 cells") : tr("%1 of 81 cells").arg(r.count); break;
    case F::Calendar: what = r.count >= 366 ? tr("all 366 days") : tr("%1 of 366 days").arg(r.count); break;
    case F::PlacedMonths:
        // fromYear above 0 marks a rule over a span of years; otherwise the rule counts months.
        what = r.fromYear > 0 ? tr("every month placed %1 to %2").arg(r.fromYear).arg(r.toYear) : tr("%1 months").arg(r.count);
        break;
    case F::Type: what = tr("%1 of %2").arg(r.count).arg(r.text); break;
    case F::Regions:
        what = !r.names.isEmpty() ? r.names.join(QStringLiteral(", "))
                                  : (r.text == QLatin1String("states") ? tr("%1 states") : tr("%1 countries")).arg(r.count);
        break;
    case F::Streak: what = tr("%1 consecutive days").arg(r.count); break;
    case F::OneDay: what = tr("%1 finds").arg(r.count); break;
    case F::Owners: what = QString::number(r.count); break;
    case F::OlderThan: what = tr("%1 placed before %2").arg(r.count).arg(r.before.toString(Qt::ISODate)); break;
    case F::Attributes:
        // Attribute 0 means a count of distinct attributes, matching the "distinct" value shown in
        // the form.
        what = r.attribute > 0 ? tr("%1 with attribute %2").arg(r.count).arg(r.attribute) : tr("%1 distinct").arg(r.count);
        break;
    case F::Alphabet: what = r.count >= 26 ? tr("A to Z") : tr("%1 of 26 letters").arg(r.count); break;
    case F::Distance: what = tr("%1 at least %2 km away").arg(r.count).arg(r.km); break;
    }
    return family + QStringLiteral(": ") + what;
}

QString frmChallenges::verdictText(Challenges::Verdict v) const
{
    switch (v) {
    case Challenges::Verdict::Qualifies: return tr("qualifies");
    case Challenges::Verdict::Close: return tr("close");
    case Challenges::Verdict::Not: return tr("not");
    case Challenges::Verdict::Unchecked: break;
    }
    // Unchecked, and any value that the switch does not list, read "unchecked".
    return tr("unchecked");
}

// What the library keeps of a check ("3 more: D1.5/T2, ...") in the window's words.
QString frmChallenges::missingText(const QString &stored) const
{
    // "3 more: D1.5/T2" matches with captured(1) "3" and captured(3) "D1.5/T2", which become the
    // translated "3 more" followed by ": D1.5/T2"; a bare "3 more" leaves captured(3) empty and
    // gets no colon.
    static const QRegularExpression more(QStringLiteral("^(\\d+) more(: (.*))?$"));
    const QRegularExpressionMatch m = more.match(stored);
    if (m.hasMatch())
        return tr("%1 more").arg(m.captured(1)) + (m.captured(3).isEmpty() ? QString() : QStringLiteral(": ") + m.captured(3));
    // Only this one fixed message is translated; any other stored text is shown as it is.
    if (stored == QLatin1String("No home is set."))
        return tr("No home is set.");
    return stored;
}
