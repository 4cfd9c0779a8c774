#include "settings/Preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <climits>
#include <cmath>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/platform/DebugInfo.h"
#include "core/platform/CheckedFile.h"
#include "settings/SettingsEvents.h"
#include "core/platform/Notice.h"
#include "core/platform/NumberText.h"
#include "core/platform/SpecialFolders.h"
#include "core/tools/CoordinateText.h"
#include "core/exchange/LayerFile.h"

namespace Preferences {

// ---------------------------------------------------------------- the entries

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

// A new document with its root "Prefs", kept in the settings' xPreferences and xPrefRoot.
void newDocument(Settings &s)
{
    s.xPreferences = QDomDocument();
    s.xPreferences.appendChild(
        s.xPreferences.createProcessingInstruction(QStringLiteral("xml"),
                                                   QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    s.xPrefRoot = s.xPreferences.createElement(QStringLiteral("Prefs"));
    s.xPreferences.appendChild(s.xPrefRoot);
}

void addEntry(Settings &s, const QString &key, const QString &value)
{
    QDomElement e = s.xPreferences.createElement(key);
    e.appendChild(s.xPreferences.createTextNode(xmlSafe(value)));
    s.xPrefRoot.appendChild(e);
}

// ---- the entries

// The text forms of the file's values: "True"/"False" (read ignoring case,
// anything else is false), whole numbers (cut towards zero, held within int),
// the shortest decimal that reads back the same, and plain text.
QString textOf(bool v) { return boolText(v); }
QString textOf(int v) { return QString::number(v); }
QString textOf(double v) { return doubleText(v); }
QString textOf(const QString &v) { return v; }
void read(const QString &text, bool &v) { v = truthy(text); }
void read(const QString &text, int &v) { v = wholeNumber(text); }
void read(const QString &text, double &v) { v = NumberText::val(text); }
void read(const QString &text, QString &v) { v = text; }
bool isSet(bool v) { return v; }
bool isSet(const QString &v) { return !v.isEmpty(); }
bool isSet(int v) { return v != 0; }
bool isSet(double v) { return v != 0; }

// When an entry is written by a save.
enum class Written {
    Always,
    WhenSet,   // only when true or not empty, so a file from before the setting stays as it was
    Never,     // read from the file, never written
};

// One setting as the preferences file knows it.
struct Entry {
    // Its element's name, matched ignoring case on loading; null for a setting the file does not hold.
    const char *key = nullptr;
    std::function<void(Settings &)> reset;
    // Takes the element's text; empty when the element changes nothing.
    std::function<void(Settings &, const QString &)> load;
    // The element's text; empty when the entry is never written, nullopt when not this time.
    std::function<std::optional<QString>(const Settings &)> save;
};

template <typename T>
using Same = typename std::common_type<T>::type;

// A setting held in one member, in the text form of its type.
template <typename T>
Entry entry(const char *key, T Settings::*member, Same<T> start, Written written = Written::Always)
{
    Entry e;
    e.key = key;
    e.reset = [member, start](Settings &s) { s.*member = start; };
    if (!key)
        return e;
    e.load = [member](Settings &s, const QString &text) { read(text, s.*member); };
    if (written == Written::Always)
        e.save = [member](const Settings &s) -> std::optional<QString> { return textOf(s.*member); };
    else if (written == Written::WhenSet)
        e.save = [member](const Settings &s) -> std::optional<QString> {
            if (!isSet(s.*member))
                return std::nullopt;
            return textOf(s.*member);
        };
    return e;
}

Entry loadedAs(Entry e, std::function<void(Settings &, const QString &)> load)
{
    e.load = std::move(load);
    return e;
}

Entry savedAs(Entry e, std::function<QString(const Settings &)> save)
{
    e.save = [save = std::move(save)](const Settings &s) -> std::optional<QString> { return save(s); };
    return e;
}

// Every setting, those the file holds in the order a save writes them.
const std::vector<Entry> &entries()
{
    using S = Settings;
    static const std::vector<Entry> list = {
        entry("UseUSB", &S::prefUSB, false),
        // The port read also says whether a serial connection is used.
        loadedAs(entry("UseSerial", &S::prefUseSerial, QStringLiteral("none")),
                 [](S &s, const QString &v) {
                     s.prefUseSerial = v;
                     s.prefSerial = v.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0;
                 }),
        entry(nullptr, &S::prefSerial, false),
        entry("GPSrType", &S::prefGPSrType, QStringLiteral("garmin")),
        entry("ShowHint", &S::prefShowHint, false),
        entry("SepDesc", &S::prefSepDesc, true),
        entry("Vcard", &S::prefVCardSync, true),
        // The place read goes to WinLoc, which the main window is placed by;
        // the place written is prefWinLoc.
        loadedAs(entry("WinLoc", &S::prefWinLoc, QStringLiteral("0,0,792,459,351")),
                 [](S &s, const QString &v) { s.WinLoc = v; }),
        // The widths the cache list shows; the settings' own when none are shown.
        savedAs(entry("ColWidths", &S::prefColWidths, QString::fromLatin1(kDefaultColWidths)),
                [](const S &s) { return s.shownColWidths.isEmpty() ? s.prefColWidths : s.shownColWidths; }),
        entry("AllColWidths", &S::prefAllColWidths, QString(), Written::WhenSet),
        entry("ColumnOrder", &S::prefColOrder, QString(), Written::WhenSet),
        entry("UserColumnWidths", &S::prefUserColWidths, QString(), Written::WhenSet),
        entry("DistanceFroms", &S::prefDistFromDropdown,
              QStringLiteral("Home Coordinates,Home Coordinates, Clear, ----")),
        entry("DisplayUnits", &S::prefDisplayUnits, 1.0),
        entry("LastSort", &S::prefLastSort, 0),
        entry("SortDir", &S::prefSortDir, 0),
        // Both home coordinates in one entry, "latitude/longitude".
        savedAs(loadedAs(entry("HomeCoord", &S::prefHomeLat, kStartHomeLat),
                         [](S &s, const QString &v) {
                             const QStringList parts = v.split(QLatin1Char('/'));
                             s.prefHomeLat = NumberText::val(parts.value(0));
                             s.prefHomeLong = NumberText::val(parts.value(1));
                         }),
                [](const S &s) { return doubleText(s.prefHomeLat) + QLatin1Char('/') + doubleText(s.prefHomeLong); }),
        entry(nullptr, &S::prefHomeLong, kStartHomeLong),
        entry("Limit200", &S::prefLimit200, false),
        entry("StripGC", &S::prefStripGC, false),
        entry("GPXExportName", &S::prefGPXExportName, 0),
        entry("iPodNotes", &S::prefiPodNotes, false),
        entry("DriveGGZ", &S::prefDriveGGZ, false, Written::WhenSet),
        entry("DrivePhotos", &S::prefDrivePhotos, false, Written::WhenSet),
        entry("DrivePhotoBudget", &S::prefDrivePhotoBudget, 0, Written::WhenSet),
        entry("Owner", &S::prefOwner, QStringLiteral("Not Set")),
        entry("FinderId", &S::prefFinderId, QString(), Written::WhenSet),
        entry("Language", &S::prefLanguage, QString(), Written::WhenSet),
        entry("ExchangeFolder", &S::prefExchangeFolder, QString(), Written::WhenSet),
        entry("MachineName", &S::prefMachineName, QString(), Written::WhenSet),
        entry("BuildReminder", &S::prefBuildReminder, QStringLiteral("0")),
        entry("AllowBetaUpdateCheck", &S::prefAllowBetaUpdateCheck, false),
        entry("AllowUpdateCheck", &S::prefAllowUpdateCheck, true),
        entry("AgreeToMapTerms", &S::prefAgreeMapTerms, false),
        entry("OfflineMapFile", &S::prefOfflineMapFile, QString(), Written::WhenSet),
        entry(kImageFetchKey, &S::prefImageFetch, QString(), Written::WhenSet),
        entry("ImageStoreMegabytes", &S::prefImageStoreMegabytes, 0, Written::WhenSet),
        entry("DefaultDatabase", &S::prefDefaultDatabase, QStringLiteral("trovellaLibrary")),
        entry("AskDbAtStart", &S::prefAskDbAtStart, false),
        entry("WindowGeometry", &S::prefWindowGeometry, QString(), Written::WhenSet),
        entry("DetailsHeight", &S::prefDetailsHeight, 0, Written::WhenSet),
        entry("LastOpenFolder", &S::prefLastOpenFolder, QString(), Written::WhenSet),
        entry("LastDraftsFolder", &S::prefLastDraftsFolder, QString(), Written::WhenSet),

        // Read, never written.
        entry("ShowMap", &S::prefShowMap, false, Written::Never),
        // Tab-separated as the list takes them; "," in the file.
        loadedAs(entry("ColumnNames", &S::prefColNames, QStringLiteral("Name"), Written::Never),
                 [](S &s, const QString &v) { s.prefColNames = v.split(QLatin1Char(',')).join(QLatin1Char('\t')); }),
        // Only the debug code shows the Debug menu item; another value leaves it as it is.
        loadedAs(entry("Debug", &S::debugMenuWanted, false, Written::Never),
                 [](S &s, const QString &v) {
                     if (v.compare(QLatin1String(kDebugCode), Qt::CaseInsensitive) == 0)
                         s.debugMenuWanted = true;
                 }),

        // Not in the file ("CoordFormat" there changes nothing).
        entry(nullptr, &S::WinLoc, QString()),
        entry(nullptr, &S::prefCoordFormat, 2),
        entry(nullptr, &S::AppString, QStringLiteral("Trovella 0.0.0")),
        entry(nullptr, &S::prefCurrentDatabase, QString()),
        entry(nullptr, &S::shownColWidths, QString()),
    };
    return list;
}

// The entry the file's element `key` is read into; null when it changes nothing.
const Entry *loadedEntry(const QString &key)
{
    for (const Entry &e : entries()) {
        if (e.load && key.compare(QLatin1String(e.key), Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

Settings *g_inUse = nullptr;

// Writes the settings' document over the preferences file through the checked
// write, so the old file stays whole when anything fails. The error text on failure.
QString writeDocument(const Settings &s)
{
    const QString path = preferencesFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString reason;
    if (!CheckedFile::save(path, s.xPreferences.toByteArray(2), &reason))
        return reason;
    return QString();
}

const char *const kDefaultColumnNames[] = {
    "Name", "Latitude", "Longitude", "Elevation", "Description", "Short", "Long",
    "URL", "Hint", "Difficulty", "Terrain", "PlacedBy", "State", "Country",
    "Size", "Type", "Status", "Distance", "Symbol",
};

} // namespace

// ---------------------------------------------------------------- the object

Settings::Settings() { resetToStartValues(); }

void Settings::resetToStartValues()
{
    for (const Entry &e : entries())
        e.reset(*this);
    xPreferences = QDomDocument();
    xPrefRoot = QDomElement();
}

Settings &settings()
{
    if (!g_inUse)
        qFatal("Preferences::settings(): no settings object is installed");
    return *g_inUse;
}

bool isInstalled() { return g_inUse != nullptr; }

void install(Settings *s) { g_inUse = s; }

void resetToStartValues() { settings().resetToStartValues(); }

// ---------------------------------------------------------------- the file

QString preferencesFile()
{
    return SpecialFolders::preferences() + QStringLiteral("/trovella preferences.plist");
}

QString languageInFile()
{
    QFile file(preferencesFile());
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return QString();
    QString language;
    const QDomNodeList elements = document.documentElement().childNodes();
    for (int i = 0; i < elements.count(); ++i) {
        const QDomNode element = elements.at(i);
        if (element.hasChildNodes() && element.nodeName().compare(QLatin1String("Language"), Qt::CaseInsensitive) == 0)
            language = element.firstChild().nodeValue();
    }
    return language;
}

bool SavePreferences()
{
    DebugInfo::ad(QStringLiteral("SavePreferences"));
    Settings &s = settings();
    s.shownColWidths.clear();
    emit SettingsEvents::instance()->preferencesAboutToSave();
    newDocument(s);
    for (const Entry &e : entries()) {
        if (!e.save)
            continue;
        if (const std::optional<QString> text = e.save(s))
            addEntry(s, QLatin1String(e.key), *text);
    }

    const QString error = writeDocument(s);
    if (!error.isEmpty()) {
        Notice::tell(QCoreApplication::translate("Preferences", "Your preferences could not be saved.\n") + preferencesFile()
                        + QStringLiteral("\n") + error);
        return false;
    }
    return true;
}

bool createPreferences()
{
    DebugInfo::ad(QStringLiteral("createPreferences"));
    Settings &s = settings();
    emit SettingsEvents::instance()->preferencesAboutToSave();
    newDocument(s);
    QStringList widths;
    for (int i = 0; i < 19; ++i)
        widths << QStringLiteral("100");
    addEntry(s, QStringLiteral("UseUSB"), QStringLiteral("False"));
    addEntry(s, QStringLiteral("UseSerial"), QStringLiteral("none"));
    addEntry(s, QStringLiteral("GPSrType"), QStringLiteral("Garmin"));
    addEntry(s, QStringLiteral("ShowHint"), QStringLiteral("TRUE"));
    addEntry(s, QStringLiteral("SepDesc"), QStringLiteral("True"));
    addEntry(s, QStringLiteral("WinLoc"), QStringLiteral("100,100,700,400,263"));
    addEntry(s, QStringLiteral("ColWidths"), widths.join(QLatin1Char(',')));
    addEntry(s, QStringLiteral("DistanceFroms"), QStringLiteral("Home Coordinates"));
    addEntry(s, QStringLiteral("DisplayUnits"), QStringLiteral("1"));
    addEntry(s, QStringLiteral("LastSort"), QStringLiteral("0"));
    addEntry(s, QStringLiteral("SortDir"), QStringLiteral("0"));
    addEntry(s, QStringLiteral("HomeCoord"),
             doubleText(kFirstRunHomeLat) + QLatin1Char('/') + doubleText(kFirstRunHomeLong));
    addEntry(s, QStringLiteral("Limit200"), QStringLiteral("True"));
    addEntry(s, QStringLiteral("StripGC"), QStringLiteral("True"));
    addEntry(s, QStringLiteral("GPXExportName"), QStringLiteral("All"));
    addEntry(s, QStringLiteral("CoordFormat"), QStringLiteral("2"));
    addEntry(s, QStringLiteral("iPodNotes"), QStringLiteral("False"));
    return writeDocument(s).isEmpty();
}

bool LoadPreferences()
{
    DebugInfo::ad(QStringLiteral("LoadPreferences"));
    Settings &s = settings();
    s.debugMenuWanted = false;
    const QString path = preferencesFile();
    if (!QFileInfo::exists(path)) {
        emit SettingsEvents::instance()->firstRun();
        createPreferences();
    }
    s.xPreferences = QDomDocument();
    if (!QFileInfo::exists(path))
        Notice::tell(QStringLiteral("Error Creating New Preference File."));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !s.xPreferences.setContent(&file)) {
        file.close();
        // Resetting deletes every preference: it is the question's other
        // button, and Return (the default button, No) keeps the file.
        Notice::Message question;
        question.message =
            QCoreApplication::translate("Preferences", "An error occured while loading your preferences\nwould you like to reset your preferences?");
        question.title = QCoreApplication::translate("Preferences", "Failed to load Preferences.");
        question.actionCaption = QCoreApplication::translate("Preferences", "No");
        question.alternateCaption = QCoreApplication::translate("Preferences", "Yes");
        question.alternateVisible = true;
        question.escapeAnswer = Notice::Answer::Action;
        if (Notice::ask(question) == Notice::Answer::Alternate)
            QFile::remove(path);
        return false;
    }
    file.close();

    // The root is the document's first node; the XML declaration does not count.
    QDomNode root = s.xPreferences.firstChild();
    while (root.isProcessingInstruction() && root.toProcessingInstruction().target() == QLatin1String("xml"))
        root = root.nextSibling();

    // Each element with a text is read into its entry, in the file's order (a
    // later one of the same name wins); empty ones and unknown names change nothing.
    bool columnNamesMissing = true;
    const QDomNodeList elements = root.childNodes();
    for (int i = 0; i < elements.count(); ++i) {
        const QDomNode element = elements.at(i);
        if (!element.hasChildNodes())
            continue;
        const QString key = element.nodeName();
        if (const Entry *e = loadedEntry(key)) {
            e->load(s, element.firstChild().nodeValue());
            if (key.compare(QLatin1String("ColumnNames"), Qt::CaseInsensitive) == 0)
                columnNamesMissing = false;
        }
    }

    if (columnNamesMissing)
        s.prefColNames = GenerateColumnSelect();
    if (s.prefColWidths.isEmpty())
        s.prefColWidths = QString::fromLatin1(kDefaultColWidths);
    s.prefColWidths = ValidateColWidths(s.prefColWidths, s.prefColNames);
    return true;
}

// ---------------------------------------------------------------- applying the sheet

bool ApplyPrefs(const SheetValues &v)
{
    DebugInfo::ad(QStringLiteral("ApplyPrefs"));
    Settings &s = settings();
    s.prefUSB = v.usb;
    s.prefSerial = v.serial;
    s.prefUseSerial = v.serial ? v.serialPort : QStringLiteral("None");
    if (!v.gpsrType.isEmpty())
        s.prefGPSrType = v.gpsrType;
    s.prefVCardSync = false;

    // Home is read in any form a coordinate is typed in; a whole position in
    // either field gives both.
    const CoordinateText::Reading home = CoordinateText::readFields(v.homeLat, v.homeLon, s.prefCoordFormat);
    const bool homeAccepted = home.ok;
    if (homeAccepted) {
        s.prefHomeLat = home.latitude;
        s.prefHomeLong = home.longitude;
    } else {
        Notice::tell(home.message);
        Notice::tell(QStringLiteral("Invalid Home Coord Format"));
    }

    s.prefOwner = v.owner;
    if (v.finderId)
        s.prefFinderId = v.finderId->trimmed();
    s.prefAllowUpdateCheck = v.updateCheck;
    s.prefAllowBetaUpdateCheck = v.updateCheck && v.betaUpdateCheck;

    s.prefLanguage = v.language;
    if (v.exchangeFolder)
        s.prefExchangeFolder = v.exchangeFolder->trimmed();
    bool machineAccepted = true;
    if (v.machineName) {
        const QString name = v.machineName->trimmed();
        machineAccepted = name.isEmpty() || LayerFile::isMachineName(name);
        if (machineAccepted)
            s.prefMachineName = name;
        else
            Notice::tell(LayerFile::machineNameRefused(name));
    }
    return homeAccepted && machineAccepted;
}

ImageFetch imageFetch(const Settings &s)
{
    const QString v = s.prefImageFetch.trimmed().toLower();
    if (v == QLatin1String("never"))
        return ImageFetch::Never;
    if (v == QLatin1String("shown"))
        return ImageFetch::WhenShown;
    return ImageFetch::Ask;
}

QString imageFetchText(ImageFetch choice)
{
    switch (choice) {
    case ImageFetch::Never: return QStringLiteral("never");
    case ImageFetch::WhenShown: return QStringLiteral("shown");
    case ImageFetch::Ask: break;
    }
    return QStringLiteral("ask");
}

void setImageFetch(Settings &s, ImageFetch choice)
{
    // Asking is the start value: the file then holds nothing of it.
    s.prefImageFetch = choice == ImageFetch::Ask ? QString() : imageFetchText(choice);
}

qint64 imageStoreCap(const Settings &s)
{
    const int mb = s.prefImageStoreMegabytes > 0 ? std::max(50, s.prefImageStoreMegabytes) : kImageStoreMegabytes;
    return qint64(mb) * 1024 * 1024;
}

LibrarySettings librarySettings(const QString &name)
{
    const Settings &settingsInUse = settings();
    LibrarySettings s;
    s.name = name;
    s.owner = settingsInUse.prefOwner;
    s.finderId = settingsInUse.prefFinderId;
    s.coordFormat = settingsInUse.prefCoordFormat;
    s.displayUnits = settingsInUse.prefDisplayUnits;
    s.home = GeoShapes::Point{settingsInUse.prefHomeLat, settingsInUse.prefHomeLong};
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
