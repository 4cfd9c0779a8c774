#pragma once

#include <QByteArrayView>
#include <QString>

// The kinds of cache the program draws an icon for, and how a cache's type
// text (the "type" column, as the files write it) and its status text (the
// "foundstatus" column) are read into them.
enum class CacheKind {
    Traditional,
    Multi,
    Mystery,       // also Unknown, Quiz, Math/Physics
    Letterbox,
    Wherigo,
    Event,
    MegaEvent,
    GigaEvent,
    Cito,          // Cache In Trash Out
    EarthCache,
    Virtual,
    Webcam,
    Lab,           // Lab caches and adventures
    Locationless,
    Other,         // a type text the program does not know
};

namespace CacheKinds {

constexpr int kCount = int(CacheKind::Other) + 1;

// The kind of a type text as GPX, LOC and opencaching files and the program's
// own files write it ("Traditional Cache", "Geocache|Multi-cache", "Quiz",
// "Mega-Event Cache" ...), ignoring case and blanks around it. Texts the
// program does not know, and the bare "Geocache" of files that name no type,
// are Other.
CacheKind fromType(QByteArrayView utf8);
CacheKind fromType(const QString &type);

// The kind's short name: the name of its icon ("traditional", "mega" ...).
QString name(CacheKind kind);

// Whether a cache's status text (the "foundstatus" column) says the user
// found it, or owns it (the import and the owner setting write "Owner").
bool isFound(QByteArrayView foundStatus);
bool isOwn(QByteArrayView foundStatus);

// Whether a stored flag text ("available", "archived": "True"/"False", or a
// number) is set; `absent` when the text is empty (an older library, a LOC file).
bool flagText(QByteArrayView text, bool absent);

} // namespace CacheKinds
