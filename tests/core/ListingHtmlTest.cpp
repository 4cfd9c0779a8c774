// The description's HTML in the bounded form the details pane lays out:
// well-formed, nested no deeper than the limits, no larger than the budget,
// with only harmless elements and attributes, and with every text kept.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "TestFiles.h"
#include "core/library/ListingHtml.h"

namespace {

QString repeated(const QString &s, int n) { return s.repeated(n); }

// What the bounded form is, read by a strict reader of its own: every tag
// closed in order, only the written elements and attributes, links only to
// web and mail addresses.
struct Shape {
    QString fault;   // empty when well-formed and harmless
    int depth = 0, tableDepth = 0, elements = 0;
    QString text;    // everything between the tags
};

Shape shapeOf(const QString &html)
{
    static const QStringList containers = QStringLiteral(
        "a address b big blockquote center cite code dd dfn div dl dt em font h1 h2 h3 h4 h5 h6 i kbd li nobr ol p "
        "pre s samp small span strong sub sup table td th tr tt u ul var").split(' ');
    static const QStringList attributes = QStringLiteral(
        "href align border cellpadding cellspacing width bgcolor color valign colspan rowspan nowrap size face type "
        "dir style src title").split(' ');
    static const QRegularExpression attribute(QStringLiteral("^\\s+([a-z]+)=\"([^\"<>]*)\""));
    Shape s;
    QStringList open;
    int tables = 0;
    for (qsizetype i = 0; i < html.size() && s.fault.isEmpty(); ++i) {
        if (html[i] != '<') {
            if (html[i] == '>')
                s.fault = "a bare >";
            s.text += html[i];
            continue;
        }
        const qsizetype gt = html.indexOf('>', i);
        if (gt < 0) {
            s.fault = "a tag without its end";
            break;
        }
        QString tag = html.mid(i + 1, gt - i - 1);
        i = gt;
        if (tag.startsWith('/')) {
            if (open.isEmpty() || open.last() != tag.mid(1))
                s.fault = "</" + tag.mid(1) + "> closes " + (open.isEmpty() ? "nothing" : open.last());
            else if (open.takeLast() == "table")
                --tables;
            continue;
        }
        const bool selfClosed = tag.endsWith('/');
        if (selfClosed)
            tag.chop(1);
        const QString name = tag.section(' ', 0, 0);
        QString rest = tag.mid(name.size());
        ++s.elements;
        if (name == "br" || name == "hr" || name == "img") {
            if (!selfClosed)
                s.fault = "<" + name + "> not closed";
        } else if (!containers.contains(name) || selfClosed) {
            s.fault = "<" + tag + "> written";
        }
        while (s.fault.isEmpty() && !rest.trimmed().isEmpty()) {
            const QRegularExpressionMatch m = attribute.match(rest);
            if (!m.hasMatch()) {
                s.fault = "attributes " + rest;
                break;
            }
            const QString value = m.captured(2).toLower();
            if (!attributes.contains(m.captured(1)))
                s.fault = "attribute " + m.captured(1);
            else if (m.captured(1) == "href" && !QRegularExpression("^(https?|mailto):|^tvpicture:\\d+$").match(value).hasMatch())
                s.fault = "link to " + value;
            else if (m.captured(1) == "src" && !QRegularExpression("^tvpicture:\\d+$").match(value).hasMatch())
                s.fault = "picture from " + value;
            else if ((m.captured(1) == "src" || m.captured(1) == "title") != (name == "img"))
                s.fault = "attribute " + m.captured(1) + " of " + name;
            else if (value.contains("url(") || value.contains("javascript") || value.contains("expression"))
                s.fault = "value " + value;
            rest = rest.mid(m.capturedLength());
        }
        if (!selfClosed && s.fault.isEmpty()) {
            open.append(name);
            tables += name == "table";
            s.depth = std::max(s.depth, int(open.size()));
            s.tableDepth = std::max(s.tableDepth, tables);
        }
    }
    if (s.fault.isEmpty() && !open.isEmpty())
        s.fault = "<" + open.last() + "> left open";
    return s;
}

// True when each part is found in the text after the one before it.
bool inOrder(const QString &text, const QStringList &parts, QString *missing)
{
    qsizetype from = 0;
    for (const QString &p : parts) {
        const qsizetype at = text.indexOf(p, from);
        if (at < 0) {
            *missing = p;
            return false;
        }
        from = at + p.size();
    }
    return true;
}

const QString formattingNote = "[The rest of this description is too large to show with its formatting; its text follows.]";
const QString cutNote = "[The rest of this description is too long to show here.]";

// What the bounds let through at most: written elements cost a budget unit or
// more, text a unit per charsPerUnit characters, and the plain rest (text and
// line breaks) is cut.
void expectWithinBounds(const Shape &s)
{
    using namespace ListingHtml;
    EXPECT_TRUE(s.fault.isEmpty()) << s.fault.toStdString();
    EXPECT_LE(s.depth, maxDepth);
    EXPECT_LE(s.tableDepth, maxTableDepth);
    EXPECT_LE(s.elements, layoutBudget + plainTextLength / plainBreakLength + 10);
    EXPECT_LE(s.text.size(), qsizetype(layoutBudget) * charsPerUnit + plainTextLength + 1000);
}

} // namespace

TEST(ListingHtml, HostileListingsComeOutBoundedWithTheirText)
{
    // Each level's text, so that the text of the levels cut is seen to stay.
    const auto nestedTables = [](int levels) {
        QString html;
        for (int i = 0; i < levels; ++i)
            html += QStringLiteral("<table><tr><td>level%1 ").arg(i);
        return html + "deep" + repeated("</td></tr></table>", levels) + "after";
    };
    const auto nested = [](const QString &open, const QString &close, int levels) {
        return repeated(open, levels) + "deep" + repeated(close, levels) + "after";
    };
    struct Case {
        const char *what;
        QString html;
        QStringList kept;
    };
    const std::vector<Case> cases = {
        {"3,000 nested tables", nestedTables(3000), {"level0", "level4", "level5", "level2999", "deep", "after"}},
        {"22 nested tables, 730 bytes", repeated("<table><tr><td>", 22) + "deep" + repeated("</td></tr></table>", 22),
         {"deep"}},
        {"3,000 tables without cells", repeated("<table>", 3000) + "deep", {"deep"}},
        {"100,000 nested div", nested("<div>", "</div>", 100000), {"deep", "after"}},
        {"50,000 nested lists", nested("<ul><li>", "</li></ul>", 50000), {"deep", "after"}},
        {"200,000 nested b", nested("<b>", "</b>", 200000), {"deep", "after"}},
        {"20,000 nested blockquote", nested("<blockquote>", "</blockquote>", 20000), {"deep", "after"}},
        {"10,000 unclosed p, li and font", repeated("<p><li><font color=red>x", 10000) + "end", {"x", "end"}},
        {"a style sheet linked the HTML way",
         "<p>before</p><link rel=\"stylesheet\" href=\"x.css\"><meta charset=utf-8><p>after the style sheet</p>",
         {"before", "after the style sheet"}},
        {"unclosed tags", "<div><p>one<b>two<table><tr><td>three<ul><li>four<li>five<a href='https://x.org'>six",
         {"one", "two", "three", "four", "five", "six"}},
        {"script in attributes",
         "<a href=\"javascript:alert(1)\" onclick=\"steal()\">click</a><div style=\"background:url(javascript:x)\">y</div>"
         "<img src=\"javascript:x\" onerror=\"x()\"><a href=\" JaVa&#x53;cript:x\">z</a><p style=\"width: expression(x)\">w</p>",
         {"click", "y", "z", "w"}},
        {"a large picture", "<img src=\"big.png\" width=\"3000\" height=\"3000\" alt=\"Trailhead\">",
         {"[picture: Trailhead]"}},
        {"a tag the text ends in", "<p>text <a href=\"https://x.org", {"text"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = ListingHtml::bounded(c.html);
        const Shape s = shapeOf(out);
        expectWithinBounds(s);
        QString missing;
        EXPECT_TRUE(inOrder(s.text, c.kept, &missing)) << "missing: " << missing.toStdString();
        EXPECT_FALSE(out.contains("javascript", Qt::CaseInsensitive));
    }
}

// Any soup of tags, broken ones and stray ends among them, comes out well-formed and within the depths.
TEST(ListingHtml, AnySoupComesOutWellFormed)
{
    const QStringList pieces = {
        "<table>", "<table border=1>", "<tr>", "<td>", "<th colspan=2>", "</td>", "</th>", "</tr>", "</table>",
        "<tbody>", "<caption>", "<p>", "</p>", "<li>", "</li>", "<ul>", "</ul>", "<ol>", "</ol>", "<dl>", "<dt>",
        "<dd>", "<b>", "</b>", "<i>", "</i>", "<font color=red>", "</font>", "<a href='https://x.org'>", "</a>",
        "<div>", "</div>", "<pre>", "</pre>", "<h1>", "</h1>", "<blockquote>", "</blockquote>", "<center>",
        "<img alt=pic>", "<br>", "<hr>", "<link href=x>", "<script>", "</script>", "<style>", "</style>",
        "<textarea>", "</textarea>", "<!--", "-->", "<!", "<", ">", "/", "=", "\"", "'", "&amp;", "&", " ",
        "\n", "word", "<span style='color: red'>", "</span>", "<section>", "</section>", "<form>", "</form>"};
    std::mt19937 rng(11);
    std::uniform_int_distribution<qsizetype> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 400);
    for (int round = 0; round < 3000; ++round) {
        QString html;
        for (int n = length(rng); n > 0; --n)
            html += pieces[piece(rng)];
        const Shape s = shapeOf(ListingHtml::bounded(html));
        ASSERT_TRUE(s.fault.isEmpty()) << s.fault.toStdString() << " in " << html.toStdString();
        ASSERT_LE(s.depth, ListingHtml::maxDepth);
        ASSERT_LE(s.tableDepth, ListingHtml::maxTableDepth);
    }
}

TEST(ListingHtml, TablesNestedTooDeepGoOnAsLines)
{
    QString html;
    for (int i = 0; i < 8; ++i)
        html += QStringLiteral("<table><tr><td>a%1<td>b%1").arg(i);
    const Shape s = shapeOf(ListingHtml::bounded(html));
    ASSERT_TRUE(s.fault.isEmpty()) << s.fault.toStdString();
    EXPECT_EQ(s.tableDepth, ListingHtml::maxTableDepth);
    // The levels kept are cells; a cut level's cells stand in one line, a blank between them.
    const QString tail = QString(s.text).remove(QRegularExpression("^.*b4"));
    EXPECT_EQ(tail, "a5 b5a6 b6a7 b7");
    EXPECT_TRUE(ListingHtml::bounded(html).contains("b4<br/>a5 b5<br/>a6 b6<br/>a7 b7"));
}

TEST(ListingHtml, WritesWhatABrowserReads)
{
    const std::pair<const char *, const char *> cases[] = {
        // paragraphs, items and cells end where a browser ends them
        {"<p>one<p>two<div>three</div>", "<p>one</p><p>two</p><div>three</div>"},
        {"<ul><li>a<li>b<ul><li>b1<li>b2</ul><li>c</ul>",
         "<ul><li>a</li><li>b<ul><li>b1</li><li>b2</li></ul></li><li>c</li></ul>"},
        {"<dl><dt>term<dd>meaning<dt>next</dl>", "<dl><dt>term</dt><dd>meaning</dd><dt>next</dt></dl>"},
        {"<table><tr><td>a<td>b<tr><th>c</table>", "<table><tr><td>a</td><td>b</td></tr><tr><th>c</th></tr></table>"},
        {"<a href=\"https://a.org\">one<a href=\"https://b.org\">two</a>",
         "<a href=\"https://a.org\">one</a><a href=\"https://b.org\">two</a>"},
        // content between a table's rows gets a cell; a table where a cell should be ends the table
        {"<table>loose<tr>row text<td>cell</table>",
         "<table><tr><td>loose</td></tr><tr><td>row text</td><td>cell</td></tr></table>"},
        {"<table><table>t</table>", "<table></table><table><tr><td>t</td></tr></table>"},
        // an end tag reaches no further than its table; stray ones are left out
        {"<table><tr><td>x</div></b></td></tr></table>", "<table><tr><td>x</td></tr></table>"},
        {"<div><table><tr><td>in</div></table></div>out</div>", "<div><table><tr><td>in</td></tr></table></div>out"},
        {"<table><tr><td><div>x</table>y", "<table><tr><td><div>x</div></td></tr></table>y"},
        {"<b>1<i>2</b>3</i>", "<b>1<i>2</i></b>3"},
        {"<td>stray</td> <tr>row</tr></p>", "stray row"},
        {"<ul><li>a</ul><li>stray item", "<ul><li>a</li></ul>stray item"},
        // void elements closed; names in any case
        {"<br></br><hr>x<p/>y", "<br/><br/><hr/>x<p>y</p>"},
        {"<SPAN>x</SPAN><Center>c</CENTER><strike>s</strike><section>d</section>",
         "<span>x</span><center>c</center><s>s</s><div>d</div>"},
        // text and entities as written; a lone "<" is text
        {"&eacute;t&eacute; &lt;b&gt; a < b & c", "&eacute;t&eacute; &lt;b&gt; a &lt; b & c"},
        // what is left out: scripts and style sheets with their text, comments, embedded things and forms
        {"<p>before<script src=x.js></script><style>p {}</style>after<iframe src=x>frame</iframe><title>t</title> end",
         "<p>beforeafter end</p>"},
        {"<script>document.write('<p>')", ""},
        {"<object data=x><param name=a value=b><embed src=x>fallback</object><form action=x><input value=v>"
         "<button>b</button></form>",
         "fallbackb"},
        {"<p>a<!-- <b>not</b> -->b<!-->c<!--->d<?php x ?>e<!DOCTYPE html>f</p>", "<p>abcdef</p>"},
        {"<html><head><style>x</style></head><body bgcolor=red>body</body></html>", "body"},
        {"<textarea>a <b> c</textarea>", "<pre>a &lt;b&gt; c</pre>"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ListingHtml::bounded(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(ListingHtml, KeepsOnlyHarmlessAttributes)
{
    const std::pair<const char *, const char *> cases[] = {
        {"<a href=\"https://x.org/?a=1&amp;b=2\" onclick=\"x()\" target=_blank>t</a>",
         "<a href=\"https://x.org/?a=1&amp;b=2\">t</a>"},
        {"<a href=\"HTTP://x.org\">t</a><a href=mailto:me@x.org>m</a>",
         "<a href=\"HTTP://x.org\">t</a><a href=\"mailto:me@x.org\">m</a>"},
        // links to anything else keep their text only
        {"<a href=\"javascript:alert(1)\">1</a><a href=\"  jav&#x61;script:x\">2</a><a href=\"java&Tab;script:x\">3</a>"
         "<a href=\"data:text/html,x\">4</a><a href=\"file:///etc/passwd\">5</a><a href=\"page.html\">6</a>"
         "<a name=top>7</a>",
         "1234567"},
        {"<table border=1 cellpadding=\"4\" cellspacing=2 width=\"80%\" bgcolor=#ffeecc align=center background=x.png>"
         "<tr bgcolor=white valign=top><td colspan=2 rowspan=3 width=200 align=right nowrap>x</td></tr></table>",
         "<table align=\"center\" border=\"1\" cellpadding=\"4\" cellspacing=\"2\" width=\"80%\" bgcolor=\"#ffeecc\">"
         "<tr bgcolor=\"white\" valign=\"top\"><td colspan=\"2\" rowspan=\"3\" align=\"right\" width=\"200\" "
         "nowrap=\"nowrap\">x</td></tr></table>"},
        // sizes out of bounds are left out
        {"<table width=100000 border=500 cellpadding=9999><tr><td colspan=100000 width=\"500%\">x</td></tr></table>",
         "<table><tr><td>x</td></tr></table>"},
        {"<font color=\"ff0000\" size=\"+2\" face=\"Comic Sans MS, cursive\">f</font><font size=99 color=\"red;x\">g</font>",
         "<font size=\"+2\" color=\"#ff0000\" face=\"Comic Sans MS, cursive\">f</font><font>g</font>"},
        {"<p align=CENTER dir=rtl class=x id=y>p</p><ol type=A start=5><li>i</li></ol><hr width=50% size=9>",
         "<p align=\"center\" dir=\"rtl\">p</p><ol type=\"A\"><li>i</li></ol><hr width=\"50%\"/>"},
        // style: colours, weight, alignment and a sane size; nothing that loads or computes
        {"<span style=\"color: red; font-weight: bold; font-size: 14px; text-align: center\">s</span>",
         "<span style=\"color: red; font-weight: bold; font-size: 14px; text-align: center\">s</span>"},
        {"<span style=\"background: url(http://x/y.png); color: expression(alert(1)); font-size: 900px; "
         "background-image: url(x); position: fixed; color: rgb(1,2,3)\">s</span>",
         "<span style=\"color: rgb(1,2,3)\">s</span>"},
        {"<div style=\"font-family: &quot;Arial&quot;; color: #00f !important\">d</div>",
         "<div style=\"font-family: 'Arial'; color: #00f\">d</div>"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ListingHtml::bounded(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(ListingHtml, APictureIsItsAlternativeText)
{
    const std::pair<const char *, const char *> cases[] = {
        {"<img src=\"http://x.org/a.jpg\" width=\"900\" height=\"600\" alt=\"The bridge\">",
         "<span style=\"color: gray\">[picture: The bridge]</span>"},
        {"<img src=a.png><IMG SRC=b.png alt=\"\"/>",
         "<span style=\"color: gray\">[picture]</span><span style=\"color: gray\">[picture]</span>"},
        {"<image src=x alt=\"Fish &amp; chips <3\">", "<span style=\"color: gray\">[picture: Fish &amp; chips &lt;3]</span>"},
        {"<a href=\"https://x.org\"><img src=y alt=\"  logo\n of the club \"></a>",
         "<a href=\"https://x.org\"><span style=\"color: gray\">[picture: logo of the club]</span></a>"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ListingHtml::bounded(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// Kept as references, a picture reaches the text engine only by our own scheme:
// its address stays with the caller, its caption is text, and it comes below it.
TEST(ListingHtml, APictureKeptIsAReferenceWithItsCaption)
{
    struct Case {
        const char *html;
        const char *out;
        std::vector<std::pair<const char *, const char *>> pictures;   // address, caption
    };
    const Case cases[] = {
        {"<p>Look<img src=\"https://x.org/a.jpg\" alt=\"The bridge\">here</p>",
         "<p>Look<a href=\"tvpicture:0\"><img src=\"tvpicture:0\" title=\"The bridge\"/></a><br/>"
         "<span style=\"color: gray\">The bridge</span><br/>here</p>",
         {{"https://x.org/a.jpg", "The bridge"}}},
        // the title when there is no alternative text; none: no caption line
        {"<img src=' file:///home/me/Spoiler.JPG ' title=\"Spoiler 1\"><img src=b.png>",
         "<a href=\"tvpicture:0\"><img src=\"tvpicture:0\" title=\"Spoiler 1\"/></a><br/>"
         "<span style=\"color: gray\">Spoiler 1</span><br/>"
         "<a href=\"tvpicture:1\"><img src=\"tvpicture:1\" title=\"\"/></a><br/>",
         {{"file:///home/me/Spoiler.JPG", "Spoiler 1"}, {"b.png", ""}}},
        // a hostile caption and address stay text: quotes, tags and a script address never leave the reference
        {"<img src=\"javascript:alert(1)&amp;x\" alt='say \"hi\" <b>now</b>'>",
         "<a href=\"tvpicture:0\"><img src=\"tvpicture:0\" title=\"say &quot;hi&quot; &lt;b&gt;now&lt;/b&gt;\"/></a><br/>"
         "<span style=\"color: gray\">say \"hi\" &lt;b&gt;now&lt;/b&gt;</span><br/>",
         {{"javascript:alert(1)&x", "say \"hi\" <b>now</b>"}}},
        // a picture without an address is its text, as before
        {"<img alt=\"Lost\">", "<span style=\"color: gray\">[picture: Lost]</span>", {}},
        // the caption handed back is read as text (the written one keeps its references for the engine)
        {"<img src=c.gif alt=\"Fish &amp; chips\">",
         "<a href=\"tvpicture:0\"><img src=\"tvpicture:0\" title=\"Fish &amp; chips\"/></a><br/>"
         "<span style=\"color: gray\">Fish &amp; chips</span><br/>",
         {{"c.gif", "Fish & chips"}}},
    };
    for (const Case &c : cases) {
        std::vector<ListingHtml::Picture> pictures;
        const QString out = ListingHtml::bounded(QString::fromUtf8(c.html), &pictures);
        EXPECT_EQ(out, QString::fromUtf8(c.out)) << c.html;
        EXPECT_EQ(shapeOf(out).fault, QString()) << c.html;
        ASSERT_EQ(pictures.size(), c.pictures.size()) << c.html;
        for (size_t i = 0; i < pictures.size(); ++i) {
            EXPECT_EQ(pictures[i].address, QString::fromUtf8(c.pictures[i].first)) << c.html;
            EXPECT_EQ(pictures[i].caption, QString::fromUtf8(c.pictures[i].second)) << c.html;
        }
    }
}

// A listing of thousands of pictures stays within the bounds: the first are
// references, the rest their text, and the references count up from what the
// caller already holds (the long and the short description share one list).
TEST(ListingHtml, ManyPicturesStayWithinTheBounds)
{
    std::vector<ListingHtml::Picture> pictures{{"first.png", "kept before"}};
    const QString out = ListingHtml::bounded(QStringLiteral("<img src=x.png alt=\"p\">").repeated(5000), &pictures);
    const Shape s = shapeOf(out);
    expectWithinBounds(s);
    ASSERT_EQ(pictures.size(), size_t(ListingHtml::maxPictures) + 1);
    EXPECT_TRUE(out.startsWith("<a href=\"tvpicture:1\">"));
    EXPECT_TRUE(out.contains(QStringLiteral("tvpicture:%1\"").arg(ListingHtml::maxPictures)));
    EXPECT_FALSE(out.contains(QStringLiteral("tvpicture:%1\"").arg(ListingHtml::maxPictures + 1)));
    EXPECT_TRUE(out.contains("[picture: p]"));
    EXPECT_FALSE(out.contains("x.png"));
}

TEST(ListingHtml, ALongListingGoesOnAsTextAndIsCutWithANote)
{
    // Many paragraphs: formatted while the budget lasts, then text line by line, then cut.
    QString html;
    for (int i = 0; i < 60000; ++i)
        html += QStringLiteral("<p>para%1</p>").arg(i);
    const QString out = ListingHtml::bounded(html);
    const Shape s = shapeOf(out);
    expectWithinBounds(s);
    ASSERT_EQ(out.count(formattingNote), 1);
    ASSERT_EQ(out.count(cutNote), 1);
    EXPECT_TRUE(out.endsWith(cutNote + "</i></p>"));
    const QString formatted = out.left(out.indexOf(formattingNote));
    const QString plain = out.mid(out.indexOf(formattingNote));
    EXPECT_GT(formatted.count("<p>"), 1000);
    EXPECT_EQ(plain.count("<p"), 1) << "only the note of the cut is a paragraph";
    // Every paragraph up to the cut, in order, and none after it.
    const QStringList numbers = QString(s.text).remove(formattingNote).remove(cutNote).split("para", Qt::SkipEmptyParts);
    ASSERT_GT(numbers.size(), 3000);
    for (int i = 0; i < numbers.size() - 1; ++i)
        ASSERT_EQ(numbers[i], QString::number(i));
    EXPECT_LT(numbers.size(), 60000);

    // One long text: cut, and a word of thousands of letters may break.
    const QString text = ListingHtml::bounded(repeated("lorem ipsum ", 500000) + repeated("x", 5000));
    EXPECT_TRUE(text.endsWith(cutNote + "</i></p>"));
    EXPECT_LE(text.size(), qsizetype(ListingHtml::layoutBudget) * ListingHtml::charsPerUnit + ListingHtml::plainTextLength + 1000);
    const QString word = ListingHtml::bounded(repeated("x", 5000));
    EXPECT_EQ(QString(word).remove(QChar(0x200B)), repeated("x", 5000));
    EXPECT_GE(word.count(QChar(0x200B)), 4);

    // A long list goes on in lists of the same kind, every item kept.
    const QString list = ListingHtml::bounded("<ol type=a>" + repeated("<li>item", 1200) + "</ol>");
    EXPECT_EQ(list.count("<li>"), 1200);
    EXPECT_EQ(list.count("<ol"), 1200 / ListingHtml::listItems + 1);
    EXPECT_TRUE(shapeOf(list).fault.isEmpty());
}

// A real listing keeps its words, in their order; only its pictures turn into their text.
TEST(ListingHtml, RealListingsKeepTheirText)
{
    const QString folder = realDataPath(QString());
    if (!QDir(folder).exists())
        GTEST_SKIP() << "the shared real geocache files are not here: " << folder.toStdString();
    const auto words = [](QString html) {
        html.remove(QRegularExpression("<(script|style)\\b.*?</\\1>", QRegularExpression::CaseInsensitiveOption
                                                                          | QRegularExpression::DotMatchesEverythingOption));
        html.remove(QRegularExpression("\\[picture[^\\]]*\\]\\]?"));
        html.replace(QRegularExpression("<[^>]*>"), " ");
        return html.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    };
    int listings = 0;
    for (const char *file : {"GC7FA4.gpx", "GCGCA8.gpx", "GCGCA8_nasty.gpx", "tc2012.gpx"}) {
        QFile f(realDataPath(QLatin1String(file)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        QXmlStreamReader xml(&f);
        while (!xml.atEnd()) {
            if (!xml.readNextStartElement() || !xml.name().endsWith(QLatin1String("_description"))
                || xml.attributes().value("html").compare(QLatin1String("true"), Qt::CaseInsensitive) != 0)
                continue;
            const QString html = xml.readElementText();
            SCOPED_TRACE(std::string(file) + ": " + html.left(60).toStdString());
            const QString out = ListingHtml::bounded(html);
            const Shape s = shapeOf(out);
            EXPECT_TRUE(s.fault.isEmpty()) << s.fault.toStdString();
            EXPECT_EQ(words(out), words(html));
            EXPECT_FALSE(out.contains("[The rest of this description"));
            ++listings;
        }
    }
    EXPECT_GE(listings, 6);
}
