#pragma once

#include <QString>

class SortList;

// What the map window sends to the map page and what it accepts back from it.
// No window is needed here.
//
// The page is "/maps/view_near.php", which the program serves itself on its
// own scheme (MapPage), or on the web host that TROVELLA_WEB_HOST names; asked with
//   coords=<code>,<latitude>,<longitude>[,<code>,<latitude>,<longitude>...]&x=<width>&y=<height>
// and it talks back by setting its document title to "tv<verb>:<code>[:...]".
namespace MapRequest {

inline const char *const kMapPagePath = "/maps/view_near.php";
// The details box lies over this many pixels at the bottom of the web view,
// so the page is asked to draw that much less.
constexpr int kDetailsOverlap = 40;

// One item of the coords value: letters, digits and "-._~" stay as they are,
// every other byte of the UTF-8 text is written %XX, so a code holding ",", "&",
// "#", "=", blanks or quotes cannot change the address's structure.
QString queryValue(const QString &text);

// The first `count` rows of the list (fewer when it is shorter) as
// "code,latitude,longitude" joined by ","; each item through queryValue.
// Empty for an empty list or a count below 1.
QString closestCaches(int count, const SortList &list);

// The full address of the map page for a coords value and the web view's size
// (x = width, y = height - kDetailsOverlap): on the program's own scheme, or on
// the host TROVELLA_WEB_HOST names when it is set.
QString pageUrl(const QString &coords, int viewWidth, int viewHeight);

// The program serves its map pages itself (TROVELLA_WEB_HOST names no other
// host): the map window then shows the map of the whole list (MapView).
bool ownPage();
// The address of the map of the list on the program's scheme, centred on the
// cache `code` (none when empty), for the web view's size (as pageUrl).
QString listPageUrl(const QString &code, int viewWidth, int viewHeight);

// The text of a distance in miles as the working list holds it.
QString distanceText(double miles);

// A document title as the page's command channel reads it.
struct TitleCommand {
    bool isCommand = false;   // the title begins with "tv" (any case)
    QString verb;             // the first ":"-field after "tv"
    QString code;             // the second ":"-field; empty when missing
    bool isShow() const;      // a command whose verb is "show" (any case)
};
TitleCommand parseTitle(const QString &title);

} // namespace MapRequest
