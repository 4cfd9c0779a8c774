#include "core/library/ListingHtml.h"

#include <QStringList>

#include <algorithm>

#include <array>
#include <string_view>
#include <vector>

namespace ListingHtml {

namespace {

// The elements that are written; everything else is read and left out.
enum class Tag : unsigned char {
    A, Address, B, Big, Blockquote, Br, Center, Cite, Code, Dd, Dfn, Div, Dl, Dt, Em, Font,
    H1, H2, H3, H4, H5, H6, Hr, I, Img, Kbd, Li, Nobr, Ol, P, Pre, S, Samp, Small, Span,
    Strong, Sub, Sup, Table, Td, Th, Tr, Tt, U, Ul, Var,
    Count
};
constexpr int tagCount = int(Tag::Count);

constexpr std::array<const char *, tagCount> tagNames = {
    "a", "address", "b", "big", "blockquote", "br", "center", "cite", "code", "dd", "dfn", "div", "dl", "dt", "em",
    "font", "h1", "h2", "h3", "h4", "h5", "h6", "hr", "i", "img", "kbd", "li", "nobr", "ol", "p", "pre", "s", "samp",
    "small", "span", "strong", "sub", "sup", "table", "td", "th", "tr", "tt", "u", "ul", "var"};

// What becomes of an element's tags and content.
enum class Disposition : unsigned char {
    Write,      // written as its Tag
    Ignore,     // its tags are left out, its content is read as usual
    Skip,       // left out with everything up to its end tag (script, style)
    AsText,     // its content up to its end tag is text (textarea, xmp), written as Pre
};

struct Element {
    Tag tag = Tag::Count;
    Disposition disposition = Disposition::Ignore;
};

using Names = std::vector<std::pair<std::string_view, Element>>;

// Every element name read, sorted.
const Names &elements()
{
    static const Names table = [] {
        Names h;
        for (int t = 0; t < tagCount; ++t)
            h.push_back({tagNames[size_t(t)], {Tag(t), Disposition::Write}});
        const auto as = [&h](Element e, std::initializer_list<const char *> names) {
            for (const char *n : names)
                h.push_back({n, e});
        };
        as({Tag::S, Disposition::Write}, {"strike", "del"});
        as({Tag::U, Disposition::Write}, {"ins"});
        as({Tag::Ul, Disposition::Write}, {"menu", "dir"});
        as({Tag::Pre, Disposition::Write}, {"listing"});
        as({Tag::Img, Disposition::Write}, {"image"});
        as({Tag::Div, Disposition::Write}, {"section", "article", "header", "footer", "nav", "main", "aside", "figure",
                                            "figcaption", "details", "summary", "fieldset", "legend", "hgroup", "dialog",
                                            "search"});
        as({Tag::Count, Disposition::Skip}, {"script", "style", "title", "iframe", "noembed", "noframes", "template"});
        as({Tag::Pre, Disposition::AsText}, {"textarea", "xmp"});
        std::sort(h.begin(), h.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
        return h;
    }();
    return table;
}

Element element(QStringView name)
{
    char lower[12];
    if (name.size() > qsizetype(sizeof lower))
        return {};
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name[i].unicode();
        if (u >= 128)
            return {};
        lower[i] = char(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
    }
    const std::string_view key(lower, size_t(name.size()));
    const Names &names = elements();
    const auto at = std::lower_bound(names.begin(), names.end(), key,
                                     [](const auto &entry, std::string_view k) { return entry.first < k; });
    return at != names.end() && at->first == key ? at->second : Element{};
}

bool isBlock(Tag t)
{
    switch (t) {
    case Tag::Address: case Tag::Blockquote: case Tag::Center: case Tag::Dd: case Tag::Div: case Tag::Dl:
    case Tag::Dt: case Tag::H1: case Tag::H2: case Tag::H3: case Tag::H4: case Tag::H5: case Tag::H6:
    case Tag::Hr: case Tag::Li: case Tag::Ol: case Tag::P: case Tag::Pre: case Tag::Table: case Tag::Tr:
    case Tag::Ul: case Tag::Br:
        return true;
    default:
        return false;
    }
}

// A start tag of these ends an open paragraph.
bool closesParagraph(Tag t)
{
    return isBlock(t) && t != Tag::Tr && t != Tag::Br;
}

bool isCellOrTable(Tag t) { return t == Tag::Table || t == Tag::Td || t == Tag::Th; }

// An open list item ends at the next item unless one of these lies between.
bool endsItemScope(Tag t)
{
    switch (t) {
    case Tag::Ul: case Tag::Ol: case Tag::Dl: case Tag::Table: case Tag::Td: case Tag::Th: case Tag::Blockquote:
    case Tag::Center: case Tag::Dd: case Tag::Dt: case Tag::Li: case Tag::Pre:
    case Tag::H1: case Tag::H2: case Tag::H3: case Tag::H4: case Tag::H5: case Tag::H6:
        return true;
    default:
        return false;
    }
}

// What laying an element out costs, in units of a plain paragraph.
double kindCost(Tag t)
{
    switch (t) {
    case Tag::Table: return 4;
    case Tag::Tr: case Tag::Td: case Tag::Th: case Tag::Li: return 2;
    default: return 1;
    }
}

double units(qsizetype characters)
{
    return double(characters) / charsPerUnit;
}

// Each level of tables around it about doubles what content costs to lay out.
double tableWeight(int tables)
{
    return tables <= 1 ? 1.0 : double(1 << (tables - 1));
}

// ---------------------------------------------------------------- attributes

struct Attribute {
    QStringView name, value;
};
using Attributes = std::vector<Attribute>;

const Attribute *find(const Attributes &attrs, QAnyStringView name)
{
    for (const Attribute &a : attrs)
        if (QAnyStringView::compare(a.name, name, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

QStringView attribute(const Attributes &attrs, const char *name)
{
    const Attribute *a = find(attrs, QLatin1String(name));
    return a ? a->value : QStringView();
}

int digitValue(QChar c, bool hex)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (hex && u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (hex && u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// An attribute's value with its character references read (numeric ones and
// the few names a value needs); others stay as written.
QString decoded(QStringView v)
{
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] != QLatin1Char('&')) {
            out += v[i];
            continue;
        }
        qsizetype j = i + 1;
        if (j < v.size() && v[j] == QLatin1Char('#')) {
            ++j;
            const bool hex = j < v.size() && (v[j] == QLatin1Char('x') || v[j] == QLatin1Char('X'));
            if (hex)
                ++j;
            const qsizetype digits = j;
            char32_t code = 0;
            for (int d; j < v.size() && j - digits < 8 && (d = digitValue(v[j], hex)) >= 0; ++j)
                code = code * (hex ? 16 : 10) + char32_t(d);
            if (j > digits) {
                if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                    code = 0xFFFD;
                out += QString::fromUcs4(&code, 1);
                i = (j < v.size() && v[j] == QLatin1Char(';')) ? j : j - 1;
                continue;
            }
        } else {
            static const std::pair<const char *, QChar> named[] = {
                {"amp;", QLatin1Char('&')}, {"lt;", QLatin1Char('<')},  {"gt;", QLatin1Char('>')},
                {"quot;", QLatin1Char('"')}, {"apos;", QLatin1Char('\'')}, {"nbsp;", QChar(0xA0)},
                {"Tab;", QLatin1Char('\t')}, {"NewLine;", QLatin1Char('\n')}, {"colon;", QLatin1Char(':')}};
            bool found = false;
            for (const auto &[name, c] : named) {
                if (v.mid(j).startsWith(QLatin1String(name))) {
                    out += c;
                    i = j + qsizetype(qstrlen(name)) - 1;
                    found = true;
                    break;
                }
            }
            if (found)
                continue;
        }
        out += v[i];
    }
    return out;
}

// The leading whole number of a value ("12px" is 12), or -1.
int leadingNumber(const QString &v)
{
    qsizetype i = 0;
    while (i < v.size() && v[i].isSpace())
        ++i;
    int n = 0;
    const qsizetype first = i;
    for (; i < v.size() && v[i] >= QLatin1Char('0') && v[i] <= QLatin1Char('9') && i - first < 6; ++i)
        n = n * 10 + (v[i].unicode() - '0');
    return i > first ? n : -1;
}

QString boundedNumber(const QString &v, int low, int high)
{
    const int n = leadingNumber(v);
    return n >= low && n <= high ? QString::number(n) : QString();
}

constexpr int maxPixels = 1200;

QString width(const QString &v)
{
    const int n = leadingNumber(v);
    if (n < 1)
        return {};
    if (v.trimmed().endsWith(QLatin1Char('%')))
        return n <= 100 ? QString::number(n) + QLatin1Char('%') : QString();
    return n <= maxPixels ? QString::number(n) : QString();
}

bool isHex(QStringView s)
{
    for (QChar c : s)
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return false;
    return true;
}

bool isAsciiLetters(QStringView s)
{
    for (QChar c : s)
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    return !s.isEmpty();
}

QString color(QString v)
{
    v = v.trimmed();
    if (v.startsWith(QLatin1Char('#')) && (v.size() == 4 || v.size() == 7) && isHex(QStringView(v).mid(1)))
        return v;
    if (v.size() == 6 && isHex(v))
        return QLatin1Char('#') + v;
    if (v.size() <= 20 && isAsciiLetters(v))
        return v.toLower();
    return {};
}

QString oneOf(const QString &v, std::initializer_list<const char *> allowed)
{
    const QString w = v.trimmed().toLower();
    for (const char *a : allowed)
        if (w == QLatin1String(a))
            return w;
    return {};
}

// A link the pane may hand to the desktop: http, https and mailto only.
QString link(const QString &v)
{
    QString url;
    url.reserve(v.size());
    for (QChar c : v)
        if (c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            url += c;
    qsizetype from = 0, to = url.size();
    while (from < to && url[from].unicode() <= 0x20)
        ++from;
    while (to > from && url[to - 1].unicode() <= 0x20)
        --to;
    url = url.mid(from, to - from);
    if (url.size() > 2048)
        return {};
    const QString scheme = url.section(QLatin1Char(':'), 0, 0).toLower();
    if (!url.contains(QLatin1Char(':'))
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")))
        return {};
    return url;
}

QString fontSize(const QString &v)
{
    const QString w = v.trimmed().toLower();
    for (const char *k : {"xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large", "smaller", "larger"})
        if (w == QLatin1String(k))
            return w;
    static const std::pair<const char *, double> units[] = {{"px", 48}, {"pt", 36}, {"em", 3}, {"rem", 3}, {"%", 300}};
    for (const auto &[unit, most] : units) {
        if (!w.endsWith(QLatin1String(unit)))
            continue;
        bool ok = false;
        const double n = w.chopped(qsizetype(qstrlen(unit))).trimmed().toDouble(&ok);
        return ok && n > 0 && n <= most ? w : QString();
    }
    return {};
}

// The style properties that only colour, weigh or align text.
QString style(const QString &v)
{
    static const char *const allowed[] = {"color", "background-color", "font-weight", "font-style", "text-decoration",
                                          "text-align", "vertical-align", "font-family", "font-size"};
    QStringList kept;
    for (const QString &declaration : v.split(QLatin1Char(';'))) {
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString property = declaration.left(colon).trimmed().toLower();
        QString value = declaration.mid(colon + 1).trimmed();
        if (value.endsWith(QLatin1String("!important"), Qt::CaseInsensitive))
            value = value.chopped(10).trimmed();
        if (std::find_if(std::begin(allowed), std::end(allowed), [&](const char *a) { return property == QLatin1String(a); })
                == std::end(allowed)
            || value.isEmpty() || value.size() > 100)
            continue;
        bool plain = true;
        for (QChar c : value)
            plain = plain && (c.isLetterOrNumber() || QStringLiteral(" #%.,-'\"()").contains(c));
        if (!plain)
            continue;
        if (value.contains(QLatin1Char('('))
            && !(value.startsWith(QLatin1String("rgb("), Qt::CaseInsensitive)
                 || value.startsWith(QLatin1String("rgba("), Qt::CaseInsensitive)))
            continue;
        if (property == QLatin1String("font-size") && (value = fontSize(value)).isEmpty())
            continue;
        value.replace(QLatin1Char('"'), QLatin1Char('\''));
        kept.append(property + QStringLiteral(": ") + value);
        if (kept.size() == 10)
            break;
    }
    return kept.join(QStringLiteral("; "));
}

// The attributes an element keeps, each with a blank before it.
QString keptAttributes(Tag tag, const Attributes &attrs)
{
    QString out;
    const auto put = [&out](const char *name, const QString &value) {
        if (!value.isEmpty())
            out += QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + value.toHtmlEscaped() + QLatin1Char('"');
    };
    const auto value = [&attrs](const char *name) { return decoded(attribute(attrs, name)); };
    switch (tag) {
    case Tag::A:
        put("href", link(value("href")));
        break;
    case Tag::Table:
        put("align", oneOf(value("align"), {"left", "right", "center"}));
        put("border", boundedNumber(value("border"), 0, 10));
        put("cellpadding", boundedNumber(value("cellpadding"), 0, 50));
        put("cellspacing", boundedNumber(value("cellspacing"), 0, 50));
        put("width", width(value("width")));
        put("bgcolor", color(value("bgcolor")));
        break;
    case Tag::Tr:
        put("bgcolor", color(value("bgcolor")));
        put("valign", oneOf(value("valign"), {"top", "middle", "bottom", "baseline"}));
        break;
    case Tag::Td: case Tag::Th:
        put("colspan", boundedNumber(value("colspan"), 1, 100));
        put("rowspan", boundedNumber(value("rowspan"), 1, 100));
        put("align", oneOf(value("align"), {"left", "right", "center", "justify"}));
        put("valign", oneOf(value("valign"), {"top", "middle", "bottom", "baseline"}));
        put("width", width(value("width")));
        put("bgcolor", color(value("bgcolor")));
        if (find(attrs, QLatin1String("nowrap")))
            put("nowrap", QStringLiteral("nowrap"));
        break;
    case Tag::Font: {
        const QString size = value("size").trimmed();
        if (size.size() <= 2 && !size.isEmpty() && size.back() >= QLatin1Char('1') && size.back() <= QLatin1Char('7')
            && (size.size() == 1 || size[0] == QLatin1Char('+') || size[0] == QLatin1Char('-')))
            put("size", size);
        put("color", color(value("color")));
        const QString face = value("face").trimmed();
        bool plainFace = face.size() <= 100;
        for (QChar c : face)
            plainFace = plainFace && (c.isLetterOrNumber() || QStringLiteral(" ,-'").contains(c));
        if (plainFace)
            put("face", face);
        break;
    }
    case Tag::Ol:
        put("type", [&] {
            const QString t = value("type").trimmed();
            return t.size() == 1 && QStringLiteral("1aAiI").contains(t[0]) ? t : QString();
        }());
        break;
    case Tag::Ul:
        put("type", oneOf(value("type"), {"disc", "circle", "square"}));
        break;
    case Tag::Hr:
        put("width", width(value("width")));
        break;
    case Tag::P: case Tag::Div: case Tag::H1: case Tag::H2: case Tag::H3: case Tag::H4: case Tag::H5: case Tag::H6:
    case Tag::Center: case Tag::Blockquote: case Tag::Address: case Tag::Dd: case Tag::Dt: case Tag::Li:
        put("align", oneOf(value("align"), {"left", "right", "center", "justify"}));
        put("dir", oneOf(value("dir"), {"ltr", "rtl"}));
        break;
    default:
        break;
    }
    if (tag != Tag::Br && tag != Tag::Hr)
        put("style", style(value("style")));
    return out;
}

// A picture's caption: its alternative text, else its title, cut short and never inside a character reference.
QString pictureCaption(const Attributes &attrs)
{
    QString alt = attribute(attrs, "alt").toString().simplified();
    if (alt.isEmpty())
        alt = attribute(attrs, "title").toString().simplified();
    if (alt.size() > 200) {
        alt.truncate(200);
        if (alt.back().isHighSurrogate())
            alt.chop(1);
        const qsizetype amp = alt.lastIndexOf(QLatin1Char('&'));
        if (amp >= 0 && !alt.mid(amp).contains(QLatin1Char(';')))
            alt.truncate(amp);
        alt += QChar(0x2026);
    }
    return alt;
}

// Text made safe to stand in a quoted attribute (its character references stay as written).
QString attributeText(QString text)
{
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QChar(0), QChar(QChar::ReplacementCharacter));
    return text;
}

// "[picture: its alternative text]".
QString pictureText(const Attributes &attrs)
{
    const QString alt = pictureCaption(attrs);
    return alt.isEmpty() ? QStringLiteral("[picture]") : QStringLiteral("[picture: ") + alt + QLatin1Char(']');
}

// The address a picture names, its character references read; empty for none or one too long to be real.
QString pictureAddress(const Attributes &attrs)
{
    const QString address = decoded(attribute(attrs, "src")).trimmed();
    return address.size() > 2048 ? QString() : address;
}

const QString noteStart = QStringLiteral("<p style=\"color: gray\"><i>");
const QString noteEnd = QStringLiteral("</i></p>");

// ---------------------------------------------------------------- the writer

class HtmlWriter {
public:
    explicit HtmlWriter(qsizetype inputSize, std::vector<Picture> *pictures)
        : pictures(pictures)
    {
        out.reserve(std::min<qsizetype>(inputSize + inputSize / 4 + 64, 1 << 20));
    }

    bool done = false;
    QString out;
    std::vector<Picture> *pictures = nullptr;   // null: pictures are written as their text
    int referred = 0;                           // pictures written as references

    void startTag(Element e, const Attributes &attrs);
    void endTag(Element e);
    void text(QStringView text);
    void finish();

private:
    struct Open {
        Tag tag;
        bool written;
        int table, row, scope, paragraph, item, term, link, list;   // innermost of each below and at it, or -1
        int depth;    // written elements below and at it
        int tables;   // written tables below and at it
        int items;    // an open written list: its items so far
    };
    std::vector<Open> stack;
    std::array<std::vector<int>, tagCount> openByTag;
    double spent = 0;
    bool plain = false;
    qsizetype plainWritten = 0;
    enum class Pending { None, Space, Break } pending = Pending::None;
    bool lineHasText = false;
    // Letters since the last blank or line: a word of many thousands costs the line breaking its square.
    qsizetype wordLength = 0;
    int referenceLength = 0;   // within "&...;" (the longest name is 32 letters)

    void newLine()
    {
        lineHasText = false;
        wordLength = 0;
    }

    void appendText(QStringView text);
    const Open *top() const { return stack.empty() ? nullptr : &stack.back(); }
    int topIndex() const { return int(stack.size()) - 1; }
    int field(int Open::*f) const { return stack.empty() ? -1 : stack.back().*f; }
    int depth() const { return stack.empty() ? 0 : stack.back().depth; }
    int tables() const { return stack.empty() ? 0 : stack.back().tables; }
    double weight() const { return tableWeight(tables()); }

    bool afford(double cost);
    void push(Tag tag, bool written, const QString &attrs = QString());
    void popTo(int index);
    void popAbove(int index) { popTo(index + 1); }
    void cellForContent();
    void flushPending(bool block);
    void setPending(Pending p);
    void writePicture(const Attributes &attrs);
    void goPlain();
    void plainTag(Tag tag, bool start, const Attributes &attrs);
    void plainText(QStringView text);
};

// Text as written, made safe to stand between tags. A very long word gets a
// place where a line may break (a zero-width space), never inside a character
// reference or a surrogate pair.
void HtmlWriter::appendText(QStringView text)
{
    constexpr qsizetype longestWord = 1000;
    for (QChar c : text) {
        if (c.isSpace()) {
            wordLength = 0;
            referenceLength = 0;
        } else if (++wordLength > longestWord && referenceLength == 0 && !c.isLowSurrogate()) {
            out += QChar(0x200B);
            wordLength = 1;
        }
        if (c == QLatin1Char('&'))
            referenceLength = 1;
        else if (referenceLength > 0)
            referenceLength = (c.isLetterOrNumber() || c == QLatin1Char('#')) && referenceLength < 40 ? referenceLength + 1 : 0;
        if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else if (c.unicode() == 0)
            out += QChar(QChar::ReplacementCharacter);
        else
            out += c;
    }
}

// Whether the layout can take this much more; if not, the rest goes plain.
bool HtmlWriter::afford(double cost)
{
    if (spent + cost > layoutBudget) {
        goPlain();
        return false;
    }
    spent += cost;
    return true;
}

void HtmlWriter::push(Tag tag, bool written, const QString &attrs)
{
    const int at = int(stack.size());
    Open o;
    if (const Open *p = top()) {
        o = *p;
    } else {
        o = Open{tag, false, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0};
    }
    o.tag = tag;
    o.written = written;
    o.items = 0;
    if (tag == Tag::Table) {
        o.table = at;
        o.row = -1;
    }
    if (tag == Tag::Tr)
        o.row = at;
    if (isCellOrTable(tag)) {
        o.scope = at;
        o.paragraph = o.link = o.list = -1;
    }
    if (tag == Tag::P)
        o.paragraph = at;
    if (endsItemScope(tag))
        o.item = o.term = -1;
    if (tag == Tag::Li)
        o.item = at;
    if (tag == Tag::Dd || tag == Tag::Dt)
        o.term = at;
    if (tag == Tag::A)
        o.link = at;
    if (tag == Tag::Ul || tag == Tag::Ol)
        o.list = at;
    o.depth += written ? 1 : 0;
    o.tables += written && tag == Tag::Table ? 1 : 0;
    stack.push_back(o);
    openByTag[size_t(tag)].push_back(at);
    if (written) {
        flushPending(isBlock(tag));
        out += QLatin1Char('<') + QLatin1String(tagNames[size_t(tag)]) + attrs + QLatin1Char('>');
        if (isBlock(tag))
            newLine();
    } else if (tag == Tag::Td || tag == Tag::Th) {
        setPending(Pending::Space);
    } else if (isBlock(tag)) {
        setPending(Pending::Break);
    }
}

void HtmlWriter::popTo(int index)
{
    while (int(stack.size()) > index && index >= 0) {
        const Open &o = stack.back();
        if (o.written) {
            out += QStringLiteral("</") + QLatin1String(tagNames[size_t(o.tag)]) + QLatin1Char('>');
            if (isBlock(o.tag)) {
                pending = Pending::None;
                newLine();
            }
        } else if (isBlock(o.tag)) {
            setPending(Pending::Break);
        }
        openByTag[size_t(o.tag)].pop_back();
        stack.pop_back();
    }
}

void HtmlWriter::setPending(Pending p)
{
    if (lineHasText && p > pending)
        pending = p;
}

void HtmlWriter::flushPending(bool block)
{
    if (pending == Pending::Break && !block) {
        out += QLatin1String("<br/>");
        spent += weight();
    } else if (pending == Pending::Space && !block) {
        appendText(u" ");
    }
    if (pending != Pending::None || block)
        newLine();
    pending = Pending::None;
}

// Content inside a table but outside a cell gets a cell (and a row) of its own.
void HtmlWriter::cellForContent()
{
    for (;;) {
        const Open *t = top();
        if (!t || (t->tag != Tag::Table && t->tag != Tag::Tr))
            return;
        const Tag next = t->tag == Tag::Table ? Tag::Tr : Tag::Td;
        const bool written = t->written;
        if (written && !afford(weight() * kindCost(next)))
            return;
        push(next, written);
    }
}

void HtmlWriter::startTag(Element e, const Attributes &attrs)
{
    const Tag tag = e.tag;
    if (done)
        return;
    if (plain) {
        plainTag(tag, true, attrs);
        return;
    }
    if (tag == Tag::Tr || tag == Tag::Td || tag == Tag::Th) {
        const int table = field(&Open::table);
        if (table < 0)
            return;   // a row or cell outside any table: its content stays, in place
        const int row = field(&Open::row);
        if (tag == Tag::Tr) {
            popAbove(table);
        } else if (row >= 0) {
            popAbove(row);
        } else {
            popAbove(table);
            if (stack[size_t(table)].written && !afford(weight() * kindCost(Tag::Tr)))
                return startTag(e, attrs);
            push(Tag::Tr, stack[size_t(table)].written);
        }
    } else {
        if (tag == Tag::Li && field(&Open::item) >= 0)
            popTo(field(&Open::item));
        if ((tag == Tag::Dd || tag == Tag::Dt) && field(&Open::term) >= 0)
            popTo(field(&Open::term));
        if (tag == Tag::A && field(&Open::link) >= 0)
            popTo(field(&Open::link));
        if (closesParagraph(tag) && field(&Open::paragraph) >= 0)
            popTo(field(&Open::paragraph));
        // A table where a row or cell should start ends the table before it, as browsers do.
        if (tag == Tag::Table && top() && (top()->tag == Tag::Table || top()->tag == Tag::Tr))
            popTo(field(&Open::table));
        cellForContent();
        if (plain)
            return startTag(e, attrs);
    }

    if (tag == Tag::Img) {
        writePicture(attrs);
        return;
    }
    if (tag == Tag::Br || tag == Tag::Hr) {
        const QString kept = keptAttributes(tag, attrs);
        if (!afford(weight() * (1 + units(kept.size()))))
            return startTag(e, attrs);
        flushPending(tag == Tag::Hr);
        out += QLatin1Char('<') + QLatin1String(tagNames[size_t(tag)]) + kept + QStringLiteral("/>");
        newLine();
        return;
    }

    bool written = depth() < maxDepth;
    QString kept;
    if (tag == Tag::Table) {
        written = depth() + 3 <= maxDepth && tables() < maxTableDepth;
    } else if (tag == Tag::Tr) {
        written = stack[size_t(field(&Open::table))].written;
    } else if (tag == Tag::Td || tag == Tag::Th) {
        written = stack[size_t(field(&Open::row))].written;
    } else if (tag == Tag::Li) {
        const int list = field(&Open::list);
        written = written && list >= 0 && stack[size_t(list)].written;
        if (written && stack[size_t(list)].items >= listItems) {
            // A long list goes on in a new one: laying out an item costs as many as the list has.
            written = topIndex() == list;
            if (written) {
                const QString name = QLatin1String(tagNames[size_t(stack[size_t(list)].tag)]);
                out += QStringLiteral("</") + name + QStringLiteral("><") + name + QLatin1Char('>');
                stack[size_t(list)].items = 0;
            }
        }
        if (written)
            ++stack[size_t(list)].items;
    }
    if (tag == Tag::A && link(decoded(attribute(attrs, "href"))).isEmpty())
        written = false;   // no address a link may have: its text only
    if (written) {
        kept = keptAttributes(tag, attrs);
        if (!afford(weight() * (kindCost(tag) + units(kept.size()))))
            return startTag(e, attrs);
    }
    push(tag, written, kept);
}

void HtmlWriter::endTag(Element e)
{
    const Tag tag = e.tag;
    if (done)
        return;
    if (plain) {
        plainTag(tag, false, {});
        return;
    }
    if (tag == Tag::Br) {
        startTag(e, {});
        return;
    }
    const std::vector<int> &open = openByTag[size_t(tag)];
    if (open.empty())
        return;
    const int at = open.back();
    // An end tag reaches no further than the table, or the cell, it stands in.
    const bool inScope = tag == Tag::Table                                    ? true
                         : (tag == Tag::Tr || tag == Tag::Td || tag == Tag::Th) ? at > field(&Open::table)
                                                                               : at > field(&Open::scope);
    if (inScope)
        popTo(at);
}

void HtmlWriter::text(QStringView t)
{
    if (t.isEmpty() || done)
        return;
    if (plain) {
        plainText(t);
        return;
    }
    bool blank = true;
    for (QChar c : t)
        blank = blank && c.isSpace();
    if (top() && (top()->tag == Tag::Table || top()->tag == Tag::Tr)) {
        if (blank)
            return;
        cellForContent();
        if (plain)
            return plainText(t);
    }
    if (!afford(weight() * (units(t.size()))))
        return plainText(t);
    if (!blank)
        flushPending(false);
    appendText(t);
    if (!blank)
        lineHasText = true;
}

void HtmlWriter::writePicture(const Attributes &attrs)
{
    if (pictures && referred < maxPictures) {
        const QString address = pictureAddress(attrs);
        if (!address.isEmpty()) {
            const QString caption = pictureCaption(attrs);
            const QString reference = QLatin1String(pictureScheme) + QLatin1Char(':') + QString::number(pictures->size());
            if (!afford(weight() * (2 + units(caption.size()))))
                return plainTag(Tag::Img, true, attrs);
            flushPending(false);
            out += QStringLiteral("<a href=\"") + reference + QStringLiteral("\"><img src=\"") + reference
                   + QStringLiteral("\" title=\"") + attributeText(caption) + QStringLiteral("\"/></a>");
            if (!caption.isEmpty()) {
                out += QLatin1String("<br/><span style=\"color: gray\">");
                appendText(caption);
                out += QLatin1String("</span>");
            }
            out += QLatin1String("<br/>");
            newLine();
            pictures->push_back({address, decoded(caption)});
            ++referred;
            return;
        }
    }
    const QString picture = pictureText(attrs);
    if (!afford(weight() * (1 + units(picture.size()))))
        return plainTag(Tag::Img, true, attrs);
    flushPending(false);
    const bool span = depth() < maxDepth;
    if (span)
        out += QLatin1String("<span style=\"color: gray\">");
    appendText(picture);
    if (span)
        out += QLatin1String("</span>");
    lineHasText = true;
}

// The formatting ends here: every written element is closed, the rest is text with its line breaks.
void HtmlWriter::goPlain()
{
    for (auto o = stack.rbegin(); o != stack.rend(); ++o)
        if (o->written)
            out += QStringLiteral("</") + QLatin1String(tagNames[size_t(o->tag)]) + QLatin1Char('>');
    stack.clear();
    for (std::vector<int> &v : openByTag)
        v.clear();
    plain = true;
    pending = Pending::None;
    newLine();
    out += noteStart
           + QStringLiteral("[The rest of this description is too large to show with its formatting; its text follows.]")
           + noteEnd;
}

void HtmlWriter::plainTag(Tag tag, bool start, const Attributes &attrs)
{
    if (tag == Tag::Img && start) {
        plainText(pictureText(attrs));
    } else if (tag == Tag::Br || (tag == Tag::Hr && start)) {
        if (lineHasText || tag == Tag::Br) {
            plainWritten += plainBreakLength;
            out += QLatin1String("<br/>");
        }
        pending = Pending::None;
        newLine();
    } else if (tag == Tag::Td || tag == Tag::Th) {
        setPending(Pending::Space);
    } else if (isBlock(tag)) {
        setPending(Pending::Break);
    }
    if (plainWritten > plainTextLength)
        plainText(QStringView());
}

void HtmlWriter::plainText(QStringView t)
{
    bool blank = true;
    for (QChar c : t)
        blank = blank && c.isSpace();
    if (!blank && pending != Pending::None) {
        plainWritten += pending == Pending::Break ? plainBreakLength : 1;
        if (pending == Pending::Break) {
            out += QLatin1String("<br/>");
            newLine();
        } else {
            appendText(u" ");
        }
        pending = Pending::None;
    }
    const qsizetype room = std::max<qsizetype>(0, plainTextLength - plainWritten);
    if (t.size() <= room && plainWritten <= plainTextLength) {
        appendText(t);
        plainWritten += t.size();
        if (!blank)
            lineHasText = true;
        return;
    }
    qsizetype cut = room;
    if (cut > 0 && t[cut - 1].isHighSurrogate())
        --cut;
    appendText(t.left(cut));
    out += noteStart + QStringLiteral("[The rest of this description is too long to show here.]") + noteEnd;
    done = true;
}

void HtmlWriter::finish()
{
    if (!plain)
        popTo(0);
}

// ---------------------------------------------------------------- the reader

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isTagSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
           || c == QLatin1Char('\f');
}

class Reader {
public:
    explicit Reader(QStringView html) : s(html), n(html.size()) {}

    void run(HtmlWriter &w)
    {
        Attributes attrs;
        while (pos < n && !w.done) {
            const qsizetype lt = s.indexOf(QLatin1Char('<'), pos);
            const qsizetype end = lt < 0 ? n : lt;
            if (end > pos)
                w.text(s.mid(pos, end - pos));
            if (lt < 0 || w.done)
                break;
            pos = lt;
            const QChar next = lt + 1 < n ? s[lt + 1] : QChar();
            if (isAsciiLetter(next)) {
                QStringView name;
                if (!readTag(lt + 1, name, attrs))
                    break;   // a tag the text ends in is no tag
                const Element e = element(name);
                if (e.disposition == Disposition::Write) {
                    w.startTag(e, attrs);
                } else if (e.disposition == Disposition::Skip) {
                    pos = afterEndTag(name, nullptr);
                } else if (e.disposition == Disposition::AsText) {
                    w.startTag(e, attrs);
                    QStringView content;
                    pos = afterEndTag(name, &content);
                    w.text(content);
                    w.endTag(e);
                }
            } else if (next == QLatin1Char('/') && lt + 2 < n && isAsciiLetter(s[lt + 2])) {
                qsizetype i = lt + 2;
                while (i < n && !isTagSpace(s[i]) && s[i] != QLatin1Char('/') && s[i] != QLatin1Char('>'))
                    ++i;
                const QStringView name = s.mid(lt + 2, i - lt - 2);
                const qsizetype gt = s.indexOf(QLatin1Char('>'), i);
                if (gt < 0)
                    break;
                pos = gt + 1;
                const Element e = element(name);
                if (e.disposition == Disposition::Write)
                    w.endTag(e);
            } else if (s.mid(lt).startsWith(QLatin1String("<!--"))) {
                qsizetype close = s.indexOf(QLatin1String("-->"), lt + 4);
                if (s.mid(lt).startsWith(QLatin1String("<!-->")))
                    close = lt + 2;
                else if (s.mid(lt).startsWith(QLatin1String("<!--->")))
                    close = lt + 3;
                pos = close < 0 ? n : close + 3;
            } else if (next == QLatin1Char('!') || next == QLatin1Char('?') || next == QLatin1Char('/')) {
                const qsizetype gt = s.indexOf(QLatin1Char('>'), lt + 1);
                pos = gt < 0 ? n : gt + 1;
            } else {
                w.text(s.mid(lt, 1));
                pos = lt + 1;
            }
        }
        w.finish();
    }

private:
    QStringView s;
    qsizetype n;
    qsizetype pos = 0;

    // Reads a start tag from its name on; false when the text ends inside it.
    bool readTag(qsizetype i, QStringView &name, Attributes &attrs)
    {
        attrs.clear();
        const qsizetype first = i;
        while (i < n && !isTagSpace(s[i]) && s[i] != QLatin1Char('/') && s[i] != QLatin1Char('>'))
            ++i;
        name = s.mid(first, i - first);
        for (;;) {
            while (i < n && (isTagSpace(s[i]) || s[i] == QLatin1Char('/')))
                ++i;
            if (i >= n)
                return false;
            if (s[i] == QLatin1Char('>')) {
                pos = i + 1;
                return true;
            }
            const qsizetype nameStart = i++;
            while (i < n && !isTagSpace(s[i]) && s[i] != QLatin1Char('/') && s[i] != QLatin1Char('>')
                   && s[i] != QLatin1Char('='))
                ++i;
            const QStringView attrName = s.mid(nameStart, i - nameStart);
            while (i < n && isTagSpace(s[i]))
                ++i;
            QStringView value;
            if (i < n && s[i] == QLatin1Char('=')) {
                ++i;
                while (i < n && isTagSpace(s[i]))
                    ++i;
                if (i < n && (s[i] == QLatin1Char('"') || s[i] == QLatin1Char('\''))) {
                    const qsizetype close = s.indexOf(s[i], i + 1);
                    if (close < 0)
                        return false;
                    value = s.mid(i + 1, close - i - 1);
                    i = close + 1;
                } else {
                    const qsizetype valueStart = i;
                    while (i < n && !isTagSpace(s[i]) && s[i] != QLatin1Char('>'))
                        ++i;
                    value = s.mid(valueStart, i - valueStart);
                }
            }
            // The first of a name counts, as in a browser; a few dozen are plenty.
            if (attrs.size() < 32 && !find(attrs, attrName))
                attrs.push_back({attrName, value});
        }
    }

    // The position after the end tag of a script, a style or a text area
    // (the end of the text when there is none); its content in `content`.
    qsizetype afterEndTag(QStringView name, QStringView *content)
    {
        const QString closing = QStringLiteral("</") + name.toString();
        qsizetype from = pos;
        for (;;) {
            const qsizetype at = s.indexOf(closing, from, Qt::CaseInsensitive);
            if (at < 0) {
                if (content)
                    *content = s.mid(pos);
                return n;
            }
            const qsizetype after = at + closing.size();
            if (after >= n || isTagSpace(s[after]) || s[after] == QLatin1Char('/') || s[after] == QLatin1Char('>')) {
                if (content)
                    *content = s.mid(pos, at - pos);
                const qsizetype gt = s.indexOf(QLatin1Char('>'), after);
                return gt < 0 ? n : gt + 1;
            }
            from = at + 1;
        }
    }
};

} // namespace

QString bounded(const QString &html)
{
    return bounded(html, nullptr);
}

QString bounded(const QString &html, std::vector<Picture> *pictures)
{
    HtmlWriter w(html.size(), pictures);
    Reader(html).run(w);
    return w.out;
}

} // namespace ListingHtml
