// The listing's pictures on the cache page: a kept picture stands where the
// owner put it, scaled to the pane and captioned, and opens whole; one not
// fetched is a placeholder whose Fetch fetches it from the tests' own web
// server; the page asks once whether to fetch; a list's pictures are fetched
// in a window whose Cancel keeps what came and whose Fetch goes on from there.
#include "MainWindowFixture.h"
#include "UserInput.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include "ImageServer.h"
#include "TestImages.h"
#include "gui/app/MenuBar1.h"
#include "gui/mainwindow/DetailsPane.h"
#include "gui/mainwindow/PanePictures.h"
#include "gui/mainwindow/PictureViewer.h"
#include "gui/maps/Countdown.h"
#include "gui/platform/ImageFetching.h"
#include "gui/tools/frmFetchImages.h"
#include "workspace/ImageCommands.h"
#include "workspace/ImageFetchJob.h"

namespace {

using State = PanePictures::State;

// A countdown the test runs out itself: the pane's rest after a resize lasts until the test says.
class HeldCountdown : public Countdown {
public:
    void start() override { m_active = true; }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    int remainingTime() const override { return m_active ? interval() : -1; }
    void runOut()
    {
        m_active = false;
        emit timeout();
    }

private:
    bool m_active = false;
};

struct ListingPicturesTest : MainWindowTest {
    ImageServer server;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The tests' server is on this machine: the windows' fetches may reach it.
        ImageFetching::setAdjust([](ImageCommands::Options &o) {
            o.fetch.allowPrivateAddresses = true;
            o.fetch.timeoutMs = 20000;
        });
        server.image("/bridge.png", TestImages::png(1600, 400));
        server.image("/log.png", TestImages::png(300, 200));
        addCache("GC1", "Mill", 45.0, 9.0);
        addCache("GC2", "Plain", 46.0, 10.0);
        describe("GC1", "<p>Start at the gate<img src=\"" + server.url("/bridge.png") + "\" alt=\"The bridge\">then "
                        "walk on.</p><img src=\"" + server.url("/gone.png") + "\" alt=\"Gone\">");
        addLog("GC1", "Found it", "Ann", "2026-12-01", "<img src=\"" + server.url("/log.png") + "\" alt=\"At the box\">TFTC");
        ASSERT_TRUE(tvDatabase::db->commit());
        Preferences::setImageFetch(Preferences::settings(), Preferences::ImageFetch::Never);
        w->resize(1000, 800);
        w->show();
        show(QStringLiteral("All"));
    }
    void TearDown() override
    {
        ImageFetching::setAdjust({});
        delete WindowAccessor::existing<PictureViewer>();
        delete WindowAccessor::existing<frmFetchImages>();
    }

    void describe(const QString &code, const QString &html)
    {
        auto update = tvDatabase::db->prepare("update waypoints set longdeschtml=?, longhtml='True' where gcid=?");
        update->bindText(1, html);
        update->bindText(2, code);
        ASSERT_TRUE(update->exec());
    }
    void showCache(const QString &code)
    {
        const int row = int(codes().indexOf(code));
        ASSERT_GE(row, 0);
        const QRect cell = w->CoordList->visualRect(w->CoordList->model()->index(row, 0));
        QTest::mouseClick(w->CoordList->viewport(), Qt::LeftButton, {}, cell.center());
    }
    PanePictures *pictures() const { return w->txtDescription->pictures(); }
    // The picture as the pane lays it out now.
    QImage shown(QTextDocument *doc, int index) const
    {
        return doc->resource(QTextDocument::ImageResource, PanePictures::url(index)).value<QImage>();
    }
    // Fills the store as the program does: the cache's pictures fetched from the server.
    void fetchIntoStore(const QString &code)
    {
        const auto job = ImageCommands::fetchCache(*shownLibrary(), code, ImageFetching::options());
        QSignalSpy ended(job.get(), &ImageFetchJob::finished);
        job->start();
        ASSERT_TRUE(ended.count() > 0 || ended.wait(30000));
    }
    // Clicks the picture `index` of a text field where it stands, scrolled into view.
    void clickPicture(QTextEdit *field, int index)
    {
        int position = -1;
        for (QTextBlock b = field->document()->begin(); b.isValid() && position < 0; b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().toImageFormat().name() == PanePictures::url(index).toString())
                    position = it.fragment().position();
        ASSERT_GE(position, 0) << "no picture " << index;
        QTextCursor at(field->document());
        at.setPosition(position);
        field->setTextCursor(at);
        field->ensureCursorVisible();
        const QRect before = field->cursorRect(at);
        // The picture stands on the line's base, right of the cursor.
        const QPoint on(before.left() + 10, before.bottom() - 10);
        ASSERT_TRUE(UserInput::click(field->viewport(), Qt::LeftButton, {}, on));
    }
};

} // namespace

// A picture kept in the store shows where it stands, scaled to the pane and
// captioned, without the server; one not kept is its placeholder, never a
// broken frame; a click on the kept one opens it whole.
TEST_F(ListingPicturesTest, AKeptPictureShowsScaledToThePaneAndOpensWhole)
{
    fetchIntoStore("GC1");
    server.stop();   // from here on, only the store
    showCache("GC1");
    QTRY_VERIFY_WITH_TIMEOUT(pictures()->settled(), 20000);
    ASSERT_EQ(pictures()->pictures().size(), 2u);
    EXPECT_EQ(pictures()->state(0), State::Shown);
    EXPECT_EQ(pictures()->state(1), State::NotKept) << "the server answered 404: nothing kept";

    QTextDocument *doc = w->txtDescription->document();
    const QImage bridge = shown(doc, 0);
    const qreal ratio = bridge.devicePixelRatio();
    const QSizeF size = QSizeF(bridge.size()) / ratio;
    EXPECT_LE(size.width(), w->txtDescription->viewport()->width()) << "as wide as the pane at most";
    EXPECT_GT(size.width(), w->txtDescription->viewport()->width() / 2) << "a wide picture fills the pane";
    EXPECT_NEAR(size.height(), size.width() / 4, 2) << "its proportions kept";
    const QImage placeholder = shown(doc, 1);
    EXPECT_EQ(QSizeF(placeholder.size()) / placeholder.devicePixelRatio(),
              QSizeF(PanePictures::kPlaceholderWidth, PanePictures::kPlaceholderHeight));
    const QString text = w->txtDescription->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Start at the gate\uFFFC\nThe bridge\nthen walk on."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\uFFFC\nGone\n"))) << text.toStdString();
    // The log's picture stands under its log, kept as well.
    QTRY_VERIFY_WITH_TIMEOUT(w->detailsPane().logPictures()->settled(), 20000);
    EXPECT_EQ(w->detailsPane().logPictures()->state(0), State::Shown);
    EXPECT_TRUE(w->txtLogs->toPlainText().contains(QStringLiteral("TFTC\n\uFFFC\nAt the box\n")))
        << w->txtLogs->toPlainText().toStdString();

    clickPicture(w->txtDescription, 0);
    PictureViewer *viewer = WindowAccessor::existing<PictureViewer>();
    ASSERT_NE(viewer, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!viewer->picture().isNull(), 20000);
    EXPECT_EQ(viewer->picture().size(), QSize(1600, 400)) << "whole";
    EXPECT_TRUE(viewer->lblCaption->text().startsWith("The bridge\n")) << viewer->lblCaption->text().toStdString();
    EXPECT_TRUE(viewer->isVisible());
}

// A picture not fetched offers Fetch; the click fetches the cache's pictures
// and puts each in as it is kept; one the server refuses offers Fetch again.
TEST_F(ListingPicturesTest, APlaceholdersFetchFetchesThePicture)
{
    showCache("GC1");
    // The store is read beside the window: until it answers, the picture is loading.
    QTRY_VERIFY_WITH_TIMEOUT(pictures()->settled(), 20000);
    EXPECT_EQ(pictures()->state(0), State::NotKept);
    EXPECT_EQ(server.requests(), 0) << "nothing is fetched unasked";
    clickPicture(w->txtDescription, 0);
    EXPECT_EQ(WindowAccessor::existing<PictureViewer>(), nullptr) << "nothing to open yet";
    QTRY_COMPARE_WITH_TIMEOUT(pictures()->state(0), State::Shown, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!w->detailsPane().fetching(), 30000);
    EXPECT_EQ(pictures()->state(1), State::NotKept);
    EXPECT_FALSE(pictures()->why(1).isEmpty()) << "the server's refusal is said";
    QTRY_COMPARE_WITH_TIMEOUT(w->detailsPane().logPictures()->state(0), State::Shown, 20000);   // the log's came with it
    EXPECT_EQ(server.requests("/bridge.png"), 1);

    // Shown again: from the store, nothing fetched twice.
    showCache("GC2");
    showCache("GC1");
    QTRY_COMPARE_WITH_TIMEOUT(pictures()->state(0), State::Shown, 20000);
    EXPECT_EQ(server.requests("/bridge.png"), 1);
}

// Until the user has said, the page asks once above the description; the
// answer is kept, the question goes and the pictures are fetched.
TEST_F(ListingPicturesTest, ThePageAsksOnceWhetherToFetch)
{
    Preferences::setImageFetch(Preferences::settings(), Preferences::ImageFetch::Ask);
    showCache("GC1");
    const QString question = QStringLiteral("Yes, when a cache is shown");
    // Asked once the store has said that a picture is not kept.
    QTRY_VERIFY_WITH_TIMEOUT(w->txtDescription->toPlainText().contains(question), 20000);
    ASSERT_TRUE(w->txtDescription->toPlainText().contains(question)) << w->txtDescription->toPlainText().toStdString();
    EXPECT_EQ(server.requests(), 0);
    QTextCursor yes = w->txtDescription->document()->find(question);
    QTextCursor middle(w->txtDescription->document());
    middle.setPosition(yes.selectionStart() + 3);
    w->txtDescription->setTextCursor(middle);
    w->txtDescription->ensureCursorVisible();
    QTest::mouseClick(w->txtDescription->viewport(), Qt::LeftButton, {}, w->txtDescription->cursorRect(middle).center());
    EXPECT_EQ(Preferences::imageFetch(Preferences::settings()), Preferences::ImageFetch::WhenShown);
    EXPECT_FALSE(w->txtDescription->toPlainText().contains(question));
    QTRY_COMPARE_WITH_TIMEOUT(pictures()->state(0), State::Shown, 30000);
}

// The pictures follow the pane's width as the user resizes the window: once
// the resizing rests, each is read again at the new width, narrower and wider,
// its proportions kept; until then it stays as it was read.
TEST_F(ListingPicturesTest, ThePicturesFollowThePanesWidthWhenTheWindowIsResized)
{
    fetchIntoStore("GC1");
    auto *rest = new HeldCountdown;
    pictures()->useCountdown(rest);
    showCache("GC1");
    QTRY_VERIFY_WITH_TIMEOUT(pictures()->settled(), 20000);
    ASSERT_EQ(pictures()->state(0), State::Shown);
    QTextDocument *doc = w->txtDescription->document();
    const auto standing = [&] { return QSizeF(shown(doc, 0).size()) / shown(doc, 0).devicePixelRatio(); };
    const qreal first = standing().width();
    const int sizes[] = {600, 1300};
    for (const int windowWidth : sizes) {
        const int paneBefore = w->txtDescription->viewport()->width();
        const qreal before = standing().width();
        w->resize(windowWidth, 800);
        QTRY_VERIFY(w->txtDescription->viewport()->width() != paneBefore);
        ASSERT_TRUE(rest->isActive()) << "the pane waits for the resizing to rest";
        EXPECT_EQ(standing().width(), before) << "nothing read while the user resizes";
        rest->runOut();
        EXPECT_FALSE(pictures()->settled()) << "read again";
        QTRY_VERIFY_WITH_TIMEOUT(pictures()->settled(), 20000);
        ASSERT_EQ(pictures()->state(0), State::Shown);
        const int pane = w->txtDescription->viewport()->width();
        const QSizeF now = standing();
        EXPECT_LE(now.width(), pane) << windowWidth;
        EXPECT_GT(now.width(), pane - 60) << "as wide as the pane: " << windowWidth;
        EXPECT_NEAR(now.height(), now.width() / 4, 2) << "its proportions kept";
        EXPECT_EQ(now.width() < first, windowWidth < 1000) << windowWidth;
    }
}

// A kept picture's box stands at the picture's size from when the store said
// what it keeps, so the text below does not move when the picture comes in.
TEST(PanePictures, AKeptPicturesBoxIsReservedSoTheTextDoesNotMoveWhenItComes)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("wide.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(TestImages::png(1600, 400));
    file.close();
    QTextDocument doc;
    PanePictures pictures(&doc);
    bool said = false;
    pictures.setKeptFile([&](const QString &) -> std::optional<PanePictures::Kept> {
        if (!said)
            return std::nullopt;   // the store has not answered yet
        return PanePictures::Kept{file.fileName(), QSize(1600, 400)};
    });
    pictures.setWidth(400, 1);
    pictures.reset({{QStringLiteral("https://img.example.com/wide.png"), QStringLiteral("Wide")}});
    doc.setHtml(QStringLiteral("<p>above</p><p><img src=\"%1\"></p><p>below</p>").arg(PanePictures::url(0).toString()));
    pictures.start();
    EXPECT_EQ(pictures.state(0), State::Looking);
    EXPECT_FALSE(pictures.settled());

    said = true;
    pictures.refresh();
    EXPECT_EQ(pictures.state(0), State::Decoding);
    const qreal reserved = doc.size().height();
    EXPECT_EQ(pictures.pixmap(0).size(), QSize(400, 100)) << "the box as the picture will stand";
    QTRY_VERIFY_WITH_TIMEOUT(pictures.settled(), 20000);
    EXPECT_EQ(pictures.state(0), State::Shown);
    EXPECT_EQ(pictures.pixmap(0).size(), QSize(400, 100));
    EXPECT_EQ(doc.size().height(), reserved) << "nothing moved";
}

// A kept file that is no picture a window may draw (an image bomb, bytes of
// no picture) is refused by the reader, with a reason: its box says it cannot
// be shown. (A truncated file never gets into the store: it is refused when fetched.)
TEST(PanePictures, TheReaderRefusesABombAndATruncatedFile)
{
    QTemporaryDir dir;
    const std::pair<const char *, QByteArray> files[] = {
        {"bomb.png", TestImages::pngBomb(30000, 30000)},
        {"nothing.png", QByteArray("not a picture")},
    };
    for (const auto &[name, bytes] : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QString why;
        EXPECT_TRUE(PanePictures::decode(f.fileName(), QSize(), &why).isNull()) << name;
        EXPECT_FALSE(why.isEmpty()) << name;
    }
    QFile good(dir.filePath("good.png"));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write(TestImages::png(800, 100));
    good.close();
    EXPECT_EQ(PanePictures::decode(good.fileName(), QSize(400, 0)).size(), QSize(400, 50)) << "read smaller";
}

// Tools > Fetch Images for List...: the list's pictures with a bar; Cancel
// stops and keeps what came, Fetch goes on and fetches nothing twice.
TEST_F(ListingPicturesTest, TheListFetchCancelsAndResumes)
{
    addList("Walk");
    for (int i = 0; i < 6; ++i) {
        const QString code = QStringLiteral("GCW%1").arg(i);
        addCache(code, QStringLiteral("Walk %1").arg(i), 47.0 + i * 0.01, 8.0);
        ImageServer::Route slow;
        slow.body = TestImages::png(40, 40);
        slow.delayMs = 400;
        server.route(QStringLiteral("/w%1.png").arg(i), slow);
        describe(code, "<img src=\"" + server.url(QStringLiteral("/w%1.png").arg(i)) + "\" alt=\"w\">");
        addToList(code, "Walk");
    }
    ASSERT_TRUE(tvDatabase::db->commit());
    show(QStringLiteral("Walk"));
    MenuBar1::item(QStringLiteral("ToolsFetchImages"))->trigger();
    frmFetchImages *f = WindowAccessor::existing<frmFetchImages>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->isVisible());
    EXPECT_TRUE(f->lblList->text().contains("Walk"));
    QSignalSpy ended(f, &frmFetchImages::fetchEnded);
    QTRY_VERIFY_WITH_TIMEOUT(f->prgFetch->value() >= 1, 30000);
    ASSERT_TRUE(UserInput::click(f->btnCancel));
    ASSERT_TRUE(ended.count() > 0 || ended.wait(30000));
    EXPECT_TRUE(f->lblCounts->text().contains("Cancelled")) << f->lblCounts->text().toStdString();
    const int keptBefore = ImageCommands::storeSize(*shownLibrary()).images;
    QStringList kept;
    for (int i = 0; i < 6; ++i)
        if (!ImageCommands::keptFile(*shownLibrary(), server.url(QStringLiteral("/w%1.png").arg(i))).isEmpty())
            kept << QStringLiteral("/w%1.png").arg(i);
    EXPECT_GE(keptBefore, 1);
    EXPECT_LT(keptBefore, 6) << "cancelled before the end";
    EXPECT_TRUE(f->btnFetch->isEnabled());

    ASSERT_TRUE(UserInput::click(f->btnFetch));
    ASSERT_TRUE(ended.count() > 1 || ended.wait(30000));
    EXPECT_EQ(ImageCommands::storeSize(*shownLibrary()).images, 6);
    EXPECT_EQ(f->prgFetch->value(), f->prgFetch->maximum());
    EXPECT_TRUE(f->lblCounts->text().contains(QStringLiteral("%1 kept before").arg(keptBefore)))
        << f->lblCounts->text().toStdString();
    for (const QString &path : kept)
        EXPECT_EQ(server.requests(path), 1) << "kept, and fetched again: " << path.toStdString();
    EXPECT_TRUE(f->txtFailed->toPlainText().isEmpty()) << f->txtFailed->toPlainText().toStdString();
}
