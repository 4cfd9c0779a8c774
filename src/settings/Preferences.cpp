#include "settings/Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <climits>
#include <cmath>

#include "core/platform/DebugInfo.h"
#include "core/platform/CheckedFile.h"
#include "settings/SettingsEvents.h"
#include "core/platform/Notice.h"
#include "core/platform/NumberText.h"
#include "core/platform/SpecialFolders.h"
#include "core/tools/CoordinateText.h"

namespace Preferences {

bool prefUSB = false;
bool prefSerial = false;
QString prefUseSerial = QStringLiteral("none");
QString prefGPSrType = QStringLiteral("garmin");
bool prefLimit200 = false;
bool prefStripGC = false;
int prefGPXExportName = 0;
bool prefiPodNotes = false;
bool prefDriveGGZ = false;

double prefHomeLat = kStartHomeLat;
double prefHomeLong = kStartHomeLong;
QString prefOwner = QStringLiteral("Not Set");

QString WinLoc;
QString prefWinLoc = QStringLiteral("0,0,792,459,351");
QString prefWindowGeometry;
QString prefLastOpenFolder;
QString prefColWidths = QString::fromLatin1(kDefaultColWidths);
QString shownColWidths;
QString prefAllColWidths;
QString prefColOrder;
QString prefColNames = QStringLiteral("Name");
bool prefSepDesc = true;
int prefLastSort = 0;
int prefSortDir = 0;
double prefDisplayUnits = 1.0;
QString prefDistFromDropdown = QStringLiteral("Home Coordinates,Home Coordinates, Clear, ----");
int prefCoordFormat = 2;
bool prefShowMap = false;
QString AppString = QStringLiteral("Trovella 0.0.0");

bool prefAllowUpdateCheck = true;
bool prefAllowBetaUpdateCheck = false;
QString prefBuildReminder = QStringLiteral("0");
bool prefAgreeMapTerms = false;
QString prefOfflineMapFile;
bool prefShowHint = false;
bool prefVCardSync = true;

QString prefDefaultDatabase = QStringLiteral("trovellaLibrary");
bool prefAskDbAtStart = false;
QString prefCurrentDatabase;

QDomDocument xPreferences;
QDomElement xPrefRoot;

bool debugMenuWanted = false;

void resetToStartValues()
{
    prefUSB = false;
    prefSerial = false;
    prefUseSerial = QStringLiteral("none");
    prefGPSrType = QStringLiteral("garmin");
    prefLimit200 = false;
    prefStripGC = false;
    prefGPXExportName = 0;
    prefiPodNotes = false;
    prefDriveGGZ = false;

    prefHomeLat = kStartHomeLat;
    prefHomeLong = kStartHomeLong;
    prefOwner = QStringLiteral("Not Set");

    WinLoc.clear();
    prefWinLoc = QStringLiteral("0,0,792,459,351");
    prefWindowGeometry.clear();
    prefLastOpenFolder.clear();
    prefColWidths = QString::fromLatin1(kDefaultColWidths);
    prefColNames = QStringLiteral("Name");
    prefAllColWidths.clear();
    prefColOrder.clear();
    prefSepDesc = true;
    prefLastSort = 0;
    prefSortDir = 0;
    prefDisplayUnits = 1.0;
    prefDistFromDropdown = QStringLiteral("Home Coordinates,Home Coordinates, Clear, ----");
    prefCoordFormat = 2;
    prefShowMap = false;
    AppString = QStringLiteral("Trovella 0.0.0");

    prefAllowUpdateCheck = true;
    prefAllowBetaUpdateCheck = false;
    prefBuildReminder = QStringLiteral("0");
    prefAgreeMapTerms = false;
    prefOfflineMapFile.clear();
    prefShowHint = false;
    prefVCardSync = true;

    prefDefaultDatabase = QStringLiteral("trovellaLibrary");
    prefAskDbAtStart = false;
    prefCurrentDatabase.clear();

    xPreferences = QDomDocument();
    xPrefRoot = QDomElement();
    debugMenuWanted = false;
}


// ---------------------------------------------------------------- the file

namespace {

QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// The shortest text that reads back as the same double, always with ".".
QString doubleText(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("0");
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// XML 1.0 cannot hold most control characters, not even as references; a value
// holding one would make the whole file unreadable at the next start.
QString xmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || c.isSurrogate() || u == 0xFFFE
            || u == 0xFFFF)
            continue;
        out += c;
    }
    return out;
}

bool truthy(const QString &v) { return v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0; }

int wholeNumber(const QString &v)
{
    const double d = std::trunc(NumberText::val(v));
    if (d < double(INT_MIN))
        return INT_MIN;
    if (d > double(INT_MAX))
        return INT_MAX;
    return int(d);
}

// A new document with its root "Prefs", kept in xPreferences and xPrefRoot.
void newDocument()
{
    xPreferences = QDomDocument();
    xPreferences.appendChild(
        xPreferences.createProcessingInstruction(QStringLiteral("xml"),
                                                 QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    xPrefRoot = xPreferences.createElement(QStringLiteral("Prefs"));
    xPreferences.appendChild(xPrefRoot);
}

void addEntry(const QString &key, const QString &value)
{
    QDomElement e = xPreferences.createElement(key);
    e.appendChild(xPreferences.createTextNode(xmlSafe(value)));
    xPrefRoot.appendChild(e);
}

// Writes xPreferences over the preferences file through the checked write, so
// the old file stays whole when anything fails. The error text on failure.
QString writeDocument()
{
    const QString path = preferencesFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString reason;
    if (!CheckedFile::save(path, xPreferences.toByteArray(2), &reason))
        return reason;
    return QString();
}

// The text saved under "ColWidths": the widths the cache list shows, the
// settings' own when none are shown.
QString columnWidthsToSave() { return shownColWidths.isEmpty() ? prefColWidths : shownColWidths; }

const char *const kDefaultColumnNames[] = {
    "Name", "Latitude", "Longitude", "Elevation", "Description", "Short", "Long",
    "URL", "Hint", "Difficulty", "Terrain", "PlacedBy", "State", "Country",
    "Size", "Type", "Status", "Distance", "Symbol",
};

} // namespace

QString preferencesFile()
{
    return SpecialFolders::preferences() + QStringLiteral("/trovella preferences.plist");
}

bool SavePreferences()
{
    DebugInfo::ad(QStringLiteral("SavePreferences"));
    shownColWidths.clear();
    emit SettingsEvents::instance()->preferencesAboutToSave();
    newDocument();
    addEntry(QStringLiteral("UseUSB"), boolText(prefUSB));
    addEntry(QStringLiteral("UseSerial"), prefUseSerial);
    addEntry(QStringLiteral("GPSrType"), prefGPSrType);
    addEntry(QStringLiteral("ShowHint"), boolText(prefShowHint));
    addEntry(QStringLiteral("SepDesc"), boolText(prefSepDesc));
    addEntry(QStringLiteral("Vcard"), boolText(prefVCardSync));
    addEntry(QStringLiteral("WinLoc"), prefWinLoc);
    addEntry(QStringLiteral("ColWidths"), columnWidthsToSave());
    if (!prefAllColWidths.isEmpty())
        addEntry(QStringLiteral("AllColWidths"), prefAllColWidths);
    if (!prefColOrder.isEmpty())
        addEntry(QStringLiteral("ColumnOrder"), prefColOrder);
    addEntry(QStringLiteral("DistanceFroms"), prefDistFromDropdown);
    addEntry(QStringLiteral("DisplayUnits"), doubleText(prefDisplayUnits));
    addEntry(QStringLiteral("LastSort"), QString::number(prefLastSort));
    addEntry(QStringLiteral("SortDir"), QString::number(prefSortDir));
    addEntry(QStringLiteral("HomeCoord"), doubleText(prefHomeLat) + QLatin1Char('/') + doubleText(prefHomeLong));
    addEntry(QStringLiteral("Limit200"), boolText(prefLimit200));
    addEntry(QStringLiteral("StripGC"), boolText(prefStripGC));
    addEntry(QStringLiteral("GPXExportName"), QString::number(prefGPXExportName));
    addEntry(QStringLiteral("iPodNotes"), boolText(prefiPodNotes));
    // Written once chosen, so a file from before the GGZ send stays as it was.
    if (prefDriveGGZ)
        addEntry(QStringLiteral("DriveGGZ"), boolText(prefDriveGGZ));
    addEntry(QStringLiteral("Owner"), prefOwner);
    addEntry(QStringLiteral("BuildReminder"), prefBuildReminder);
    addEntry(QStringLiteral("AllowBetaUpdateCheck"), boolText(prefAllowBetaUpdateCheck));
    addEntry(QStringLiteral("AllowUpdateCheck"), boolText(prefAllowUpdateCheck));
    addEntry(QStringLiteral("AgreeToMapTerms"), boolText(prefAgreeMapTerms));
    if (!prefOfflineMapFile.isEmpty())
        addEntry(QStringLiteral("OfflineMapFile"), prefOfflineMapFile);
    addEntry(QStringLiteral("DefaultDatabase"), prefDefaultDatabase);
    addEntry(QStringLiteral("AskDbAtStart"), boolText(prefAskDbAtStart));
    if (!prefWindowGeometry.isEmpty())
        addEntry(QStringLiteral("WindowGeometry"), prefWindowGeometry);
    if (!prefLastOpenFolder.isEmpty())
        addEntry(QStringLiteral("LastOpenFolder"), prefLastOpenFolder);

    const QString error = writeDocument();
    if (!error.isEmpty()) {
        Notice::tell(QStringLiteral("Your preferences could not be saved.\n") + preferencesFile()
                        + QStringLiteral("\n") + error);
        return false;
    }
    return true;
}

bool createPreferences()
{
    DebugInfo::ad(QStringLiteral("createPreferences"));
    emit SettingsEvents::instance()->preferencesAboutToSave();
    newDocument();
    QStringList widths;
    for (int i = 0; i < 19; ++i)
        widths << QStringLiteral("100");
    addEntry(QStringLiteral("UseUSB"), QStringLiteral("False"));
    addEntry(QStringLiteral("UseSerial"), QStringLiteral("none"));
    addEntry(QStringLiteral("GPSrType"), QStringLiteral("Garmin"));
    addEntry(QStringLiteral("ShowHint"), QStringLiteral("TRUE"));
    addEntry(QStringLiteral("SepDesc"), QStringLiteral("True"));
    addEntry(QStringLiteral("WinLoc"), QStringLiteral("100,100,700,400,263"));
    addEntry(QStringLiteral("ColWidths"), widths.join(QLatin1Char(',')));
    addEntry(QStringLiteral("DistanceFroms"), QStringLiteral("Home Coordinates"));
    addEntry(QStringLiteral("DisplayUnits"), QStringLiteral("1"));
    addEntry(QStringLiteral("LastSort"), QStringLiteral("0"));
    addEntry(QStringLiteral("SortDir"), QStringLiteral("0"));
    addEntry(QStringLiteral("HomeCoord"),
             doubleText(kFirstRunHomeLat) + QLatin1Char('/') + doubleText(kFirstRunHomeLong));
    addEntry(QStringLiteral("Limit200"), QStringLiteral("True"));
    addEntry(QStringLiteral("StripGC"), QStringLiteral("True"));
    addEntry(QStringLiteral("GPXExportName"), QStringLiteral("All"));
    addEntry(QStringLiteral("CoordFormat"), QStringLiteral("2"));
    addEntry(QStringLiteral("iPodNotes"), QStringLiteral("False"));
    return writeDocument().isEmpty();
}

bool LoadPreferences()
{
    DebugInfo::ad(QStringLiteral("LoadPreferences"));
    debugMenuWanted = false;
    const QString path = preferencesFile();
    if (!QFileInfo::exists(path)) {
        emit SettingsEvents::instance()->firstRun();
        createPreferences();
    }
    xPreferences = QDomDocument();
    if (!QFileInfo::exists(path))
        Notice::tell(QStringLiteral("Error Creating New Preference File."));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !xPreferences.setContent(&file)) {
        file.close();
        // Resetting deletes every preference: it is the question's other
        // button, and Return (the default button, No) keeps the file.
        Notice::Message question;
        question.message =
            QStringLiteral("An error occured while loading your preferences\nwould you like to reset your preferences?");
        question.title = QStringLiteral("Failed to load Preferences.");
        question.actionCaption = QStringLiteral("No");
        question.alternateCaption = QStringLiteral("Yes");
        question.alternateVisible = true;
        question.escapeAnswer = Notice::Answer::Action;
        if (Notice::ask(question) == Notice::Answer::Alternate)
            QFile::remove(path);
        return false;
    }
    file.close();

    // The root is the document's first node; the XML declaration does not count.
    QDomNode root = xPreferences.firstChild();
    while (root.isProcessingInstruction() && root.toProcessingInstruction().target() == QLatin1String("xml"))
        root = root.nextSibling();

    bool columnNamesMissing = true;
    const QDomNodeList entries = root.childNodes();
    for (int i = 0; i < entries.count(); ++i) {
        const QDomNode entry = entries.at(i);
        if (!entry.hasChildNodes())
            continue;
        const QString key = entry.nodeName();
        const QString v = entry.firstChild().nodeValue();
        auto is = [&key](const char *name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
        if (is("Debug")) {
            if (v.compare(QLatin1String(kDebugCode), Qt::CaseInsensitive) == 0)
                debugMenuWanted = true;
        } else if (is("UseUSB")) {
            prefUSB = truthy(v);
        } else if (is("UseSerial")) {
            prefUseSerial = v;
            prefSerial = prefUseSerial.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0;
        } else if (is("GPSrType")) {
            prefGPSrType = v;
        } else if (is("WinLoc")) {
            WinLoc = v;
        } else if (is("WindowGeometry")) {
            prefWindowGeometry = v;
        } else if (is("LastOpenFolder")) {
            prefLastOpenFolder = v;
        } else if (is("ShowHint")) {
            prefShowHint = truthy(v);
        } else if (is("vCard")) {
            prefVCardSync = truthy(v);
        } else if (is("SepDesc")) {
            prefSepDesc = truthy(v);
        } else if (is("Limit200")) {
            prefLimit200 = truthy(v);
        } else if (is("StripGC")) {
            prefStripGC = truthy(v);
        } else if (is("iPodNotes")) {
            prefiPodNotes = truthy(v);
        } else if (is("DriveGGZ")) {
            prefDriveGGZ = truthy(v);
        } else if (is("GPXExportName")) {
            prefGPXExportName = wholeNumber(v);
        } else if (is("LastSort")) {
            prefLastSort = wholeNumber(v);
        } else if (is("SortDir")) {
            prefSortDir = wholeNumber(v);
        } else if (is("ColumnNames")) {
            columnNamesMissing = false;
            prefColNames = v.split(QLatin1Char(',')).join(QLatin1Char('\t'));
        } else if (is("HomeCoord")) {
            const QStringList parts = v.split(QLatin1Char('/'));
            prefHomeLat = NumberText::val(parts.value(0));
            prefHomeLong = NumberText::val(parts.value(1));
        } else if (is("ColWidths")) {
            prefColWidths = v;
        } else if (is("AllColWidths")) {
            prefAllColWidths = v;
        } else if (is("ColumnOrder")) {
            prefColOrder = v;
        } else if (is("DistanceFroms")) {
            prefDistFromDropdown = v;
        } else if (is("DisplayUnits")) {
            prefDisplayUnits = NumberText::val(v);
        } else if (is("Owner")) {
            prefOwner = v;
        } else if (is("BuildReminder")) {
            prefBuildReminder = v;
        } else if (is("AllowBetaUpdateCheck")) {
            prefAllowBetaUpdateCheck = truthy(v);
        } else if (is("AllowUpdateCheck")) {
            prefAllowUpdateCheck = truthy(v);
        } else if (is("ShowMap")) {
            prefShowMap = truthy(v);
        } else if (is("AgreeToMapTerms")) {
            prefAgreeMapTerms = truthy(v);
        } else if (is("OfflineMapFile")) {
            prefOfflineMapFile = v;
        } else if (is("DefaultDatabase")) {
            prefDefaultDatabase = v;
        } else if (is("AskDbAtStart")) {
            prefAskDbAtStart = truthy(v);
        }
        // "CoordFormat", "LibraryLoc", "PlaylistLoc", "BabelLoc", "FirstTime" and
        // unknown names change nothing.
    }

    if (columnNamesMissing)
        prefColNames = GenerateColumnSelect();
    if (prefColWidths.isEmpty())
        prefColWidths = QString::fromLatin1(kDefaultColWidths);
    prefColWidths = ValidateColWidths(prefColWidths, prefColNames);
    return true;
}

// ---------------------------------------------------------------- applying the sheet

bool ApplyPrefs(const SheetValues &v)
{
    DebugInfo::ad(QStringLiteral("ApplyPrefs"));
    prefUSB = v.usb;
    prefSerial = v.serial;
    prefUseSerial = v.serial ? v.serialPort : QStringLiteral("None");
    if (!v.gpsrType.isEmpty())
        prefGPSrType = v.gpsrType;
    prefVCardSync = false;

    // Home is read in any form a coordinate is typed in; a whole position in
    // either field gives both.
    const CoordinateText::Reading home = CoordinateText::readFields(v.homeLat, v.homeLon, prefCoordFormat);
    const bool homeAccepted = home.ok;
    if (homeAccepted) {
        prefHomeLat = home.latitude;
        prefHomeLong = home.longitude;
    } else {
        Notice::tell(home.message);
        Notice::tell(QStringLiteral("Invalid Home Coord Format"));
    }

    prefOwner = v.owner;
    prefAllowUpdateCheck = v.updateCheck;
    prefAllowBetaUpdateCheck = v.updateCheck && v.betaUpdateCheck;
    return homeAccepted;
}

LibrarySettings librarySettings(const QString &name)
{
    LibrarySettings s;
    s.name = name;
    s.owner = prefOwner;
    s.coordFormat = prefCoordFormat;
    s.displayUnits = prefDisplayUnits;
    s.home = GeoShapes::Point{prefHomeLat, prefHomeLong};
    return s;
}

// ---------------------------------------------------------------- column settings text

QString GenerateColumnSelect()
{
    QStringList names;
    for (const char *name : kDefaultColumnNames)
        names << QString::fromLatin1(name);
    return names.join(QLatin1Char('\t'));
}

QString ValidateColWidths(const QString &widths, const QString &names)
{
    const qsizetype n = names.split(QLatin1Char('\t')).size();
    QStringList fields = widths.split(QLatin1Char(','));
    if (fields.size() > n)
        fields = fields.mid(0, n);
    while (fields.size() < n)
        fields << QStringLiteral("100");
    for (QString &f : fields) {
        if (f.size() > 6) {
            f = QStringLiteral("100");
        } else if (f.contains(QLatin1Char('*'))) {
            const double v = NumberText::val(f);
            f = (v > 0 && v < 50) ? QStringLiteral("100") : NumberText::str(v);
        }
    }
    return fields.join(QLatin1Char(','));
}

// ---------------------------------------------------------------- system version

int systemVersionDigit(quint32 packedVersion)
{
    const QString hex = QString::number(packedVersion, 16);
    if (hex.size() < 3)
        return 0;
    return wholeNumber(hex.mid(2, 1));
}

int systemVersion()
{
    // There is no such query here; answer as a system that has the search field.
    return systemVersionDigit(0x1049);
}

} // namespace Preferences
