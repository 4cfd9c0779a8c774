/*
 * A top-level window that runs one image fetch job at a time for a named list and shows its
 * progress, counts and failures. fetchList or the Fetch button builds the job through
 * ImageCommands::fetchList with the platform's fetch options, connects its progress and finished
 * signals, and starts it. Progress updates the bar and the counts line; finished runs ended, which
 * writes the final state and the failure lines, hands the job to deleteLater and emits fetchEnded.
 * The window owns the job through m_job, and each handler first checks that the sending job is
 * still m_job.
 */
#include "gui/tools/frmFetchImages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "gui/platform/ImageFetching.h"
#include "gui/shown/ShownForms.h"
#include "workspace/ImageCommands.h"
#include "workspace/ImageFetchJob.h"

namespace {

// Sets a widget's objectName and returns it, so a control is made, named and stored in one
// expression.
template <typename W>
W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

frmFetchImages::frmFetchImages(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmFetchImages"));
    setWindowTitle(tr("Fetch Images for List"));
    lblList = named(new QLabel(this), "lblList");
    prgFetch = named(new QProgressBar(this), "prgFetch");
    // A range of 0..1 at 0 shows an empty, determinate bar before any run; ended brings this range
    // back when a run left the bar busy.
    prgFetch->setRange(0, 1);
    prgFetch->setValue(0);
    lblCounts = named(new QLabel(this), "lblCounts");
    lblCounts->setWordWrap(true);
    txtFailed = named(new QPlainTextEdit(this), "txtFailed");
    txtFailed->setReadOnly(true);
    txtFailed->setPlaceholderText(tr("Images that could not be fetched are named here, each with why."));
    btnFetch = named(new QPushButton(tr("Fetch"), this), "btnFetch");
    btnCancel = named(new QPushButton(tr("Cancel"), this), "btnCancel");
    btnClose = named(new QPushButton(tr("Close"), this), "btnClose");
    auto *layout = new QGridLayout(this);
    layout->addWidget(lblList, 0, 0, 1, 4);
    layout->addWidget(prgFetch, 1, 0, 1, 4);
    layout->addWidget(lblCounts, 2, 0, 1, 4);
    layout->addWidget(txtFailed, 3, 0, 1, 4);
    layout->setColumnStretch(0, 1);
    layout->addWidget(btnFetch, 4, 1);
    layout->addWidget(btnCancel, 4, 2);
    layout->addWidget(btnClose, 4, 3);
    resize(520, 320);
    // btnFetch_Action enables Cancel when a run starts, and ended disables it again.
    btnCancel->setEnabled(false);
    connect(btnFetch, &QPushButton::clicked, this, &frmFetchImages::btnFetch_Action);
    connect(btnCancel, &QPushButton::clicked, this, &frmFetchImages::btnCancel_Action);
    connect(btnClose, &QPushButton::clicked, this, &frmFetchImages::btnClose_Action);
}

frmFetchImages::~frmFetchImages() = default;

bool frmFetchImages::isFetching() const
{
    return m_job && m_job->isRunning();
}

void frmFetchImages::fetchList(const QString &listName)
{
    // Asking again for the list being fetched leaves that run alone; any other list, or the same
    // list once idle, starts a new run.
    if (isFetching() && listName == m_list)
        return;
    // Once m_job is null, any signal the old job sends while it is destroyed fails the job ==
    // m_job checks, so neither ended nor fetchEnded follows for it.
    m_job.reset();   // another list's fetch stops; what it kept stays
    m_list = listName;
    lblList->setText(tr("List: %1").arg(listName));
    btnFetch_Action();
}

void frmFetchImages::btnFetch_Action()
{
    Library *library = shownLibrary();
    // A second click during a run is ignored here, as is a click with no shown library or no list
    // name.
    if (!library || m_list.isEmpty() || isFetching())
        return;
    m_job = ImageCommands::fetchList(*library, m_list, ImageFetching::options());
    ImageFetchJob *job = m_job.get();
    // The job pointer is captured by value and compared with m_job on each signal, so signals from
    // a replaced or released job change nothing.
    connect(job, &ImageFetchJob::progress, this, [this, job](int done, int total) {
        if (job != m_job.get())
            return;
        // A total of 0 would give a 0..0 range, which QProgressBar shows as busy; max(1, total)
        // keeps it determinate, so 0 of 0 shows an empty bar.
        prgFetch->setRange(0, std::max(1, total));
        prgFetch->setValue(done);
        showCounts();
    });
    connect(job, &ImageFetchJob::finished, this, [this, job] {
        if (job == m_job.get())
            ended();
    });
    txtFailed->clear();
    prgFetch->setRange(0, 0);   // busy until the listings are read
    lblCounts->setText(tr("Reading the listings..."));
    btnFetch->setEnabled(false);
    btnCancel->setEnabled(true);
    // Started only after the handlers are connected and the controls are set, so the text written
    // above cannot overwrite an early progress report.
    job->start();
}

void frmFetchImages::showCounts()
{
    if (!m_job)
        return;
    const ImageCommands::Report &r = m_job->report();
    const QLocale here;
    // Bytes are shown in mebibytes to one decimal: 1572864 bytes shows as 1.5.
    QString text = tr("%1 caches name %2 images: %3 fetched now (%4 MB), %5 kept before, %6 failed.")
                       .arg(here.toString(r.caches), here.toString(r.images), here.toString(r.fetched),
                            here.toString(double(r.bytes) / (1024.0 * 1024.0), 'f', 1), here.toString(r.kept),
                            here.toString(qlonglong(r.failed.size())));
    if (r.files > 0)
        text += QLatin1Char(' ') + tr("%1 are files of this computer.").arg(here.toString(r.files));
    lblCounts->setText(text);
}

void frmFetchImages::ended()
{
    // Copied, because the job that holds the report is released at the end of this method.
    const ImageCommands::Report r = m_job->report();
    btnFetch->setEnabled(true);
    btnCancel->setEnabled(false);
    // A run that ends before any progress leaves the busy range 0..0; it becomes an empty 0..1
    // bar.
    if (prgFetch->maximum() == 0)
        prgFetch->setRange(0, 1);
    // A problem with no caches read means the run could not begin, so the problem text replaces
    // the counts.
    if (!r.problem.isEmpty() && r.caches == 0) {
        lblCounts->setText(r.problem);
    } else {
        showCounts();
        // A cancelled run leaves the bar where it stopped; only a run that was not cancelled fills
        // it.
        if (r.cancelled)
            lblCounts->setText(lblCounts->text() + QLatin1Char(' ')
                               + tr("Cancelled: what was fetched is kept; Fetch goes on from there."));
        else
            prgFetch->setValue(prgFetch->maximum());
    }
    QStringList lines;
    for (const ImageCommands::Failure &f : r.failed)
        lines << QStringLiteral("%1 %2: %3").arg(f.code, f.address, f.why);
    txtFailed->setPlainText(lines.join(QLatin1Char('\n')));
    // release stops the unique_ptr from deleting the job inside its own finished signal;
    // deleteLater deletes it once control returns to the event loop, and m_job is already null, so
    // isFetching is false when fetchEnded is received.
    m_job.release()->deleteLater();
    emit fetchEnded();
}

void frmFetchImages::btnCancel_Action()
{
    // This only asks the job to stop; the buttons and text are changed by ended, not here.
    if (isFetching())
        m_job->cancel();
}

void frmFetchImages::btnClose_Action()
{
    // A running fetch is asked to stop before the window closes.
    btnCancel_Action();
    close();
}
