#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "ModalScript.h"
#include "TestHome.h"
#include "UserInput.h"
#include "gui/platform/ModalShow.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/WindowAccessor.h"

// Message boxes, file dialogs and modal windows, answered from inside their
// loops. The platform pieces without windows are tested in tests/core.

namespace {

TEST(Dialogs, BoxesAndFileDialogsAreAnsweredFromInsideTheirLoops)
{
    TestHome home;
    const QString existing = home.path() + "/x.gpx";
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    ModalScript::queueAnswer(7);
    EXPECT_EQ(Dialogs::msgBox("Replace it?", 3), 7);
    EXPECT_EQ(Dialogs::msgBox("Again?", 4), 6);   // nothing queued: the default button
    ModalScript::queueAnswer(Dialogs::Answer::Cancel);
    Dialogs::Message m;
    m.message = "Top";
    m.explanation = "More";
    m.cancelVisible = true;
    EXPECT_EQ(Dialogs::show(m), Dialogs::Answer::Cancel);
    ModalScript::queueFile(existing);
    EXPECT_EQ(Dialogs::getOpenFile("Pick"), existing);
    EXPECT_EQ(Dialogs::getOpenFile("Pick"), "");
    // Saving over a file asks first; declined, the dialog stays and is cancelled.
    ModalScript::queueFile(existing);
    ModalScript::queueAnswer(7);
    EXPECT_EQ(Dialogs::getSaveFile("Save"), "");
    ModalScript::queueFile(existing);
    ModalScript::queueAnswer(6);
    EXPECT_EQ(Dialogs::getSaveFile("Save"), existing);
    const QString replace = "x.gpx already exists.\nDo you want to replace it?";
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList({"Replace it?", "Again?", "Top\nMore", "Pick", "Pick", "Save", replace, "Save", replace}));
}

TEST(Dialogs, AFileDialogWithATitleShowsItsPromptInside)
{
    TestHome home;
    QString title, prompt;
    QTimer::singleShot(0, [&] {
        QWidget *d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        if (auto *l = d->findChild<QLabel *>(Dialogs::PromptLabel))
            prompt = l->isVisibleTo(d) ? l->text() : QString();
    });
    EXPECT_EQ(Dialogs::getOpenFile("Please Select an GPX File", QString(), nullptr, "Select XML File"), "");
    EXPECT_EQ(title, "Select XML File");
    EXPECT_EQ(prompt, "Please Select an GPX File");
    EXPECT_EQ(ModalScript::shownTexts(), QStringList{"Please Select an GPX File"});
}

TEST(Dialogs, TextsFromFilesAndServersAreShownAsPlainText)
{
    TestHome home;
    QList<Qt::TextFormat> formats;
    QTimer::singleShot(0, [&formats] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            for (QLabel *l : box->findChildren<QLabel *>())
                if (!l->text().isEmpty())
                    formats << l->textFormat();
    });
    Dialogs::Message m;
    m.message = "<h1>file.gpx</h1>";
    m.explanation = "<img src=x><a href='http://x'>link</a>";
    Dialogs::show(m);
    EXPECT_EQ(formats, (QList<Qt::TextFormat>{Qt::PlainText, Qt::PlainText}));
}

// A window of the program, made through the accessor as every window is.
class ProbeWindow : public QDialog {
public:
    ProbeWindow()
    {
        setObjectName("ProbeWindow");
        resize(200, 80);
        ok = new QPushButton("OK", this);
        ok->setGeometry(10, 10, 80, 24);
        connect(ok, &QPushButton::clicked, this, [this] {
            choice = "chosen";
            hide();
        });
    }
    QPushButton *ok;
    QString choice;
};

TEST(ModalShow, AnsweredWindowsLiveOnAndClosedOnesGoOnceTheLoopHasEnded)
{
    TestHome home;
    ModalScript::queueScript("ProbeWindow", [](QWidget *w) { EXPECT_TRUE(UserInput::click(static_cast<ProbeWindow *>(w)->ok)); });
    ProbeWindow *w = WindowAccessor::instance<ProbeWindow>();
    ModalShow::exec(w);
    // Only hidden by its button: the same window, with what the user chose in it.
    ASSERT_EQ(WindowAccessor::existing<ProbeWindow>(), w);
    EXPECT_EQ(w->choice, "chosen");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(WindowAccessor::existing<ProbeWindow>(), w);

    // Closed with its close box: still readable by the caller, gone for everyone else.
    ModalScript::queueScript("ProbeWindow", [](QWidget *w) { w->close(); });
    QPointer<ProbeWindow> closed = w;
    ModalShow::exec(w);
    ASSERT_FALSE(closed.isNull());
    EXPECT_EQ(closed->choice, "chosen");
    EXPECT_FALSE(WindowAccessor::exists<ProbeWindow>());
    EXPECT_NE(WindowAccessor::instance<ProbeWindow>(), closed.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    delete WindowAccessor::existing<ProbeWindow>();
}

} // namespace
