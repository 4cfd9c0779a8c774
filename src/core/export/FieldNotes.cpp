#include "core/export/FieldNotes.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimeZone>

#include "core/database/tvDatabase.h"
#include "core/library/GPXhelper.h"
#include "core/library/LibraryManager.h"
#include "core/platform/CoreEvents.h"
#include "core/platform/Notice.h"
#include "core/platform/SqlDatabase.h"

namespace FieldNotes {

namespace {

constexpr qint64 kMaxFileBytes = 64 << 20;

QDateTime noteTime(const QString &text)
{
    for (const char *format : {"yyyy-MM-ddTHH:mmZ", "yyyy-MM-ddTHH:mm:ssZ", "yyyy-MM-ddTHH:mm", "yyyy-MM-ddTHH:mm:ss"}) {
        QDateTime t = QDateTime::fromString(text, QLatin1String(format));
        if (t.isValid()) {
            t.setTimeZone(QTimeZone::utc());
            return t;
        }
    }
    return QDateTime();
}

// True when the text ends a quoted field: an odd run of quotes at its end.
bool closesQuote(const QString &text)
{
    int quotes = 0;
    for (int i = int(text.size()) - 1; i >= 0 && text.at(i) == QLatin1Char('"'); --i)
        ++quotes;
    return quotes % 2 == 1;
}

QString localText(const QDateTime &utc, const QString &format)
{
    return utc.toLocalTime().toString(format);
}

// True when the note holds the line as an entry of its own (whole lines).
bool holdsEntry(const QString &note, const QString &line)
{
    for (qsizetype at = note.indexOf(line); at >= 0; at = note.indexOf(line, at + 1)) {
        const qsizetype end = at + line.size();
        if ((at == 0 || note.at(at - 1) == QLatin1Char('\n')) && (end == note.size() || note.at(end) == QLatin1Char('\n')))
            return true;
    }
    return false;
}

// A cache as the reading changes it.
struct Cache {
    qint64 id = 0;
    QString code;
    QString foundstatus, symbol, lastfound, lastdnf, usernote;
    bool changed = false;
    bool markedFound = false, foundTime = false, searchTime = false;   // what the reading set
};

} // namespace

QString decode(const QByteArray &bytes)
{
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    qsizetype skip = 0;
    if (bytes.startsWith("\xFF\xFE")) {
        encoding = QStringConverter::Utf16LE;
        skip = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        skip = 2;
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        skip = 3;
    } else if (bytes.size() >= 4 && bytes.at(1) == '\0' && bytes.at(3) == '\0' && bytes.at(0) != '\0') {
        encoding = QStringConverter::Utf16LE;
    }
    QStringDecoder decoder(encoding);
    return decoder(bytes.mid(skip));
}

QList<Note> parse(const QString &text, int *unreadable)
{
    QList<Note> notes;
    int bad = 0;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const int c1 = int(line.indexOf(QLatin1Char(',')));
        const int c2 = c1 < 0 ? -1 : int(line.indexOf(QLatin1Char(','), c1 + 1));
        const int c3 = c2 < 0 ? -1 : int(line.indexOf(QLatin1Char(','), c2 + 1));
        Note n;
        if (c3 >= 0) {
            n.code = line.left(c1).trimmed().toUpper();
            n.when = noteTime(line.mid(c1 + 1, c2 - c1 - 1).trimmed());
            n.type = line.mid(c2 + 1, c3 - c2 - 1).trimmed();
            QString rest = line.mid(c3 + 1);
            if (rest.startsWith(QLatin1Char('"'))) {
                // A quoted text may run over several lines; "" stands for one quote.
                QString quoted = rest.mid(1);
                while (!closesQuote(quoted) && i + 1 < lines.size()) {
                    QString next = lines.at(++i);
                    if (next.endsWith(QLatin1Char('\r')))
                        next.chop(1);
                    quoted += QLatin1Char('\n') + next;
                }
                if (closesQuote(quoted))
                    quoted.chop(1);
                rest = quoted.replace(QLatin1String("\"\""), QLatin1String("\""));
            }
            n.text = rest;
        }
        static const QRegularExpression code(QStringLiteral("^[A-Z0-9]{2,12}$"));
        if (c3 < 0 || !code.match(n.code).hasMatch() || !n.when.isValid() || n.type.isEmpty()) {
            ++bad;
            continue;
        }
        notes << n;
    }
    if (unreadable)
        *unreadable = bad;
    return notes;
}

bool isFound(const QString &type)
{
    for (const char *t : {"Found it", "Attended", "Webcam Photo Taken"})
        if (type.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isNotFound(const QString &type)
{
    QString t = type;
    t.replace(QChar(0x2019), QLatin1Char('\''));
    return t.compare(QLatin1String("Didn't find it"), Qt::CaseInsensitive) == 0
           || t.compare(QLatin1String("Did not find it"), Qt::CaseInsensitive) == 0;
}

QString noteLine(const Note &note)
{
    QString line = localText(note.when, QStringLiteral("yyyy-MM-dd HH:mm")) + QLatin1Char(' ') + note.type;
    if (!note.text.isEmpty())
        line += QStringLiteral(": ") + note.text;
    return line;
}

Summary apply(const QList<Note> &notes, const QDateTime &now)
{
    Summary s;
    s.read = int(notes.size());
    SqlDatabase *db = tvDatabase::db.get();
    if (!db)
        return s;
    // Work of others on the shared connection is committed first, so a failure undoes only this reading.
    if (db->inTransaction())
        db->commit();
    std::unique_ptr<SqlStatement> lookup = db->prepare(
        QStringLiteral("select waypointid,gcid,foundstatus,symbol,lastfound,lastdnf,usernote from waypoints "
                       "where gcid=?1 order by waypointid limit 1"));
    if (!lookup || !lookup->isValid()) {
        Notice::tell(QStringLiteral("The field notes could not be read into the library.\n") + db->errorMessage());
        return s;
    }
    QHash<QString, Cache> caches;
    QStringList unknown, newCodes;
    for (const Note &n : notes) {
        auto it = caches.find(n.code);
        if (it == caches.end()) {
            lookup->bindText(1, n.code);
            Cache c;
            if (lookup->next()) {
                c.id = lookup->integer(0);
                c.code = lookup->text(1);
                c.foundstatus = lookup->text(2);
                c.symbol = lookup->text(3);
                c.lastfound = lookup->text(4);
                c.lastdnf = lookup->text(5);
                c.usernote = lookup->text(6);
            }
            lookup->reset();
            it = caches.insert(n.code, c);
        }
        Cache &c = *it;
        if (c.code.isEmpty()) {
            ++s.unknown;
            if (!unknown.contains(n.code))
                unknown << n.code;
            continue;
        }
        const bool found = isFound(n.type);
        const bool notFound = isNotFound(n.type);
        s.found += found ? 1 : 0;
        s.notFound += notFound ? 1 : 0;
        const QString line = noteLine(n);
        // Read before: its line is in the note already.
        if (holdsEntry(c.usernote, line)) {
            ++s.readBefore;
            continue;
        }
        c.usernote += (c.usernote.isEmpty() ? QString() : QStringLiteral("\n")) + line;
        const QDateTime local = n.when.toLocalTime();
        const QString moment = tvDatabase::dateTimeText(local.date(), local.time());
        if (found) {
            c.foundstatus = QStringLiteral("Found");
            c.symbol = GPXhelper::FoundSymbol;
            c.markedFound = true;
            if (c.lastfound.isEmpty() || moment > c.lastfound) {
                c.lastfound = moment;
                c.foundTime = true;
            }
        } else if (notFound && (c.lastdnf.isEmpty() || moment > c.lastdnf)) {
            c.lastdnf = moment;
            c.searchTime = true;
        }
        c.changed = true;
        if (!newCodes.contains(c.code))
            newCodes << c.code;
    }
    lookup.reset();
    s.unknownCodes = unknown;

    std::unique_ptr<SqlStatement> update = db->prepare(
        // Only what the notes set is written; the rest stays as it is (a null stays null).
        QStringLiteral("update waypoints set foundstatus=ifnull(?1,foundstatus),symbol=ifnull(?2,symbol),"
                       "lastfound=ifnull(?3,lastfound),lastdnf=ifnull(?4,lastdnf),usernote=?5 where waypointid=?6"));
    bool ok = update && update->isValid();
    for (auto it = caches.cbegin(); ok && it != caches.cend(); ++it) {
        const Cache &c = *it;
        if (!c.changed)
            continue;
        update->bind(1, c.markedFound ? QVariant(c.foundstatus) : QVariant());
        update->bind(2, c.markedFound ? QVariant(c.symbol) : QVariant());
        update->bind(3, c.foundTime ? QVariant(c.lastfound) : QVariant());
        update->bind(4, c.searchTime ? QVariant(c.lastdnf) : QVariant());
        update->bindText(5, c.usernote);
        update->bindInt(6, c.id);
        ok = update->exec();
    }
    update.reset();
    if (!ok) {
        const QString reason = db->errorMessage();
        db->rollback();
        Notice::tell(QStringLiteral("The field notes could not be read into the library.\n") + reason);
        s.readBefore = 0;
        return s;
    }
    if (!newCodes.isEmpty()) {
        s.list = QStringLiteral("Field Notes ") + now.date().toString(QStringLiteral("yyyy-MM-dd"));
        if (!LibraryManager::listExists(s.list))
            LibraryManager::createPlaylist(s.list);
        for (const QString &code : newCodes)
            LibraryManager::AddWaypointToPlaylist(code, s.list);
    }
    db->commit();
    if (!newCodes.isEmpty()) {
        emit CoreEvents::instance()->listsChanged();
        emit CoreEvents::instance()->cachesChanged(QString());
    }
    return s;
}

std::optional<Summary> readFile(const QString &path, const QDateTime &now, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return read(file, path, now, error);
}

std::optional<Summary> read(QFile &file, const QString &path, const QDateTime &now, QString *error)
{
    if (file.size() > kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("The file is too large to be a field notes file.");
        return std::nullopt;
    }
    if (tvDatabase::isReadOnly()) {
        if (error)
            *error = QStringLiteral("The library is open for reading only.");
        return std::nullopt;
    }
    int unreadable = 0;
    const QList<Note> notes = parse(decode(file.readAll()), &unreadable);
    Summary s = apply(notes, now);
    s.unreadable = unreadable;
    s.file = path;
    return s;
}

QString summaryText(const Summary &s)
{
    const auto count = [](int n, const char *one, const char *many) {
        return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
    };
    QString text = QStringLiteral("Field notes read: ") + QString::number(s.read) + QStringLiteral("\nFound: ")
                   + QString::number(s.found) + QStringLiteral("\nNot found: ") + QString::number(s.notFound)
                   + QStringLiteral("\nUnknown caches: ") + QString::number(s.unknown);
    if (!s.unknownCodes.isEmpty())
        text += QStringLiteral(" (") + s.unknownCodes.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (s.unreadable > 0)
        text += QLatin1Char('\n') + count(s.unreadable, "line was", "lines were") + QStringLiteral(" not a field note.");
    if (!s.list.isEmpty())
        text += QStringLiteral("\nThe caches are in the list \"") + s.list + QStringLiteral("\".");
    if (s.readBefore > 0)
        text += QLatin1Char('\n') + count(s.readBefore, "note was", "notes were")
                + QStringLiteral(" read before and changed nothing.");
    return text;
}

} // namespace FieldNotes
