#include "gui/mainwindow/DetailsPane.h"

#include "core/library/ChangeRecord.h"

#include "core/Library.h"
#include "core/database/CacheKind.h"
#include "core/database/CachePage.h"
#include "core/database/CacheQueries.h"
#include "core/database/DetailsRows.h"
#include "core/database/tvDatabase.h"
#include "core/database/ListColumns.h"
#include "core/library/ListingHtml.h"
#include "core/tools/GPSConvert.h"
#include "gui/controls/CacheTypeIcons.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/DetailsBrowser.h"
#include "gui/mainwindow/DetailsSplitter.h"
#include "gui/mainwindow/DetailsWaypointMenu.h"
#include "gui/mainwindow/PanePictures.h"
#include "gui/mainwindow/PictureViewer.h"
#include "gui/platform/ImageFetching.h"
#include "gui/platform/WindowAccessor.h"
#include "workspace/ImageCommands.h"
#include "workspace/ImageFetchJob.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/mainwindow/MainWindowLayout.h"
#include "gui/maps/MapView.h"
#include "workspace/ShownList.h"
#include "workspace/UserColumnCommands.h"
#include "settings/Preferences.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTextImageFormat>
#include <QFrame>
#include <QUrl>
#include <QLocale>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QTextEdit>
#include <QToolButton>
#include "gui/shown/ShownForms.h"
#include "workspace/TourCommands.h"

namespace {

// The cache's image list shows this many pictures at most (as a description does); the rest are named.
constexpr int kMostPictures = ListingHtml::maxPictures;

// Plain text as HTML: escaped, its line ends kept.
QString plainHtml(const QString &text)
{
    QString out = text.toHtmlEscaped();
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return out;
}

// A description as the file wrote it: its HTML when the file said so (in the
// bounded form the pane lays out at once, whatever the file held), else its
// text; the stripped text when nothing was kept.
QString descriptionHtml(const QString &written, bool isHtml, const QString &stripped, std::vector<ListingHtml::Picture> &pictures)
{
    if (written.trimmed().isEmpty())
        return stripped.trimmed().isEmpty() ? QString() : QStringLiteral("<p>") + plainHtml(stripped) + QStringLiteral("</p>");
    return isHtml ? QStringLiteral("<div>") + ListingHtml::bounded(written, &pictures) + QStringLiteral("</div>")
                  : QStringLiteral("<p>") + plainHtml(written) + QStringLiteral("</p>");
}

// The distance from home as shown: one decimal in the windows' language.
QString distanceText(double miles, double units)
{
    double d = miles * units;
    if (!std::isfinite(d))
        d = 0;
    return QLocale().toString(d, 'f', 1) + QLatin1Char(' ') + ListColumns::unitOf(units);
}

} // namespace

DetailsPane::DetailsPane(MainWindow &window) : QObject(&window), m_w(window) {}

DetailsPane::~DetailsPane() = default;

void DetailsPane::connectControls()
{
    connect(m_w.popUpDetails, &QToolButton::clicked, this, [this](bool open) {
        m_w.popUpDetails->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        popUpDetails_Action();
    });
    connect(m_w.btnDecodeHint, &QPushButton::clicked, this, &DetailsPane::btnDecodeHint_Action);
    connect(m_w.txtDescription, &DetailsBrowser::pictureClicked, this,
            [this](int index) { pictureClicked(m_w.txtDescription->pictures(), index); });
    connect(m_w.txtDescription, &DetailsBrowser::paneLinkClicked, this, &DetailsPane::paneLinkClicked);
    // The logs side's pictures: the same placeholders and pictures, a click on one read from its viewport.
    m_logPictures = new PanePictures(m_w.txtLogs->document(), this);
    m_w.txtLogs->viewport()->installEventFilter(this);
    const auto kept = [this](const QString &address) { return keptFileOf(address); };
    m_w.txtDescription->pictures()->setKeptFile(kept);
    m_logPictures->setKeptFile(kept);
    // The bar between the list and the pane: the pane's height follows the drag and is kept.
    connect(m_w.detailsSplitter, &DetailsSplitter::dragStarted, this,
            [this] { m_dragStartHeight = m_w.windowLayout().detailsHeight(); });
    connect(m_w.detailsSplitter, &DetailsSplitter::dragged, this, [this](int dy) {
        if (!m_w.popUpDetails->isChecked())
            return;
        Preferences::settings().prefDetailsHeight = std::max(1, m_dragStartHeight - dy);
        m_w.windowLayout().PlaceControls();
        Preferences::settings().prefDetailsHeight = m_w.windowLayout().detailsHeight();
    });
}

void DetailsPane::pictureClicked(PanePictures *pictures, int index)
{
    if (index < 0 || size_t(index) >= pictures->pictures().size())
        return;
    const PanePictures::Picture &picture = pictures->pictures()[size_t(index)];
    const QString file = pictures->keptFile(index);
    if (!file.isEmpty())
        WindowAccessor::instance<PictureViewer>()->showPicture(file, picture.caption, picture.address);
    else if (pictures->state(index) == PanePictures::State::NotKept)
        fetchPictures();
}

bool DetailsPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_w.txtLogs->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const int index = PanePictures::indexOf(QUrl(m_w.txtLogs->anchorAt(mouse->position().toPoint())));
        if (mouse->button() == Qt::LeftButton && index >= 0)
            pictureClicked(m_logPictures, index);
    }
    if (watched == m_w.txtLogs->viewport() && event->type() == QEvent::Resize && m_logPictures)
        m_logPictures->fitTo(m_w.txtLogs);
    return QObject::eventFilter(watched, event);
}

std::optional<PanePictures::Kept> DetailsPane::keptFileOf(const QString &address) const
{
    const auto known = m_kept.constFind(address);
    if (known != m_kept.constEnd())
        return *known;
    // A web address the store has not said of yet (lookUpKept asks); a file of this machine is there or not.
    if (PanePictures::fetchable(address))
        return std::nullopt;
    const QString file = ListingImages::localPath(address);
    return PanePictures::Kept{!file.isEmpty() && QFileInfo(file).isFile() ? file : QString(), QSize()};
}

bool DetailsPane::fetching() const
{
    return m_fetch && m_fetch->isRunning();
}

void DetailsPane::fetchPictures()
{
    Library *library = shownLibrary();
    if (!library || m_detailsCode.isEmpty() || fetching())
        return;
    for (PanePictures *pictures : {m_w.txtDescription->pictures(), m_logPictures})
        for (int i = 0; pictures && i < int(pictures->pictures().size()); ++i)
            pictures->fetching(i);
    m_fetch = ImageCommands::fetchCache(*library, m_detailsCode, ImageFetching::options());
    m_fetchCode = m_detailsCode;
    ImageFetchJob *job = m_fetch.get();
    connect(job, &ImageFetchJob::imageKept, this, [this, job](const QString &address, const QString &file, int width, int height) {
        if (job != m_fetch.get())
            return;
        m_kept.insert(address, {file, QSize(width, height)});
        m_w.txtDescription->pictures()->refresh();
        if (m_logPictures)
            m_logPictures->refresh();
    });
    connect(job, &ImageFetchJob::finished, this, [this, job] {
        if (job != m_fetch.get())
            return;
        QHash<QString, QString> why;
        for (const ImageCommands::Failure &f : job->report().failed)
            why.insert(f.address, f.why);
        const QString problem = job->report().problem;
        for (PanePictures *pictures : {m_w.txtDescription->pictures(), m_logPictures})
            for (int i = 0; pictures && i < int(pictures->pictures().size()); ++i)
                pictures->fetchFailed(i, why.value(pictures->pictures()[size_t(i)].address,
                                                   problem.isEmpty() ? tr("Not fetched") : problem));
        m_fetch.release()->deleteLater();
    });
    job->start();
}

void DetailsPane::readImages(const QString &code)
{
    if (m_fetchCode.compare(code, Qt::CaseInsensitive) != 0)
        m_fetch.reset();   // what it fetched so far stays kept
    ++m_look;
    m_kept.clear();
    m_listed.clear();
    m_noteImages.clear();
    m_logImages.clear();
    m_anyNotKept = false;
    Library *library = shownLibrary();
    const auto images = library ? ImageCommands::listed(*library, code) : std::nullopt;
    if (!images)
        return;
    for (const ImageCommands::Shown &s : *images) {
        if (s.image.isFile())
            m_kept.insert(s.image.address, {s.keptFile, QSize()});
        else if (PanePictures::fetchable(s.image.address))
            m_listed << s.image.address;
        if (s.image.place == ListingImages::Place::Note && !s.keptFile.isEmpty())
            m_noteImages.emplace_back(s.image.address, s.image.caption);
        else if (s.image.place == ListingImages::Place::Log && !s.image.logId.isEmpty())
            m_logImages[s.image.logId].emplace_back(
                s.image.address, s.image.description.isEmpty() || s.image.caption.isEmpty()
                                     ? s.image.caption + s.image.description
                                     : s.image.caption + QStringLiteral(": ") + s.image.description);
    }
}

void DetailsPane::lookUpKept()
{
    Library *library = shownLibrary();
    QStringList addresses;
    for (const QString &a : std::as_const(m_listed))
        if (!m_kept.contains(a))
            addresses << a;
    for (PanePictures *pictures : {m_w.txtDescription->pictures(), m_logPictures})
        for (int i = 0; pictures && i < int(pictures->pictures().size()); ++i)
            if (pictures->state(i) == PanePictures::State::Looking)
                addresses << pictures->pictures()[size_t(i)].address;
    addresses.removeDuplicates();
    if (!library || addresses.isEmpty())
        return;
    const quint64 look = ++m_look;
    ImageCommands::lookUpLater(*library, addresses, QDateTime::currentDateTimeUtc(), this,
                               [this, look, addresses](const QHash<QString, ImageCommands::Kept> &kept) {
        if (look != m_look)
            return;   // another cache is shown meanwhile
        for (const QString &a : addresses) {
            const auto k = kept.constFind(a);
            if (k != kept.constEnd())
                m_kept.insert(a, {k->file, QSize(k->width, k->height)});
            else if (m_kept.value(a).file.isEmpty())   // a fetch may have kept it since the question
                m_kept.insert(a, {});
        }
        const bool anyNotKept = std::any_of(m_listed.begin(), m_listed.end(),
                                            [this](const QString &a) { return m_kept.value(a).file.isEmpty(); });
        const bool asked = anyNotKept && !m_anyNotKept
                           && Preferences::imageFetch(Preferences::settings()) == Preferences::ImageFetch::Ask;
        m_anyNotKept = anyNotKept;
        if (asked)
            waypointsChanged(m_detailsCode);   // the question stands above the description
        else
            m_w.txtDescription->pictures()->refresh();
        if (m_logPictures)
            m_logPictures->refresh();
        if (m_anyNotKept && Preferences::imageFetch(Preferences::settings()) == Preferences::ImageFetch::WhenShown)
            fetchPictures();
    });
}

QString DetailsPane::askHtml() const
{
    if (!m_anyNotKept || Preferences::imageFetch(Preferences::settings()) != Preferences::ImageFetch::Ask)
        return QString();
    return QStringLiteral("<p style=\"background-color: #fff3c4\">")
           + tr("This listing has pictures that are not kept on this computer. Fetch a listing's pictures from the web "
                "whenever a cache is shown?").toHtmlEscaped()
           + QStringLiteral("<br/><a href=\"tvpane:images-shown\">") + tr("Yes, when a cache is shown").toHtmlEscaped()
           + QStringLiteral("</a> &nbsp; <a href=\"tvpane:images-never\">") + tr("No, only when I click Fetch").toHtmlEscaped()
           + QStringLiteral("</a></p>");
}

void DetailsPane::paneLinkClicked(const QString &what)
{
    const bool shown = what == QLatin1String("images-shown");
    if (!shown && what != QLatin1String("images-never"))
        return;
    Preferences::setImageFetch(Preferences::settings(),
                               shown ? Preferences::ImageFetch::WhenShown : Preferences::ImageFetch::Never);
    Preferences::SavePreferences();
    // The question goes; the pictures stay as they are, and are fetched now when that was the answer.
    waypointsChanged(m_detailsCode);
    if (shown)
        fetchPictures();
}

void DetailsPane::loadDetails()
{
    loadDetails(0);
}

void DetailsPane::loadDetails(int row)
{
    if (m_w.CoordList->rowCount() == 0) {
        // The details show what the list shows: nothing for an empty list.
        m_detailsCode.clear();
        showHeader(nullptr);
        m_w.waypointMenu->showing(QString());
        m_fetch.reset();
        ++m_look;
        m_kept.clear();
        m_listed.clear();
        m_w.txtDescription->pictures()->reset({});
        if (m_logPictures)
            m_logPictures->reset({});
        m_w.txtDescription->clear();
        m_pendingLogs.clear();
        m_w.txtLogs->clear();
        return;
    }
    if (row < 0 || row >= m_w.CoordList->rowCount())
        return;
    const QString code = m_w.shownList().codeAt(row);
    m_detailsCode = code;
    // The one value `trovella-cli show` prints, with a bounded part of the rows a file may give by the thousand.
    const std::optional<Details> details =
        shownLibrary() ? ShowCommands::read(*shownLibrary(), code, DetailsRows::kMostRows) : std::nullopt;
    const Details *shown = details ? &*details : nullptr;
    readImages(code);
    showHeader(shown);
    showDescription(code, shown);
    showLogs(shown);
    lookUpKept();
    if (Preferences::settings().prefShowMap)
        MapView::instance()->LoadCache(code);
}

QString DetailsPane::userColumnsHtml(const std::vector<UserColumns::Entry> &entries)
{
    // Each of the user's columns with a value, "name: value"; a computed one says so.
    QString html;
    for (const UserColumns::Entry &e : entries)
        html += UserColumnCommands::valueLine(e).toHtmlEscaped()
                + (e.column.readOnly ? QStringLiteral(" <i>") + tr("(computed)") + QStringLiteral("</i>") : QString())
                + QStringLiteral("<br/>");
    return html.isEmpty() ? html : QStringLiteral("<p><b>") + tr("User Columns:") + QStringLiteral("</b><br/>") + html
                                       + QStringLiteral("</p>");
}

// A picture of the pane, as ListingHtml writes those of a description: the picture (its placeholder until it
// is shown), a click opening it, its caption below it and what the library says of it (a GSAK image's
// description) below that.
static QString pictureHtml(const QString &address, const QString &caption, std::vector<ListingHtml::Picture> &pictures,
                           const QString &description = QString())
{
    const QString reference = PanePictures::url(int(pictures.size())).toString();
    pictures.push_back({address, caption});
    const QString title = description.isEmpty() ? caption : caption + QStringLiteral(": ") + description;
    return QStringLiteral("<a href=\"") + reference + QStringLiteral("\"><img src=\"") + reference + QStringLiteral("\" title=\"")
           + title.toHtmlEscaped() + QStringLiteral("\"/></a><br/>")
           + (caption.isEmpty() ? QString() : QStringLiteral("<span style=\"color: gray\">") + caption.toHtmlEscaped() + QStringLiteral("</span><br/>"))
           + (description.isEmpty() ? QString()
                                    : QStringLiteral("<i style=\"color: gray\">") + description.toHtmlEscaped() + QStringLiteral("</i><br/>"));
}

// The lock and the images the library keeps of the cache, paragraphs; empty when it has neither.
static QString keptHtml(const ShowCommands::Details &d, std::vector<ListingHtml::Picture> &pictures, const PanePictures &shown,
                        const std::vector<std::pair<QString, QString>> &noteImages)
{
    QString html;
    if (d.locked)
        html += QStringLiteral("<p>") + QCoreApplication::translate("DetailsPane", "Locked: a refresh leaves this cache as it is.")
                + QStringLiteral("</p>");
    // What GSAK keeps of the user's, on one line.
    if (!d.gsak.isEmpty())
        html += QStringLiteral("<p>") + d.gsak.join(QStringLiteral(" · ")).toHtmlEscaped() + QStringLiteral("</p>");
    if (d.images.rows.empty() && noteImages.empty())
        return html;
    // Each image shown (its placeholder until it is kept), captioned by its name, else its link.
    html += QStringLiteral("<p><b>")
            + DetailsBrowser::heading(QCoreApplication::translate("DetailsPane", "Images"),
                                      qint64(d.images.rows.size() + noteImages.size()), d.images.more)
            + QStringLiteral("</b><br/>");
    for (const ShowCommands::Image &image : d.images.rows) {
        const QString text = image.name.isEmpty() ? image.link : image.name;
        if (int(pictures.size()) < kMostPictures && (PanePictures::fetchable(image.link) || !shown.keptFileOf(image.link).isEmpty()))
            html += pictureHtml(image.link, text, pictures, image.description);
        else   // an address no fetch reaches (a script) stays text
            html += text.toHtmlEscaped() + (image.name.isEmpty() ? QString() : QStringLiteral(" (") + image.link.toHtmlEscaped() + QLatin1Char(')'))
                    + QStringLiteral("<br/>")
                    + (image.description.isEmpty() ? QString() : QStringLiteral("<i>") + image.description.toHtmlEscaped() + QStringLiteral("</i><br/>"));
    }
    // The files of this computer the note links to (GSAK's GrabImages), those that are here.
    for (const auto &[address, caption] : noteImages)
        if (int(pictures.size()) < kMostPictures)
            html += pictureHtml(address, caption.isEmpty() ? address : caption, pictures);
    return html + QStringLiteral("</p>") + DetailsBrowser::moreHtml(d.images.more);
}

QString DetailsPane::detailsHtml(const Details &details, std::vector<ListingHtml::Picture> &pictures)
{
    const Cache *d = &details.cache;
    // A file may give a cache thousands of each: the pane shows a bounded part.
    const auto &children = details.waypoints;
    const bool hasChildren = !children.rows.empty();
    const QString attributes = DetailsBrowser::attributesHtml(details.attributes.rows, details.attributes.more);
    const QString trackables = DetailsBrowser::trackablesHtml(details.trackables.rows, details.trackables.more);
    const bool written = !d->shortDescriptionHtml.trimmed().isEmpty() || !d->longDescriptionHtml.trimmed().isEmpty();
    const QString own = userColumnsHtml(details.userColumns);
    const QString kept = keptHtml(details, pictures, *m_w.txtDescription->pictures(), m_noteImages);
    if (!written && d->userNote.trimmed().isEmpty() && !hasChildren && attributes.isEmpty() && trackables.isEmpty()
        && own.isEmpty() && kept.isEmpty())
        return QString();

    QString html = QStringLiteral("<p><b>") + d->name.toHtmlEscaped() + QStringLiteral("</b></p>");
    html += kept;
    html += attributes;
    if (!d->userNote.trimmed().isEmpty())
        html += QStringLiteral("<p><b>") + tr("Personal Note:") + QStringLiteral("</b><br/>") + plainHtml(d->userNote) + QStringLiteral("</p>");
    html += own;
    if (hasChildren) {
        html += QStringLiteral("<p><b>")
                + DetailsBrowser::heading(tr("Additional Waypoints"), qint64(children.rows.size()), children.more)
                + QStringLiteral("</b></p><table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><tr><th>") + tr("Type")
                + QStringLiteral("</th><th>") + tr("Code") + QStringLiteral("</th><th>") + tr("Name")
                + QStringLiteral("</th><th>") + tr("Coordinates") + QStringLiteral("</th><th>") + tr("Comment")
                + QStringLiteral("</th></tr>");
        for (const CacheQueries::ChildWaypoint &c : children.rows) {
            // "Waypoint|Parking Area" reads as its last part.
            const QString type = c.type.section(QLatin1Char('|'), -1);
            // The user's own waypoints stand out from those the files brought.
            const QString typeCell = c.usermade ? QStringLiteral("<b>") + tr("%1 (mine)").arg(type.toHtmlEscaped()) + QStringLiteral("</b>")
                                                : type.toHtmlEscaped();
            const QString rowStart = c.usermade ? QStringLiteral("<tr bgcolor=\"#f3e9a8\"><td>") : QStringLiteral("<tr><td>");
            const QString place = c.latitude.isEmpty() && c.longitude.isEmpty()
                                      ? QString()
                                      : tvDatabase::convertStrFormat(c.latitude, QStringLiteral("latitude"), Preferences::settings().prefCoordFormat) + QLatin1Char(' ')
                                            + tvDatabase::convertStrFormat(c.longitude, QStringLiteral("longitude"), Preferences::settings().prefCoordFormat);
            html += rowStart + typeCell + QStringLiteral("</td><td>")
                    + c.code.toHtmlEscaped() + QStringLiteral("</td><td>") + c.name.toHtmlEscaped()
                    + QStringLiteral("</td><td>") + place.toHtmlEscaped() + QStringLiteral("</td><td>")
                    + plainHtml(c.comment) + QStringLiteral("</td></tr>");
        }
        html += QStringLiteral("</table>") + DetailsBrowser::moreHtml(children.more);
    }
    html += trackables;
    html += askHtml();
    html += descriptionHtml(d->shortDescriptionHtml, d->shortDescriptionIsHtml(), d->shortDescription, pictures);
    html += descriptionHtml(d->longDescriptionHtml, d->longDescriptionIsHtml(), d->longDescription, pictures);
    return html;
}

void DetailsPane::waypointsChanged(const QString &code)
{
    if (code.isEmpty() || m_w.waypointMenu->code().compare(code, Qt::CaseInsensitive) != 0 || !shownLibrary())
        return;
    const int scrolled = m_w.txtDescription->verticalScrollBar()->value();
    const std::optional<Details> details = ShowCommands::read(*shownLibrary(), code, DetailsRows::kMostRows);
    showDescription(code, details ? &*details : nullptr);
    m_w.txtDescription->verticalScrollBar()->setValue(scrolled);
    const PanePictures *pictures = m_w.txtDescription->pictures();
    for (int i = 0; i < int(pictures->pictures().size()); ++i)
        if (pictures->state(i) == PanePictures::State::Looking) {
            lookUpKept();   // a picture the store has not said of (a look asked before is let go for this one)
            break;
        }
}

void DetailsPane::showDescription(const QString &code, const Details *details)
{
    m_w.waypointMenu->showing(code);
    std::vector<ListingHtml::Picture> found;
    const QString html = details ? detailsHtml(*details, found) : QString();
    std::vector<PanePictures::Picture> pictures;
    pictures.reserve(found.size());
    for (ListingHtml::Picture &p : found)
        pictures.push_back({std::move(p.address), std::move(p.caption)});
    DetailsBrowser *browser = m_w.txtDescription;
    browser->pictures()->reset(std::move(pictures));
    if (!html.isEmpty())
        m_w.txtDescription->setHtml(html);
    else if (details)
        m_w.txtDescription->setPlainText(details->cache.name + QStringLiteral("\n") + details->cache.shortDescription
                                         + QStringLiteral("\n") + details->cache.longDescription);
    else
        m_w.txtDescription->setPlainText(QString());
    // As wide as the text may stand (with the scroll bar the text brought), the frame and the margins left out.
    browser->pictures()->fitTo(browser);
    browser->pictures()->start();
}

QStringList DetailsPane::loadLogs(const Details &details)
{
    QStringList texts;
    texts.reserve(qsizetype(details.logs.size()) + 1);
    m_pendingPictures.clear();
    // What the newest refresh that changed the cache changed, above its logs.
    if (const std::optional<ChangeRecord::Run> &changed = details.changed) {
        QStringList what;
        for (const ChangeRecord::Change &c : changed->changes)
            what << ChangeRecord::heading(c.what) + QStringLiteral(": ") + c.text();
        texts << tr("Changed by the refresh from %1 (%2):").arg(changed->source, changed->at) + QLatin1Char('\n')
                     + what.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
        m_pendingPictures.emplace_back();
    }
    std::vector<PanePictures::Picture> pictures;
    for (const CacheQueries::Log &l : details.logs) {
        texts << tr("%1 on %2 by %3").arg(l.type, CachePage::logWhen(l), l.finder) + QLatin1Char('\n') + l.text
                     + QStringLiteral("\n\n");
        std::vector<int> below;
        const auto images = m_logImages.constFind(l.id);
        if (images != m_logImages.constEnd())
            for (const auto &[address, caption] : *images)
                if (int(pictures.size()) < ListingHtml::maxPictures) {
                    below.push_back(int(pictures.size()));
                    pictures.push_back({address, caption});
                }
        m_pendingPictures.push_back(std::move(below));
    }
    if (m_logPictures) {
        m_logPictures->fitTo(m_w.txtLogs);
        m_logPictures->reset(std::move(pictures));
    }
    return texts;
}

// The texts one after the other; a log's pictures under its text, each a
// link to itself (a click opens or fetches it) with its caption below it.
void DetailsPane::insertLogs(qsizetype from, qsizetype to)
{
    QTextCursor end(m_w.txtLogs->document());
    end.movePosition(QTextCursor::End);
    QString run;
    for (qsizetype i = from; i < to; ++i) {
        const std::vector<int> *below = size_t(i) < m_pendingPictures.size() ? &m_pendingPictures[size_t(i)] : nullptr;
        if (!below || below->empty() || !m_logPictures) {
            run += m_pendingLogs[i];
            continue;
        }
        run += m_pendingLogs[i].chopped(1);   // its pictures before the blank line
        end.insertText(run);
        run.clear();
        for (int index : *below) {
            QTextImageFormat picture;
            const QString reference = PanePictures::url(index).toString();
            picture.setName(reference);
            picture.setAnchor(true);
            picture.setAnchorHref(reference);
            const QString caption = m_logPictures->pictures()[size_t(index)].caption;
            picture.setToolTip(caption);
            end.insertImage(picture);
            end.insertText(QStringLiteral("\n"), QTextCharFormat());
            if (!caption.isEmpty())
                end.insertText(caption + QLatin1Char('\n'));
        }
        run += QLatin1Char('\n');
    }
    if (!run.isEmpty())
        end.insertText(run);
}

void DetailsPane::showLogs(const Details *details)
{
    // The first logs are shown at once; the rest of a long history follows a
    // part at a time, the window answering in between.
    m_pendingLogs = details ? loadLogs(*details) : QStringList();
    if (!details && m_logPictures)
        m_logPictures->reset({});
    m_pendingFrom = std::min<qsizetype>(kLogsAtOnce, m_pendingLogs.size());
    m_w.txtLogs->document()->setUndoRedoEnabled(false);
    m_w.txtLogs->clear();
    insertLogs(0, m_pendingFrom);
    if (m_logPictures)
        m_logPictures->start();
    if (m_pendingFrom < m_pendingLogs.size())
        QTimer::singleShot(0, this, [this, generation = ++m_logsGeneration] { appendLogs(generation); });
    else
        m_pendingLogs.clear();
}

void DetailsPane::appendLogs(quint64 generation)
{
    if (generation != m_logsGeneration || m_pendingLogs.isEmpty())
        return;   // another cache is shown meanwhile
    const qsizetype to = std::min<qsizetype>(m_pendingFrom + kLogsAStep, m_pendingLogs.size());
    insertLogs(m_pendingFrom, to);
    m_pendingFrom = to;
    if (m_pendingFrom < m_pendingLogs.size())
        QTimer::singleShot(0, this, [this, generation] { appendLogs(generation); });
    else
        m_pendingLogs.clear();
}

void DetailsPane::popUpDetails_Action()
{
    m_w.detailsArea->setVisible(m_w.popUpDetails->isChecked());
    m_w.windowLayout().PlaceControls();
}

void DetailsPane::showHeader(const Details *details)
{
    const CachePage::Header *h = details ? &details->header : nullptr;
    m_hintDecoded = false;
    if (!h) {
        m_hint.clear();
        m_w.imgCacheType->clear();
        m_w.lblCacheTitle->clear();
        m_w.lblCacheFacts->clear();
        m_w.lblFoundState->clear();
        showHint();
        return;
    }
    const QByteArray status = h->status.toUtf8();
    const CacheTypeIcons::Mark mark = CacheKinds::isFound(status) ? CacheTypeIcons::Found
                                      : CacheKinds::isOwn(status) ? CacheTypeIcons::Own
                                                                  : CacheTypeIcons::NoMark;
    const qreal ratio = m_w.imgCacheType->devicePixelRatioF();
    QPixmap icon = CacheTypeIcons::pixmap(CacheKinds::fromType(h->type), mark, qRound(32 * ratio));
    icon.setDevicePixelRatio(ratio);
    m_w.imgCacheType->setPixmap(icon);
    m_w.imgCacheType->setToolTip(CachePage::typeText(h->type));

    QString title = h->code + QStringLiteral(" \u00b7 ") + h->name;
    if (CacheKinds::flagText(h->archived.toUtf8(), false))
        title += tr(" (archived)");
    else if (!CacheKinds::flagText(h->available.toUtf8(), true))
        title += tr(" (disabled)");
    m_w.lblCacheTitle->setText(title);
    m_w.lblCacheFacts->setText(CachePage::factsText(*h));

    QStringList state{CachePage::foundState(*h)};
    if (!h->favorites.trimmed().isEmpty())
        state << tr("%1 favourites").arg(h->favorites.trimmed());
    if (h->hasPosition) {
        const Preferences::Settings &p = Preferences::settings();
        const double miles = GPSConvert::DistanceBetween(h->latitude, h->longitude, p.prefHomeLat, p.prefHomeLong);
        const double degrees = ListColumns::bearing(p.prefHomeLat, p.prefHomeLong, h->latitude, h->longitude);
        state << tr("%1 %2 from home").arg(distanceText(miles, p.prefDisplayUnits), ListColumns::bearingText(degrees));
    }
    // In the tour of the list shown: the leg to it.
    if (const ShowCommands::TourLeg *leg = details->tourOf(m_w.shownList().list()))
        state << TourCommands::legText(leg->place);
    m_w.lblFoundState->setText(state.join(QStringLiteral(" \u00b7 ")));
    m_hint = h->hint;
    showHint();
}

void DetailsPane::showHint()
{
    const bool has = !m_hint.trimmed().isEmpty();
    m_w.lblHint->setText(!has ? tr("No hint")
                              : tr("Hint: %1").arg(m_hintDecoded ? m_hint : CachePage::hintRot13(m_hint)));
    m_w.lblHint->setToolTip(has ? m_w.lblHint->text() : QString());
    m_w.btnDecodeHint->setEnabled(has);
    m_w.btnDecodeHint->setText(m_hintDecoded ? tr("Encode") : tr("Decode"));
}

void DetailsPane::btnDecodeHint_Action()
{
    m_hintDecoded = !m_hintDecoded;
    showHint();
}
