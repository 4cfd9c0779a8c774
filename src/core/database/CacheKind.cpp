#include "core/database/CacheKind.h"

#include <QByteArray>

#include <cstdlib>
#include <string>

namespace CacheKinds {

namespace {

// The text lowered, without blanks around it and without the "Geocache|" of a
// type written as a symbol ("Geocache|Traditional Cache").
std::string normalized(QByteArrayView utf8)
{
    std::string s;
    s.reserve(std::size_t(utf8.size()));
    for (char c : utf8)
        s += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.back()))
        s.pop_back();
    std::size_t from = 0;
    while (from < s.size() && blank(s[from]))
        ++from;
    s.erase(0, from);
    static const char kSymbol[] = "geocache|";
    if (s.compare(0, sizeof kSymbol - 1, kSymbol) == 0 && s.size() > sizeof kSymbol - 1)
        s.erase(0, sizeof kSymbol - 1);
    return s;
}

bool has(const std::string &s, const char *word)
{
    return s.find(word) != std::string::npos;
}

struct Exact {
    const char *text;
    CacheKind kind;
};

// Whole texts whose words say nothing of their kind: opencaching's own type
// names and a few of the site's special caches.
const Exact kExact[] = {
    {"traditional", CacheKind::Traditional},
    {"multi", CacheKind::Multi},
    {"quiz", CacheKind::Mystery},
    {"quiz cache", CacheKind::Mystery},
    {"math/physics", CacheKind::Mystery},
    {"math/physics cache", CacheKind::Mystery},
    {"moving", CacheKind::Traditional},
    {"moving cache", CacheKind::Traditional},
    {"drive-in", CacheKind::Traditional},
    {"drive-in cache", CacheKind::Traditional},
    {"podcast", CacheKind::Multi},
    {"podcast cache", CacheKind::Multi},
    {"geocaching hq", CacheKind::Traditional},
    {"geocaching hq cache", CacheKind::Traditional},
    {"project ape cache", CacheKind::Traditional},
    {"project a.p.e. cache", CacheKind::Traditional},
    {"gps adventures exhibit", CacheKind::Lab},
    {"gps adventures maze exhibit", CacheKind::Lab},
};

} // namespace

CacheKind fromType(QByteArrayView utf8)
{
    const std::string s = normalized(utf8);
    if (s.empty())
        return CacheKind::Other;
    for (const Exact &e : kExact)
        if (s == e.text)
            return e.kind;
    // The words of the type, the most particular first ("Mega-Event Cache"
    // is an event too, "Lab Cache" a cache too).
    if (has(s, "giga"))
        return CacheKind::GigaEvent;
    if (has(s, "mega"))
        return CacheKind::MegaEvent;
    if (has(s, "cache in trash out") || has(s, "cito"))
        return CacheKind::Cito;
    if (has(s, "event") || has(s, "celebration") || has(s, "block party"))
        return CacheKind::Event;
    if (has(s, "earthcache") || has(s, "earth cache"))
        return CacheKind::EarthCache;
    if (has(s, "letterbox"))
        return CacheKind::Letterbox;
    if (has(s, "wherigo"))
        return CacheKind::Wherigo;
    if (has(s, "multi"))
        return CacheKind::Multi;
    if (has(s, "unknown") || has(s, "mystery") || has(s, "puzzle"))
        return CacheKind::Mystery;
    if (has(s, "locationless") || has(s, "reverse"))
        return CacheKind::Locationless;
    if (has(s, "virtual"))
        return CacheKind::Virtual;
    if (has(s, "webcam"))
        return CacheKind::Webcam;
    if (has(s, "lab cache") || has(s, "adventure"))
        return CacheKind::Lab;
    if (has(s, "traditional"))
        return CacheKind::Traditional;
    return CacheKind::Other;
}

CacheKind fromType(const QString &type)
{
    const QByteArray utf8 = type.toUtf8();
    return fromType(QByteArrayView(utf8));
}

QString name(CacheKind kind)
{
    static const char *const kNames[kCount] = {"traditional", "multi", "mystery", "letterbox", "wherigo",
                                               "event", "mega", "giga", "cito", "earthcache",
                                               "virtual", "webcam", "lab", "locationless", "other"};
    const int k = int(kind);
    return QString::fromLatin1(kNames[(k >= 0 && k < kCount) ? k : kCount - 1]);
}

bool isFound(QByteArrayView foundStatus)
{
    return normalized(foundStatus) == "found";
}

bool isOwn(QByteArrayView foundStatus)
{
    return normalized(foundStatus) == "owner";
}

bool flagText(QByteArrayView text, bool absent)
{
    const std::string s = normalized(text);
    if (s.empty())
        return absent;
    if (s == "true" || s == "yes")
        return true;
    if (s == "false" || s == "no")
        return false;
    return std::strtod(s.c_str(), nullptr) != 0;
}

} // namespace CacheKinds
