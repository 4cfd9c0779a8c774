#include "core/export/GpxDocument.h"

#include <QBuffer>

#include "core/database/Library.h"
#include "core/export/GpxWriter.h"

namespace GPXhelper {

bool WriteGPX(QIODevice *out, const QString &listName, int limit, bool stripGC, bool longName, bool withLogs)
{
    GpxWriter writer({listName, limit, stripGC, longName, withLogs});
    const bool begun = writer.begin(out);
    while (writer.step()) {
    }
    return writer.finish() && begun;
}

QDomDocument GenerateGPX(const QString &listName, int limit, bool stripGC, bool longName, bool withLogs)
{
    if (Library *library = Library::inUse())
        emit library->busy(Library::Work::Exporting, QStringLiteral("Exporting ") + listName + QStringLiteral("..."));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteGPX(&buffer, listName, limit, stripGC, longName, withLogs);
    buffer.close();
    QDomDocument doc;
    doc.setContent(buffer.data(), true);
    if (Library *library = Library::inUse())
        emit library->idle(Library::Work::Exporting);
    return doc;
}

} // namespace GPXhelper
