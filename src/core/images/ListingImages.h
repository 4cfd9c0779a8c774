#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class LibraryHandle;

// The images a cache's listing names, where they stand and what the listing
// says of them: read from the description's HTML, the logs, the image rows a
// GSAK library kept (the columns cacheimages and logimages) and the links
// GSAK's GrabImages macro writes into the user's note (file:///...). Nothing
// here fetches or reads an image: these are the addresses and their captions.
namespace ListingImages {

// Where an image stands in the listing.
enum class Place {
    Description,   // an <img> of the short or long description
    Log,           // an <img> of a log's text, or a GSAK log image row
    ImageList,     // the cache's own image list (a GSAK CacheImages row)
    Note,          // a file:/// link in the user's note (GrabImages)
};

struct Image {
    QString address;   // http(s)://... or file:///...
    QString caption;   // the listing's words for it (alt, title, the row's name); may be empty
    QString description;   // what a GSAK image row says of it beside its name; may be empty
    Place place = Place::Description;
    bool spoiler = false;   // the listing marks it a spoiler
    QString logId;          // the log it stands in (Place::Log), when known

    bool isFile() const;    // a file:/// address (a file of this machine)
    bool operator==(const Image &o) const
    {
        return address == o.address && caption == o.caption && description == o.description && place == o.place
            && spoiler == o.spoiler && logId == o.logId;
    }
};

// Whether the words (a caption, a row's description) mark a spoiler
// ("Spoiler", "spoiler photo", "Spoilerbild"; any case).
bool marksSpoiler(const QString &words);

// The <img src> of an HTML text, each with its alt (else title) as caption, in
// the order they stand; relative and non-web addresses (data:, javascript:,
// file:) are left out: a listing names images of the web, never this machine's files.
std::vector<Image> fromHtml(const QString &html, Place place, const QString &logId = QString());
// The image rows a GSAK library kept: cache images one a line "link caption",
// log images one a line "logid link [caption]"; either with its description
// after a tab. A description that marks a spoiler marks the image one.
std::vector<Image> fromKeptRows(const QString &cacheImages, const QString &logImages);
// One kept row split at its tab: the row before it, and its description (simplified; empty when none).
std::pair<QString, QString> splitKeptRow(const QString &row);
// The file:/// links of the user's note that name an image file (by its
// ending) that `exists` says is on this machine.
std::vector<Image> fromNote(const QString &note, const std::function<bool(const QString &path)> &exists);

// What one cache holds, put together: description, logs, the kept rows, then
// the note's files; an address named twice is kept once, at its first place
// (a spoiler mark of any of its mentions kept). `exists` judges a file:///
// link's file (default: the file is there and readable).
struct Sources {
    QString shortDescriptionHtml, longDescriptionHtml;
    std::vector<std::pair<QString, QString>> logs;   // (log id, text)
    QString cacheImages, logImages;
    QString note;
};
std::vector<Image> gathered(const Sources &sources,
                            const std::function<bool(const QString &path)> &exists = {});

// The listing's images of the cache `code` as the library holds it; nothing
// when there is no such cache or it cannot be read.
std::optional<std::vector<Image>> of(LibraryHandle &library, const QString &code,
                                     const std::function<bool(const QString &path)> &exists = {});

// The local path of a file:/// address (empty for any other).
QString localPath(const QString &address);

} // namespace ListingImages
