/*
 * Builds a GPX document from a library's list by driving a GpxWriter through begin, step until it
 * reports nothing left, and finish. WriteGPX sends the bytes to a device; GenerateGPX collects
 * them in a memory buffer and parses them into a DOM tree, between the library's busy and idle
 * signals.
 */
#include "core/export/GpxDocument.h"

#include <QBuffer>

#include "core/Library.h"
#include "core/export/GpxWriter.h"

namespace GPXhelper {

namespace {

// The whole document, step by step.
bool writeAll(GpxWriter &writer, QIODevice *out)
{
    const bool begun = writer.begin(out);
    while (writer.step()) {
    }
    // finish() runs even when begin() failed, so the document is always closed; the result is true
    // only when both succeeded.
    return writer.finish() && begun;
}

// The document the writer's bytes make.
QDomDocument documentOf(const QByteArray &bytes)
{
    QDomDocument doc;
    doc.setContent(bytes, true);
    return doc;
}

} // namespace

bool WriteGPX(Library &library, QIODevice *out, const QString &listName, int limit, bool stripGC, bool longName,
              bool withLogs)
{
    GpxWriter writer(library, {listName, limit, stripGC, longName, withLogs});
    return writeAll(writer, out);
}

QDomDocument GenerateGPX(Library &library, const QString &listName, int limit, bool stripGC, bool longName,
                         bool withLogs)
{
    emit library.busy(Library::Work::Exporting, QStringLiteral("Exporting ") + listName + QStringLiteral("..."));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteGPX(library, &buffer, listName, limit, stripGC, longName, withLogs);
    buffer.close();
    QDomDocument doc = documentOf(buffer.data());
    emit library.idle(Library::Work::Exporting);
    return doc;
}
} // namespace GPXhelper
