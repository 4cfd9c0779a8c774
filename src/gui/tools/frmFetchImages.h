#pragma once

#include <QWidget>
#include <memory>

class ImageFetchJob;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// "Fetch Images for List": the pictures of every cache of a list fetched into
// the library's image store, with a bar of how far it is, what was fetched,
// what was kept before and what failed (and why). Cancel stops it and keeps
// what came; Fetch runs it again, and what is kept is skipped, so it goes on
// where it stopped. Taken with WindowAccessor::instance<frmFetchImages>().
class frmFetchImages : public QWidget {
    Q_OBJECT
public:
    explicit frmFetchImages(QWidget *parent = nullptr);
    ~frmFetchImages() override;

    // The list whose images are fetched; the fetch begins at once.
    void fetchList(const QString &listName);
    bool isFetching() const;

    // ---- controls (objectName = member name)
    QLabel *lblList;
    QProgressBar *prgFetch;
    QLabel *lblCounts;
    QPlainTextEdit *txtFailed;   // each failure: the cache, the address and why
    QPushButton *btnFetch;
    QPushButton *btnCancel;
    QPushButton *btnClose;

public slots:
    void btnFetch_Action();
    void btnCancel_Action();
    void btnClose_Action();

signals:
    // A run ended (done, cancelled or with a problem).
    void fetchEnded();

private:
    void showCounts();
    void ended();

    QString m_list;
    std::unique_ptr<ImageFetchJob> m_job;
};
