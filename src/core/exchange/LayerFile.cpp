#include "core/exchange/LayerFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/exchange/LayerFields.h"
#include "core/platform/CheckedFile.h"

namespace LayerFile {

namespace {

constexpr qint64 kLongestLine = 4 * 1024 * 1024;
constexpr int kProblemsSaid = 20;

// Why the object is no record; empty when it is one.
QString fault(const QJsonObject &o, Record &r)
{
    for (const char *name : {"code", "field", "changed_at", "machine", "op"})
        if (!o.value(QLatin1String(name)).isString())
            return QCoreApplication::translate("LayerFile", "it has no text \"%1\"").arg(QLatin1String(name));
    r.code = o.value(QLatin1String("code")).toString();
    r.field = o.value(QLatin1String("field")).toString();
    r.changedAt = o.value(QLatin1String("changed_at")).toString();
    r.machine = o.value(QLatin1String("machine")).toString();
    r.op = o.value(QLatin1String("op")).toString();
    const QJsonValue value = o.value(QLatin1String("value"));
    if (!value.isString() && !value.isNull() && !value.isUndefined())
        return QCoreApplication::translate("LayerFile", "its value is not a text");
    r.hasValue = value.isString();
    r.value = value.toString();
    if (!isMachineName(r.machine))
        return QCoreApplication::translate("LayerFile", "\"%1\" is no machine's name").arg(r.machine.left(80));
    if (!QDateTime::fromString(r.changedAt, Qt::ISODateWithMs).isValid())
        return QCoreApplication::translate("LayerFile", "\"%1\" is no time").arg(r.changedAt.left(80));
    if (r.op == QLatin1String("seen"))
        return QString();
    QString key;
    const LayerFields::Kind *k = LayerFields::kindOf(r.field, &key);
    if (!k)
        return QCoreApplication::translate("LayerFile", "it names a field this program does not know: \"%1\"").arg(r.field.left(80));
    if (r.op != k->setOp && (r.op != k->goneOp || k->goneOp.isEmpty()))
        return QCoreApplication::translate("LayerFile", "\"%1\" is not done to the field %2").arg(r.op.left(20), k->name);
    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9_.-]{1,32}$"));
    if (k->ofCache ? !code.match(r.code).hasMatch() : !r.code.isEmpty())
        return QCoreApplication::translate("LayerFile", "\"%1\" is no cache's code").arg(r.code.left(80));
    if (r.op == k->setOp && !r.hasValue)
        return QCoreApplication::translate("LayerFile", "it sets no value");
    return QString();
}

} // namespace

QString suffix() { return QStringLiteral(".trovella-layer.jsonl"); }

bool isMachineName(const QString &name)
{
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,63}$"));
    return ok.match(name).hasMatch();
}

QString machineNameRefused(const QString &name)
{
    return QCoreApplication::translate("LayerFile", "\"%1\" cannot name this machine's file: a name has 1 to 64 letters, "
                                                    "digits, '-', '_' or '.', and does not begin with '.'.")
        .arg(name.left(80));
}

QString fileOf(const QString &folder, const QString &machine) { return QDir(folder).filePath(machine + suffix()); }

QString machineOf(const QString &fileName)
{
    if (!fileName.endsWith(suffix()))
        return QString();
    const QString machine = fileName.left(fileName.size() - suffix().size());
    return isMachineName(machine) ? machine : QString();
}

QByteArray line(const Record &r)
{
    QJsonObject o{{QStringLiteral("code"), r.code},       {QStringLiteral("field"), r.field},
                  {QStringLiteral("value"), r.hasValue ? QJsonValue(r.value) : QJsonValue()},
                  {QStringLiteral("changed_at"), r.changedAt}, {QStringLiteral("machine"), r.machine},
                  {QStringLiteral("op"), r.op}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

Read read(const QString &path, qint64 maxBytes)
{
    Read out;
    const QString name = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        out.refused = true;
        out.problems << QCoreApplication::translate("LayerFile", "%1 cannot be read: %2").arg(name, f.errorString());
        return out;
    }
    if (f.size() > maxBytes) {
        out.refused = true;
        out.problems << QCoreApplication::translate("LayerFile", "%1 is not read: it is larger than %2 MB.").arg(name).arg(maxBytes / (1024 * 1024));
        return out;
    }
    const QByteArray all = f.readAll();
    int skipped = 0, number = 0;
    for (qsizetype at = 0; at < all.size();) {
        qsizetype end = all.indexOf('\n', at);
        if (end < 0)
            end = all.size();
        const QByteArrayView bytes(all.constData() + at, end - at);
        at = end + 1;
        ++number;
        QString why;
        Record r;
        if (bytes.size() > kLongestLine) {
            why = QCoreApplication::translate("LayerFile", "the line is too long");
        } else if (bytes.trimmed().isEmpty()) {
            continue;
        } else {
            const QJsonDocument doc = QJsonDocument::fromJson(bytes.toByteArray());
            why = !doc.isObject() ? QCoreApplication::translate("LayerFile", "it is no JSON object") : fault(doc.object(), r);
        }
        if (why.isEmpty()) {
            out.records.push_back(r);
            continue;
        }
        if (++skipped <= kProblemsSaid)
            out.problems << QCoreApplication::translate("LayerFile", "Line %1 of %2 is skipped: %3.").arg(number).arg(name, why);
    }
    if (skipped > kProblemsSaid)
        out.problems << QCoreApplication::translate("LayerFile", "%1 more lines of %2 are skipped.").arg(skipped - kProblemsSaid).arg(name);
    return out;
}

bool write(const QString &path, const std::vector<Record> &records, QString *reason)
{
    QByteArray bytes;
    for (const Record &r : records)
        bytes += line(r);
    return CheckedFile::save(path, bytes, reason);
}

} // namespace LayerFile
