#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "core/library/ThreadParseGPX.h"

namespace {

QString stripped(QString text)
{
    ThreadParseGPX::stripHtml(text);
    return text;
}

// The rule word for word: each element name in turn, its opening tags and
// then its closing tags, then every "&nbsp;".
QString byTheRule(QString text)
{
    static const auto patterns = [] {
        std::vector<QRegularExpression> p;
        const QStringList names = QStringLiteral("p,hr,br,u,b,i,table,tr,td,th,a,div,img,em,strong,font,center,ul,li,"
                                                 "ol,h1,h2,h3,h4,h5,h6,head,body,form,input,span,col")
                                      .split(',');
        for (const QString &n : names) {
            p.emplace_back("<" + n + "\\b[^>]*>", QRegularExpression::CaseInsensitiveOption);
            p.emplace_back("</" + n + ">", QRegularExpression::CaseInsensitiveOption);
        }
        return p;
    }();
    for (const QRegularExpression &re : patterns)
        text.remove(re);
    return text.remove("&nbsp;", Qt::CaseInsensitive);
}

TEST(StripHtml, RemovesTheListedTagsOnly)
{
    const std::pair<const char *, const char *> cases[] = {
        {"<P class=\"x\">Go&nbsp;north<BR/>then</p>", "Gonorththen"},
        {"<pre>keep</pre><sup>2</sup><script>x()</script>", "<pre>keep</pre><sup>2</sup><script>x()</script>"},
        {"<b>bold</b> <body bgcolor=red><br>", "bold "},
        {"<bx>not b</bx> <p>a</p >", "<bx>not b</bx> a</p >"},
        {"<h1>Title</h1><h7>x</h7>", "Title<h7>x</h7>"},
        {"a &lt; b &NBSP;&amp; <!-- note --> <p", "a &lt; b &amp; <!-- note --> <p"},
        {"<img src=\"a.jpg\" alt=\"x\" /><a href='u'>link</a>", "link"},
        {"line\n<br>\nnext", "line\n\nnext"},
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(stripped(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(StripHtml, GivesTheNameByNameResultForAnyText)
{
    // Pieces that make tags, broken tags, tags inside tags and tags that
    // removals join together ("<<b>p>", "<b <p>>").
    const QStringList pieces = {"<", ">", "/", "p", "b", "r", "e", " ", "a", "&nbsp;", "x", "P", "B", "h1", "i",
                                "img", "=", "\"", QString(QChar(0x017F)), "pan", "s", "\n", "&"};
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> piece(0, int(pieces.size()) - 1), length(0, 24);
    for (int i = 0; i < 30000; ++i) {
        QString text;
        for (int n = length(rng); n > 0; --n)
            text += pieces[piece(rng)];
        ASSERT_EQ(stripped(text), byTheRule(text)) << text.toStdString();
    }
}

} // namespace
