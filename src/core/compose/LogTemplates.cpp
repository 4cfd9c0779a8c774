#include "core/compose/LogTemplates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/platform/CheckedFile.h"
#include "core/platform/SpecialFolders.h"

namespace LogTemplates {

namespace {

constexpr qint64 kMaxFileBytes = 4 << 20;

} // namespace

const QStringList &types()
{
    static const QStringList all{QStringLiteral("Found it"),          QStringLiteral("Didn't find it"),
                                 QStringLiteral("Write note"),        QStringLiteral("Needs Maintenance"),
                                 QStringLiteral("Attended"),          QStringLiteral("Webcam Photo Taken"),
                                 QStringLiteral("Owner Maintenance")};
    return all;
}

QString typeOf(const QString &noteType)
{
    QString t = noteType.trimmed();
    t.replace(QChar(0x2019), QLatin1Char('\''));
    if (t.compare(QLatin1String("Did not find it"), Qt::CaseInsensitive) == 0)
        return types().at(1);
    for (const QString &type : types())
        if (t.compare(type, Qt::CaseInsensitive) == 0)
            return type;
    return QString();
}

Templates defaults()
{
    return {
        {QStringLiteral("Found it"),
         QStringLiteral("[STORY]\n\n[NOTE]\n\nFound on [DAYOFWEEK], [DATE] at [TIME] as my find number [NUMBER]. "
                        "Thanks to [OWNER] for [NAME]!")},
        {QStringLiteral("Didn't find it"),
         QStringLiteral("[STORY]\n\n[NOTE]\n\nSearched on [DAYOFWEEK], [DATE] at [TIME] but did not find it.")},
        {QStringLiteral("Write note"), QStringLiteral("[NOTE]")},
        {QStringLiteral("Needs Maintenance"), QStringLiteral("[NOTE]")},
        {QStringLiteral("Attended"),
         QStringLiteral("[STORY]\n\n[NOTE]\n\nAttended on [DATE] as my find number [NUMBER]. Thanks to [OWNER]!")},
        {QStringLiteral("Webcam Photo Taken"),
         QStringLiteral("[STORY]\n\n[NOTE]\n\nPhoto taken on [DATE] at [TIME], my find number [NUMBER].")},
        {QStringLiteral("Owner Maintenance"), QStringLiteral("[NOTE]")},
    };
}

QString templateFor(const Templates &templates, const QString &noteType)
{
    QString type = typeOf(noteType);
    if (type.isEmpty())
        type = QStringLiteral("Write note");
    const auto it = templates.find(type);
    return it != templates.end() ? it->second : defaults().at(type);
}

QString path()
{
    return SpecialFolders::preferences() + QStringLiteral("/trovella log templates.json");
}

std::optional<Templates> load(const QString &file, QString *error)
{
    Templates templates = defaults();
    QFile f(file);
    if (!f.exists())
        return templates;
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QCoreApplication::translate("LogTemplates", "The log templates could not be read from %1:\n%2")
                         .arg(file, why);
        return std::nullopt;
    };
    if (!f.open(QIODevice::ReadOnly))
        return fail(f.errorString());
    if (f.size() > kMaxFileBytes)
        return fail(QCoreApplication::translate("LogTemplates", "The file is too large."));
    QJsonParseError parsed;
    const QJsonDocument doc = QJsonDocument::fromJson(f.read(kMaxFileBytes), &parsed);
    if (!doc.isObject())
        return fail(parsed.errorString());
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString type = typeOf(it.key());
        if (!type.isEmpty() && it.value().isString())
            templates[type] = it.value().toString();
    }
    return templates;
}

bool save(const QString &file, const Templates &templates, QString *error)
{
    const Templates builtIn = defaults();
    QJsonObject o;
    for (const auto &[type, text] : templates) {
        const QString known = typeOf(type);
        if (!known.isEmpty() && builtIn.at(known) != text)
            o.insert(known, text);
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    return CheckedFile::save(file, QJsonDocument(o).toJson(QJsonDocument::Indented), error);
}

} // namespace LogTemplates
