// Renovo's window and the whole program path in-process: the real question
// box answered by clicking, the real ending of a stand-in booth process and
// the real start of the downloaded file.
#include "procutil.h"
#include "renovoapp.h"
#include "testhttpserver.h"
#include "testsigning.h"
#include "updatewindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using namespace renovo;
using renovo::test::HttpServer;
using renovo::test::Response;
using renovo::test::SigningKey;

namespace {

// Returns a body of the given size made only of 'x' bytes; a large size gives the download enough
// length for the progress bar to pass through several values.
std::string makeBody(std::size_t size)
{
    return std::string(size, 'x');
}

// Polls for a visible top-level widget by object name and gives nullptr while none is shown, so
// timers can call it before the window appears and after it has closed.
QWidget* topLevel(const char* objectName)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String(objectName) && widget->isVisible())
            return widget;
    return nullptr;
}

// Each test gets its own application folder whose data/operator.ini names the local test server
// and the public key line of a fresh signing key, and the server announces version 1.0.0.81.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_appFolder.isValid());
        QDir().mkpath(m_appFolder.filePath("data"));
        QFile ini(m_appFolder.filePath("data/operator.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[update]\nsite=" + QByteArray::fromStdString(m_server.url(""))
            + "\npublickey=" + m_key.publicKeyLine().toLatin1() + "\n");
        // One patch above the 1.0.80 that arguments() passes.
        m_server.serve("/1.txt", Response {200, "ver:1.0.0.81\r\n"});
    }

    // Argument text for a booth named programName at version 1.0.80, with its setup URL on the
    // test server.
    QString arguments(const QString& programName) const
    {
        return buildUpdaterArguments(
            programName, 1, 0, 80, QString::fromStdString(m_server.url("/software/setup_cn.exe")));
    }

    // The setup program with its signature beside it.
    void serveSetup(const Response& response)
    {
        // The signature is made over exactly this response's body with the fixture's key, so the
        // setup passes the signature check unless a test serves something else.
        m_server.serve("/software/setup_cn.exe", response);
        m_server.serve("/software/setup_cn.exe.minisig",
            Response {200, m_key.sign(QByteArray::fromStdString(response.body)).toStdString()});
    }

    QTemporaryDir m_appFolder;
    HttpServer m_server;
    SigningKey m_key;
};

TEST_F(WindowTest, ShowsTheDownloadAndFollowsTheProgress)
{
    // The updater is not started here; only the window's first look is checked.
    Updater updater(
        m_appFolder.path(), "http://h", m_key.publicKeyLine(), {"Kinfolio", 1, 0, 80, "http://h/s"}, {});
    UpdateWindow window(updater);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(window.windowTitle(), "自动更新");
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "fixed size, nothing to maximise";
    EXPECT_EQ(window.findChild<QLabel*>("Label1")->text(), "正在下载更新文件，请稍候....");
    EXPECT_EQ(window.findChild<QLabel*>("Label2")->text(), "0%");
    EXPECT_EQ(window.findChild<QPushButton*>("cmdExit")->text(), "取消");
    EXPECT_TRUE(window.findChild<QProgressBar*>("ProgressBar1")->isVisible());

    // The stays-on-top flag is only checked after the window is active.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(window.windowHandle()->flags() & Qt::WindowStaysOnTopHint) << "topmost once active";
}

TEST_F(WindowTest, DraggedByItsBodyAndItsLabel)
{
    Updater updater(
        m_appFolder.path(), "http://h", m_key.publicKeyLine(), {"Kinfolio", 1, 0, 80, "http://h/s"}, {});
    UpdateWindow window(updater);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Where the press lands, and whether the window is expected to follow the drag.
    struct Case {
        const char* child; // nullptr: the window's own body
        bool moves;
    };
    // Body and label drag the window; the cancel button must not. With the offset (40, 25), a
    // window at (100, 100) must end at (140, 125).
    for (const Case c : {Case {nullptr, true}, Case {"Label1", true}, Case {"cmdExit", false}}) {
        QWidget* target = c.child ? window.findChild<QWidget*>(c.child) : &window;
        const QPoint grip = c.child ? target->rect().center() : QPoint(5, 5);
        const QPoint before = window.pos();
        QTest::mousePress(target, Qt::LeftButton, {}, grip);
        // Built by hand so the move event carries the held left button in its buttons state.
        QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(40, 25)),
            QPointF(target->mapToGlobal(grip) + QPoint(40, 25)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        QTest::mouseRelease(target, Qt::LeftButton, {}, grip + QPoint(40, 25));
        if (c.moves)
            EXPECT_EQ(window.pos(), before + QPoint(40, 25)) << (c.child ? c.child : "body");
        else
            EXPECT_EQ(window.pos(), before) << c.child;
    }
}

// The full run: question answered Yes, download with a moving bar (saved as
// a picture), the stand-in booth ended, the downloaded script started.
TEST_F(WindowTest, UpdatesEndToEnd)
{
    // The served file is a shell script that writes the marker; the "#" turns the 60 000 filler
    // bytes into a comment line, so the script still runs while the size gives the bar room to
    // move.
    QTemporaryDir work;
    const QString marker = work.filePath("setup-ran");
    const std::string script = "#!/bin/sh\necho started > '" + marker.toStdString() + "'\n";
    serveSetup(Response {200, script + "#" + makeBody(60'000) + "\n", true, -1, "", 12, 60});

    // A stand-in for the booth: a copy of sleep under a name of its own.
    const QString boothName = QStringLiteral("kfbooth%1").arg(QCoreApplication::applicationPid());
    const QString boothPath = work.filePath(boothName);
    ASSERT_TRUE(QFile::copy("/bin/sleep", boothPath));
    QProcess booth;
    booth.start(boothPath, {"60"});
    ASSERT_TRUE(booth.waitForStarted());
    QTRY_COMPARE(kf::findProgramsByName(boothName.toStdString()).size(), 1u);

    QString question;
    // The question box blocks in exec(), so a timer polls every 20 ms for the modal box, records
    // "title|text" and clicks Yes.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            question = box->windowTitle() + "|" + box->text();
            box->button(QMessageBox::Yes)->click();
        }
    });
    answerer.start(20);

    // Records each percent text only when it differs from the last one seen, giving the sequence
    // of values the bar showed.
    QStringList seenPercents;
    // RENOVO_SCREENSHOT, when set, chooses where the picture goes; otherwise it lands in the
    // temporary folder.
    QString screenshot = qEnvironmentVariable("RENOVO_SCREENSHOT", work.filePath("progress.png"));
    bool shot = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* window = topLevel("Form1");
        if (!window)
            return;
        const QString percent = window->findChild<QLabel*>("Label2")->text();
        if (seenPercents.isEmpty() || seenPercents.back() != percent)
            seenPercents << percent;
        // chopped(1) drops the "%": "45%" gives 45, so the first poll at 40 or more takes the
        // picture, once.
        if (!shot && percent.chopped(1).toInt() >= 40) {
            shot = window->grab().save(screenshot);
        }
    });
    watcher.start(10);

    // The platform hooks are the program's own: a real message box, ending by name and a detached
    // start.
    const int code = runUpdater(m_appFolder.path(), arguments(boothName), platformHooks());
    EXPECT_EQ(code, 0);
    EXPECT_EQ(question, "确认信息|有新版本，要升级吗？");
    EXPECT_TRUE(shot) << "a window with a half-full bar was seen";
    ASSERT_FALSE(seenPercents.isEmpty());
    EXPECT_EQ(seenPercents.front(), "0%");
    // At least three distinct values, such as "0%", a middle value and the last one.
    EXPECT_GE(seenPercents.size(), 3);

    EXPECT_TRUE(booth.state() == QProcess::NotRunning || booth.waitForFinished(1000))
        << "the booth was ended";
    EXPECT_EQ(booth.exitStatus(), QProcess::CrashExit);
    // The script runs detached, so the marker is waited for rather than expected at once.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);
    EXPECT_TRUE(QFileInfo(m_appFolder.filePath("download/setup_cn.exe")).isExecutable());
}

TEST_F(WindowTest, CancelOrCloseEndsTheDownload)
{
    // Hooks that only record; ending the booth or starting the setup would mean the cancel did not
    // stop the run.
    serveSetup(Response {200, makeBody(100'000), true, -1, "", 50, 40});
    for (const bool viaButton : {true, false}) {
        Updater::Hooks hooks;
        bool ended = false, started = false;
        hooks.askToUpdate = [] { return true; };
        hooks.endProgram = [&](const QString&) { ended = true; };
        hooks.startProgram = [&](const QString&, const QString&) { return started = true; };

        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* window = topLevel("Form1")) {
                if (viaButton)
                    window->findChild<QPushButton*>("cmdExit")->click();
                else
                    window->close();
            }
        });
        // Cancels through the button or by closing the window as soon as the window shows.
        closer.start(100);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(runUpdater(m_appFolder.path(), arguments("Kinfolio"), hooks), 0);
        // 100 000 bytes served in slow steps would take longer than this, so finishing quickly
        // means the transfer was dropped.
        EXPECT_LT(clock.elapsed(), 1500) << "the transfer ended with the window";
        EXPECT_FALSE(ended);
        EXPECT_FALSE(started);
        EXPECT_FALSE(QFile::exists(m_appFolder.filePath("download/setup_cn.exe")));
    }
}

TEST_F(WindowTest, TheBoothsProgramNameIsOneRenovoFinds)
{
    // With includeSelf the search must find this test process alone under the name the program
    // reports for itself.
    EXPECT_EQ(kf::findProgramsByName(runningProgramName().toStdString(), /*includeSelf=*/true),
        std::vector<pid_t> {getpid()});
}

// A read-only installation: the user's own data/operator.ini overrides the
// installed one key by key.
TEST(UpdateSettings, TheUsersFileOverridesTheInstalledOne)
{
    QTemporaryDir install, user;
    const auto writeIni = [](const QTemporaryDir& dir, const QByteArray& text) {
        QDir(dir.path()).mkpath("data");
        QFile ini(dir.filePath("data/operator.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text);
    };
    writeIni(install, "[update]\nsite=http://installed.example\npublickey=RWQinstalled\n");
    writeIni(user, "[update]\npublickey=RWQown\n");
    // The site comes from the installed file because the user's file lacks it; the key comes from
    // the user's file.
    const UpdateSettings own = readSettings(install.path(), user.path());
    EXPECT_EQ(own.site, "http://installed.example");
    EXPECT_EQ(own.publicKey, "RWQown");
    // Same folder for both: only the installed file is read.
    const UpdateSettings installed = readSettings(install.path(), install.path());
    EXPECT_EQ(installed.publicKey, "RWQinstalled");
}

TEST_F(WindowTest, BadArgumentsOrConfigurationEndAtOnce)
{
    // Empty text and the four version fields without a setup URL both end with 1, as does a
    // missing configuration, and none of them asks the server anything.
    EXPECT_EQ(runUpdater(m_appFolder.path(), "", {}), 1);
    EXPECT_EQ(runUpdater(m_appFolder.path(), "Kinfolio*1*0*80", {}), 1);
    QFile::remove(m_appFolder.filePath("data/operator.ini"));
    EXPECT_EQ(runUpdater(m_appFolder.path(), arguments("Kinfolio"), {}), 1);
    EXPECT_EQ(m_server.totalRequests(), 0);
}

} // namespace

int main(int argc, char** argv)
{
    // A QApplication, since these tests create widgets and message boxes.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
