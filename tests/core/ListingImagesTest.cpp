// The images a listing names: read from its HTML, the image rows a GSAK
// library kept and GrabImages' links in the note, each once, with its caption,
// its place and whether the listing marks it a spoiler.
#include "CoreTest.h"
#include "core/images/ListingImages.h"

#include <QDir>
#include <QUrl>

using ListingImages::Image;
using ListingImages::Place;

namespace {

QString shown(const std::vector<Image> &images)
{
    QStringList out;
    for (const Image &i : images)
        out << i.address + " [" + i.caption + "]" + (i.description.isEmpty() ? "" : " {" + i.description + "}")
                   + (i.spoiler ? " spoiler" : "") + (i.logId.isEmpty() ? "" : " log " + i.logId);
    return out.join(" | ");
}

} // namespace

TEST(ListingImages, TheImagesOfHtmlAsTheListingWroteThem)
{
    const struct {
        const char *html;
        const char *expected;
    } cases[] = {
        {"<p>Look: <img src=\"https://img.example.com/a.jpg\" alt=\"The bridge\"></p>", "https://img.example.com/a.jpg [The bridge]"},
        {"<IMG SRC='http://x.example/b.png' TITLE='Spoiler: the tree'/>", "http://x.example/b.png [Spoiler: the tree] spoiler"},
        {"<img width=10 src=https://x.example/c.gif>", "https://x.example/c.gif []"},
        {"<img src=\"https://x.example/d.jpg?a=1&amp;b=2\" alt=\"A &amp; B\">", "https://x.example/d.jpg?a=1&b=2 [A & B]"},
        {"<img src=\"//cdn.example/e.png\">", "https://cdn.example/e.png []"},
        // Not images of the web: a relative path, data:, javascript:, this machine's files.
        {"<img src=\"pics/f.png\"><img src=\"data:image/png;base64,AAAA\"><img src=\"javascript:alert(1)\">"
         "<img src=\"file:///etc/passwd\"><img alt=\"no source\">", ""},
        {"<b>no image at all</b>", ""},
        {"<img src=\"https://a.example/1.jpg\"><img src=\"https://a.example/2.jpg\" alt=\"second\">",
         "https://a.example/1.jpg [] | https://a.example/2.jpg [second]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shown(ListingImages::fromHtml(QString::fromUtf8(c.html), Place::Description)), c.expected) << c.html;
}

TEST(ListingImages, GsakImageRowsAndTheirSpoilerMarks)
{
    // A row's description (GSAK's iDescription) after a tab: its own words, and a spoiler mark of its own.
    const QString cacheRows = "https://img.example/1.jpg Spoiler photo\nhttps://img.example/2.jpg The view\n"
                              "not-a-link caption\nhttps://img.example/3.jpg\n"
                              "https://img.example/4.jpg Stage 2\tSpoiler:  the box under\nthe bridge\n"
                              "https://img.example/5.jpg\tonly a description\n";
    const QString logRows = "98765 https://img.example/log.jpg\nhttps://img.example/bare.jpg\n"
                            "98766 https://img.example/top.jpg photo\tat the top\n";
    EXPECT_EQ(shown(ListingImages::fromKeptRows(cacheRows, logRows)),
              "https://img.example/1.jpg [Spoiler photo] spoiler | https://img.example/2.jpg [The view] | "
              "https://img.example/3.jpg [] | https://img.example/4.jpg [Stage 2] {Spoiler: the box under} spoiler | "
              "https://img.example/5.jpg [] {only a description} | https://img.example/log.jpg [] log 98765 | "
              "https://img.example/bare.jpg [] | https://img.example/top.jpg [photo] {at the top} log 98766");
}

TEST(ListingImages, GrabImagesLinksAreShownOnlyWhenTheFileIsOnThisMachine)
{
    const QString note = "Photos: file:///home/u/GrabImages/GC1/spoiler1.jpg and file:///home/u/GrabImages/GC1/gone.png "
                         "file:///home/u/notes.txt";
    const auto there = [](const QString &path) { return path.endsWith("spoiler1.jpg") || path.endsWith(".txt"); };
    const auto got = ListingImages::fromNote(note, there);
    EXPECT_EQ(shown(got), "file:///home/u/GrabImages/GC1/spoiler1.jpg [spoiler1] spoiler");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].place, Place::Note);
    EXPECT_EQ(ListingImages::localPath(got[0].address), "/home/u/GrabImages/GC1/spoiler1.jpg");
}

struct ListingImagesLibraryTest : CoreLibraryTest {};

TEST_F(ListingImagesLibraryTest, ACachesImagesFromEveryPlaceOnceInTheOrderTheyStand)
{
    const QString photo = writeFile("final.jpg", "jpeg");
    const QString photoLink = QUrl::fromLocalFile(photo).toString();
    auto &db = lib().connection();
    auto q = db.prepare("insert into waypoints (waypointid, gcid, name, shortdesc, longdesc, longdeschtml, longhtml, usernote, "
                        "cacheimages, logimages) values (1, 'GC1', 'Picture', 'short', 'text', ?1, 'True', ?2, ?3, ?4)");
    ASSERT_TRUE(q && q->isValid()) << db.errorMessage().toStdString();
    q->bindText(1, "<img src=\"https://img.example/desc.jpg\" alt=\"Start\"><img src=\"https://img.example/list.jpg\">");
    q->bindText(2, "My photo " + photoLink + " and a lost one file:///nowhere/x.jpg");
    q->bindText(3, "https://img.example/list.jpg Spoiler\nhttps://img.example/own.png Hint");
    q->bindText(4, "77 https://img.example/logrow.jpg");
    ASSERT_TRUE(q->exec()) << db.errorMessage().toStdString();
    db.execute("insert into logs (logid, gcid, foundtype, foundby, founddate, foundnote) values "
               "(77, 'GC1', 'Found it', 'bob', '2024-01-02 00:00:00', 'Found it! <img src=\"https://img.example/log.jpg\" alt=\"us\">')");
    ASSERT_TRUE(db.commit());

    const auto got = ListingImages::of(lib(), "GC1");
    ASSERT_TRUE(got);
    EXPECT_EQ(shown(*got), "https://img.example/desc.jpg [Start] | https://img.example/list.jpg [Spoiler] spoiler | "
                           "https://img.example/log.jpg [us] log 77 | https://img.example/own.png [Hint] | "
                           "https://img.example/logrow.jpg [] log 77 | " + photoLink + " [final]");
    EXPECT_EQ((*got)[1].place, Place::Description);   // where it stood first; its mark from the image list
    EXPECT_FALSE(ListingImages::of(lib(), "GC404"));
}
