#include "gui/tools/frmWaypoint.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>

#include "core/database/CacheQueries.h"
#include "core/edits/UserWaypoints.h"
#include "core/tools/CoordinateText.h"
#include "core/tools/Projection.h"
#include "gui/platform/ModalShow.h"
#include "gui/maps/MapView.h"
#include "gui/shown/ShownWindow.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/WindowAccessor.h"
#include "gui/tools/CoordinateFields.h"
#include "gui/tools/frmEditCoord.h"
#include "settings/Preferences.h"
#include "workspace/Commands.h"
#include "gui/shown/ShownForms.h"

namespace {

template <typename W>
W *make(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(left, top, width, height);
    return w;
}

QLabel *label(QWidget *parent, const QString &caption, int left, int top, int width)
{
    auto *l = new QLabel(caption, parent);
    l->setGeometry(left, top, width, 20);
    return l;
}

// A number as users type it: a decimal point or comma; false when it is none.
bool typedNumber(const QString &text, double &value)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = t.toDouble(&ok);
    return ok && std::isfinite(value);
}

std::optional<CacheQueries::ChildWaypoint> waypointIn(const QString &cache, qint64 row)
{
    const auto all = CacheQueries::childWaypoints(cache);
    if (all)
        for (const CacheQueries::ChildWaypoint &w : *all)
            if (w.rowid == row)
                return w;
    return std::nullopt;
}

} // namespace

frmWaypoint::frmWaypoint(const QString &cache, qint64 row, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_cache(cache), m_row(row)
{
    setObjectName(QStringLiteral("frmWaypoint"));
    setWindowTitle(row ? tr("Edit Waypoint") : tr("Add Waypoint"));
    setModal(true);
    setFixedSize(420, 334);
    createControls();
    load();
}

void frmWaypoint::createControls()
{
    lblCache = make<QLabel>(this, "lblCache", 20, 12, 380, 20);
    lblCache->setTextFormat(Qt::PlainText);
    label(this, tr("Type:"), 20, 44, 95);
    cboType = make<QComboBox>(this, "cboType", 120, 42, 180, 22);
    for (const UserWaypoints::Kind &k : UserWaypoints::kinds())
        cboType->addItem(k.caption);
    label(this, tr("Name:"), 20, 74, 95);
    txtName = make<QLineEdit>(this, "txtName", 120, 72, 280, 22);
    label(this, tr("Coordinates:"), 20, 104, 95);
    txtLatitude = make<QLineEdit>(this, "txtLatitude", 120, 102, 137, 22);
    txtLongitude = make<QLineEdit>(this, "txtLongitude", 263, 102, 137, 22);
    for (QLineEdit *e : {txtLatitude, txtLongitude})
        e->setToolTip(tr("Typed as you write it (N 47° 23.500, 47.39166); a whole position pasted into "
                         "either field fills both."));
    CoordinateFields::spreadWhenEdited(txtLatitude, txtLongitude, CoordinateFields::inUserFormat);

    label(this, tr("Project from:"), 20, 140, 95);
    cboFrom = make<QComboBox>(this, "cboFrom", 120, 138, 280, 22);
    label(this, tr("Bearing:"), 20, 170, 95);
    txtBearing = make<QLineEdit>(this, "txtBearing", 120, 168, 60, 22);
    txtBearing->setToolTip(tr("Degrees clockwise from north (0 to 360)"));
    label(this, QStringLiteral("\u00B0"), 183, 170, 12);
    label(this, tr("Distance:"), 200, 170, 60);
    txtDistance = make<QLineEdit>(this, "txtDistance", 262, 168, 70, 22);
    cboUnit = make<QComboBox>(this, "cboUnit", 338, 168, 62, 22);
    cboUnit->addItems(Projection::unitNames());
    // Metres where the preferences measure in kilometres, feet where in miles.
    cboUnit->setCurrentIndex(Preferences::settings().prefDisplayUnits > 1.1 ? 0 : 3);
    btnProject = make<QPushButton>(this, "btnProject", 300, 198, 100, 22);
    btnProject->setText(tr("Project"));
    btnProject->setAutoDefault(false);
    btnProject->setToolTip(tr("Puts the point at that bearing and distance into the coordinates"));

    label(this, tr("Comment:"), 20, 230, 95);
    txtComment = make<QPlainTextEdit>(this, "txtComment", 120, 228, 280, 60);
    btnCancel = make<QPushButton>(this, "btnCancel", 220, 298, 80, 22);
    btnCancel->setText(tr("Cancel"));
    btnCancel->setAutoDefault(false);
    btnOK = make<QPushButton>(this, "btnOK", 320, 298, 80, 22);
    btnOK->setText(tr("OK"));
    btnOK->setDefault(true);

    setTabOrder(cboType, txtName);
    setTabOrder(txtName, txtLatitude);
    setTabOrder(txtLatitude, txtLongitude);
    setTabOrder(txtLongitude, cboFrom);
    setTabOrder(cboFrom, txtBearing);
    setTabOrder(txtBearing, txtDistance);
    setTabOrder(txtDistance, cboUnit);
    setTabOrder(cboUnit, btnProject);
    setTabOrder(btnProject, txtComment);
    setTabOrder(txtComment, btnCancel);
    setTabOrder(btnCancel, btnOK);

    connect(btnProject, &QPushButton::clicked, this, &frmWaypoint::btnProject_Action);
    connect(btnOK, &QPushButton::clicked, this, &frmWaypoint::btnOK_Action);
    connect(btnCancel, &QPushButton::clicked, this, &frmWaypoint::btnCancel_Action);
}

void frmWaypoint::load()
{
    const std::optional<Cache> cache = CacheQueries::details(m_cache);
    lblCache->setText(tr("Waypoint of %1").arg(m_cache) + (cache && !cache->name.isEmpty() ? QStringLiteral(" ") + cache->name : QString()));
    // The start of a projection: the cache, its other waypoints, the coordinates typed above.
    const auto place = [](const QString &lat, const QString &lon) {
        return QVariant(QStringList{lat, lon});
    };
    if (const std::optional<CacheQueries::Position> p = CacheQueries::lookupPosition(m_cache))
        cboFrom->addItem(m_cache + tr(" (the cache)"), place(p->latitude, p->longitude));
    std::optional<CacheQueries::ChildWaypoint> shown;
    if (const auto all = CacheQueries::childWaypoints(m_cache)) {
        for (const CacheQueries::ChildWaypoint &w : *all) {
            if (w.rowid == m_row) {
                shown = w;
                continue;
            }
            if (!w.latitude.isEmpty() && !w.longitude.isEmpty())
                cboFrom->addItem(w.code + QStringLiteral(" ") + w.name, place(w.latitude, w.longitude));
        }
    }
    cboFrom->addItem(tr("The coordinates above"));

    const auto showPlace = [this](const QString &lat, const QString &lon) {
        bool okLat = false, okLon = false;
        const double la = lat.toDouble(&okLat), lo = lon.toDouble(&okLon);
        if (okLat && okLon)
            CoordinateFields::showPosition(txtLatitude, txtLongitude, la, lo, CoordinateFields::inUserFormat);
    };
    if (shown) {
        int kind = UserWaypoints::kindOf(shown->type);
        if (kind < 0)
            kind = UserWaypoints::kindOf(shown->symbol);
        if (kind < 0) {
            // A kind of the site's that the form does not offer stays as it is.
            cboType->addItem(shown->type.section(QLatin1Char('|'), -1), QStringList{shown->type, shown->symbol});
            kind = cboType->count() - 1;
        }
        cboType->setCurrentIndex(kind);
        txtName->setText(shown->name);
        showPlace(shown->latitude, shown->longitude);
        txtComment->setPlainText(shown->comment);
    } else if (cboFrom->count() > 1) {
        // A new waypoint starts where its cache is.
        const QStringList cachePlace = cboFrom->itemData(0).toStringList();
        showPlace(cachePlace.value(0), cachePlace.value(1));
    }
    for (QLineEdit *e : {txtLatitude, txtLongitude, txtName})
        e->setCursorPosition(0);
}

QString frmWaypoint::projectionInputs() const
{
    if (txtBearing->text().trimmed().isEmpty() && txtDistance->text().trimmed().isEmpty())
        return QString();
    return QStringList{QString::number(cboFrom->currentIndex()), txtBearing->text().trimmed(),
                       txtDistance->text().trimmed(), cboUnit->currentText()}
        .join(QLatin1Char('\n'));
}

bool frmWaypoint::project()
{
    double bearing = 0, distance = 0;
    if (!typedNumber(txtBearing->text(), bearing)) {
        Dialogs::msgBox(tr("The bearing is not a number: type the degrees clockwise from north, for "
                           "example 45 or 312.5."),
                        this);
        return false;
    }
    if (!typedNumber(txtDistance->text(), distance) || distance < 0) {
        Dialogs::msgBox(tr("The distance is not a number of at least 0: type it in the unit beside it, "
                           "for example 150."),
                        this);
        return false;
    }
    Projection::Unit unit = Projection::Unit::Metres;
    Projection::unitOf(cboUnit->currentText(), unit);
    GeoShapes::Point from;
    const QStringList place = cboFrom->currentData().toStringList();
    if (place.size() == 2) {
        from = {place.at(0).toDouble(), place.at(1).toDouble()};
    } else {
        const CoordinateText::Reading typed =
            CoordinateFields::read(txtLatitude, txtLongitude, Preferences::settings().prefCoordFormat);
        if (!typed.ok) {
            Dialogs::msgBox(typed.message, this);
            return false;
        }
        from = {typed.latitude, typed.longitude};
    }
    const GeoShapes::Point to = Projection::project(from, bearing, distance, unit);
    CoordinateFields::showPosition(txtLatitude, txtLongitude, to.lat, to.lon, CoordinateFields::inUserFormat);
    m_projected = projectionInputs();
    return true;
}

void frmWaypoint::btnProject_Action() { project(); }

void frmWaypoint::btnOK_Action()
{
    // A projection typed but not yet made is made now.
    const QString inputs = projectionInputs();
    if (!inputs.isEmpty() && inputs != m_projected && !project())
        return;
    CoordinateFields::spreadPosition(txtLatitude, txtLongitude, CoordinateFields::inUserFormat);
    const CoordinateText::Reading typed =
        CoordinateFields::read(txtLatitude, txtLongitude, Preferences::settings().prefCoordFormat);
    if (!typed.ok) {
        Dialogs::msgBox(typed.message, this);
        return;
    }
    Edits::Waypoint w =
        UserWaypoints::waypoint(cboType->currentIndex(), txtName->text().trimmed(), typed.latitude, typed.longitude,
                                txtComment->toPlainText());
    const QStringList kept = cboType->currentData().toStringList();
    if (kept.size() == 2) {
        w.type = kept.at(0);
        w.symbol = kept.at(1);
        if (w.name.isEmpty())
            w.name = cboType->currentText();
    }
    Library *library = shownLibrary();
    if (!library)
        return;
    const bool saved = m_row ? Commands::editWaypoint(*library, m_cache, m_row, w).done
                             : Commands::addWaypoint(*library, m_cache, w, &m_savedCode).done;
    if (!saved)
        return;   // told; the form keeps what was typed
    if (m_row)
        if (const auto now = waypointIn(m_cache, m_row))
            m_savedCode = now->code;
    accept();
}

void frmWaypoint::btnCancel_Action() { reject(); }

bool frmWaypoint::addWaypoint(const QString &cache, QWidget *parent)
{
    if (cache.isEmpty())
        return false;
    frmWaypoint form(cache, 0, parent);
    if (ModalShow::exec(&form) != QDialog::Accepted)
        return false;
    showChanged(cache);
    return true;
}

bool frmWaypoint::editWaypoint(const QString &cache, qint64 row, QWidget *parent)
{
    if (cache.isEmpty() || !row)
        return false;
    frmWaypoint form(cache, row, parent);
    if (ModalShow::exec(&form) != QDialog::Accepted)
        return false;
    showChanged(cache);
    return true;
}

bool frmWaypoint::deleteWaypoint(const QString &cache, qint64 row)
{
    Library *library = shownLibrary();
    if (cache.isEmpty() || !row || !library || !Commands::removeWaypoint(*library, cache, row).done)
        return false;
    showChanged(cache);
    return true;
}

void frmWaypoint::showChanged(const QString &cache)
{
    if (ShownWindow *window = shownWindow())
        window->waypointsChanged(cache);
    if (MapView *map = WindowAccessor::existing<MapView>())
        map->companionsChanged();
    if (frmEditCoord *editor = WindowAccessor::existing<frmEditCoord>())
        editor->FillWaypoints();
}
