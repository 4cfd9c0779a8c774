#pragma once

#include <QString>

#include <vector>

// A cache's description as the details pane may show it. The HTML a file held
// (pasted from anywhere, broken or hostile) is read by a tolerant reader of our
// own and written again as a well-formed subset that Qt's rich text lays out
// quickly whatever the file held:
// - every element is closed, void ones written "<br/>"; unclosed paragraphs,
//   list items, cells and rows end where a browser ends them;
// - elements nest at most maxDepth deep and tables at most maxTableDepth deep;
//   the tags of deeper levels are left out, their text stays, a line break
//   where a block ended;
// - what the layout would cost is counted (an element inside nested tables
//   costs about twice as much per level); past layoutBudget the description
//   goes on as plain text, past plainTextLength it is cut; a short note says so
//   at that place;
// - link, meta, style, script, object, embed, iframe, form and the like are
//   left out (a script's or style sheet's text with them); only attributes the
//   pane uses and that are harmless stay: links to http, https and mailto
//   addresses, alignment, colours, sizes of tables and cells within bounds, and
//   a few style properties;
// - a picture is a short muted "[picture: its alternative text]"; when the
//   caller keeps the pictures, it is a reference of the pane's own scheme
//   instead ("tvpicture:N", N its place in the list handed back) with its
//   caption below it: the listing's address never reaches the text engine,
//   which could load a file or a network address itself;
// - text and entities stay as they were written.
// The reader is linear in the length of the HTML and never recursive.
namespace ListingHtml {

constexpr int maxDepth = 32;
constexpr int maxTableDepth = 5;
// What the layout may cost, in units of a plain paragraph; text and a tag's
// attributes cost one unit per charsPerUnit characters.
constexpr int layoutBudget = 10000;
constexpr int charsPerUnit = 40;
// The plain rest's characters; a line break counts as plainBreakLength of them.
constexpr int plainTextLength = 100000;
constexpr int plainBreakLength = 10;
// Items of one list; more go on in a list of the same kind below it.
constexpr int listItems = 500;

// A picture of the listing: the address it named and its caption (its
// alternative text, else its title; empty for none), both with their character
// references read.
struct Picture {
    QString address, caption;
};
// The scheme of the references to pictures; the pictures referred to at most
// (more go on as their text).
inline constexpr char pictureScheme[] = "tvpicture";
constexpr int maxPictures = 200;

QString bounded(const QString &html);
// The same, each picture with an address a reference "tvpicture:N" to
// `(*pictures)[N]` (appended to what the vector holds), linked to itself so a
// click can open it, its caption below it.
QString bounded(const QString &html, std::vector<Picture> *pictures);

} // namespace ListingHtml
