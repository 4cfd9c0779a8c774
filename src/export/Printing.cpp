#include "export/Printing.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include "database/tvDatabase.h"
#include "export/templateManager.h"
#include "mainwindow/MainWindow.h"
#include "platform/Dialogs.h"
#include "platform/SqlDatabase.h"

namespace Printing {

QString templateHeader;
QString templateBody;
QString templateFoot;

QString templateFolder() { return templateManager::templatesFolder() + QStringLiteral("/HTML/Basic"); }

void loadTemplates()
{
    const QString folder = templateFolder();
    bool loaded = false;
    const std::pair<const char *, QString *> files[] = {{"template_head.html", &templateHeader},
                                                        {"template_body.html", &templateBody},
                                                        {"template_foot.html", &templateFoot}};
    for (const auto &[name, text] : files) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        if (!QFileInfo(f.fileName()).isFile() || !f.open(QIODevice::ReadOnly))
            continue;
        *text = QString::fromUtf8(f.readAll());
        loaded = true;
    }
    if (!loaded)
        Dialogs::msgBox(QStringLiteral("Templates Not Loaded."));
}

QString processTemplate(const RecordSet &rows, const QString &part)
{
    const QString &source = part == QLatin1String("head")   ? templateHeader
                            : part == QLatin1String("body") ? templateBody
                                                            : templateFoot;
    QString text = templateManager::fillPlaceholders(source, [&rows](const QString &name) -> std::optional<QString> {
        const int column = rows.columnIndex(name);
        if (column < 0)
            return std::nullopt;
        QString value = rows.eof() ? QString() : rows.idxField(column + 1);
        value.replace(QLatin1Char('\n'), QLatin1String("<BR>\n"));
        return value;
    });
    for (const char *tag : {"<tbody>", "</tbody>", "<thead>", "</thead>"})
        text.remove(QLatin1String(tag), Qt::CaseInsensitive);
    return text;
}

void generateHTML(const QString &listName, const QString &file)
{
    QFile page(file);
    if (!page.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Dialogs::msgBox(QStringLiteral("The HTML page could not be created:") + QLatin1Char('\n') + file);
        return;
    }
    QPointer<MainWindow> window = MainWindow::exists() ? MainWindow::instance() : nullptr;
    const QString search = window ? window->getSearch() : QString();
    if (window)
        window->setSearch(QString());

    const QString sql = tvDatabase::buildQuery(listName, QString());
    auto rows = tvDatabase::db->select(sql);
    if (tvDatabase::db->error()) {
        Dialogs::msgBox(QStringLiteral("error: ") + sql + QLatin1Char('\n') + tvDatabase::db->errorMessage());
    } else {
        bool ok = page.write((processTemplate(*rows, QStringLiteral("head")) + QLatin1Char('\n')).toUtf8()) >= 0;
        for (; !rows->eof(); rows->moveNext())
            ok = page.write((processTemplate(*rows, QStringLiteral("body")) + QLatin1Char('\n')).toUtf8()) >= 0 && ok;
        ok = page.write((processTemplate(*rows, QStringLiteral("foot")) + QLatin1Char('\n')).toUtf8()) >= 0 && ok;
        page.close();
        if (!ok || page.error() != QFileDevice::NoError)
            Dialogs::msgBox(QStringLiteral("The HTML page could not be written:") + QLatin1Char('\n') + file);
    }
    if (window)
        window->setSearch(search);
}

} // namespace Printing
