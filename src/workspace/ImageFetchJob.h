#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "workspace/ImageCommands.h"

class ImageFetcher;
class ImageStore;
class Library;

// A fetch of listing images into the library's image store while the event
// loop goes on: the caches' listings are read when it starts, the images the
// store keeps already are skipped, the rest are fetched (ImageFetcher) and
// kept one by one as they come, so a cancel keeps what came before it and a
// later run resumes there. It never writes the library.
class ImageFetchJob : public QObject {
    Q_OBJECT
public:
    // The caches `codes`, or (codes empty) the list `listName`.
    ImageFetchJob(Library &library, const QStringList &codes, const QString &listName,
                  const ImageCommands::Options &options, QObject *parent = nullptr);
    ~ImageFetchJob() override;

    // Reads the listings and begins fetching; a job with nothing to fetch (or
    // a problem) still ends through finished(), from the event loop.
    void start();
    void cancel();
    bool isRunning() const { return m_running; }
    const ImageCommands::Report &report() const { return m_report; }

signals:
    // Images done (kept or failed) of those to fetch; each kept one named, with its file and its size.
    void progress(int done, int total);
    void imageKept(const QString &address, const QString &file, int width, int height);
    void finished();

private:
    void fetched(const ImageFetcher::Result &result);
    void end();
    QDateTime now() const;

    Library &m_library;
    QStringList m_codes;
    QString m_listName;
    ImageCommands::Options m_options;
    std::unique_ptr<ImageStore> m_store;
    ImageFetcher *m_fetcher = nullptr;
    QHash<QString, QString> m_codeOf;   // address -> the first cache naming it
    int m_total = 0, m_done = 0;
    bool m_running = false;
    bool m_ended = false;
    ImageCommands::Report m_report;
};
