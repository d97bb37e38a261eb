/*
 * Tests ShellActions against a real MainWindow built on a fake installation, with scripted prompts
 * and a recorder in place of the desktop, so opened addresses and updater starts become strings in
 * a list. Booth builds everything in dependency order: install, session, the run's shoot folder,
 * the window on a manual timer, its prompts, then the actions. The tests cover the updater's
 * argument text, the start timer running its steps once, the exit question with its clean-up under
 * both answers, and the link buttons for two installation sizes.
 */
#include "imagebutton.h"
#include "mainwindow.h"
#include "renovo_cmdline.h"
#include "shellactions.h"
#include "testsupport/fakeinstall.h"
#include "testsupport/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using kf::test::FakeInstall;
using kf::test::touch;

namespace {

// Answers every yes/no question with the one fixed answer and records each question as
// "title|text", so a test can check exactly which questions were asked; inform() is ignored.
class ScriptedPrompts : public kf::Prompts {
public:
    explicit ScriptedPrompts(bool answer)
        : answer_(answer)
    {
    }
    void inform(const QString&, const QString&, Icon) override { }
    bool askYesNo(const QString& title, const QString& text) override
    {
        asked << title + "|" + text;
        return answer_;
    }
    QStringList asked;

private:
    bool answer_;
};

// desktop() hands out functions that append "open <url>" or "updater <folder> <args>" to events
// and report success. They capture this, so the Recorder must outlive the actions that use them;
// Booth keeps both together.
struct Recorder {
    QStringList events;
    kf::ShellActions::Desktop desktop()
    {
        return {[this](const QUrl& url) {
                    events << "open " + url.toString();
                    return true;
                },
            [this](const QString& folder, const QString& args) {
                events << "updater " + folder + " " + args;
                return true;
            }};
    }
};

struct Booth {
    FakeInstall install;
    kf::BoothSession session;
    kf::ManualStepTimer timer;
    std::unique_ptr<kf::MainWindow> window;
    ScriptedPrompts* prompts = nullptr;
    Recorder recorder;
    kf::ShellActions* actions = nullptr;

    // mainBytes sizes the fake installation; the links test runs with 50'000 and 200'000 to
    // exercise the variants' addresses.
    explicit Booth(bool answer = true, qint64 mainBytes = 50'000)
        : install(mainBytes)
    {
        session = kf::BoothSession::forInstallation(install.path());
        session.shootFolder = *kf::createShootFolder(install.path());
        window = std::make_unique<kf::MainWindow>(session, timer);
        // The raw pointer is taken before ownership moves into the window, so tests can still read
        // what was asked.
        auto p = std::make_unique<ScriptedPrompts>(answer);
        prompts = p.get();
        window->setPrompts(std::move(p));
        actions = new kf::ShellActions(*window, recorder.desktop());
    }
    // The name must be the object name of an existing ImageButton in the window.
    void press(const char* button) { window->findChild<kf::ImageButton*>(button)->press(); }
};

} // namespace

TEST(ShellActions, UpdaterArgumentTextCarriesTheBuildVersion)
{
    Booth b;
    const QString args = kf::ShellActions::updaterArgumentText(b.session);
    // The version is the project's (top CMakeLists.txt), whatever it is now.
    const QString version = QStringLiteral("%1*%2*%3")
                                .arg(KINFOLIO_VERSION_MAJOR)
                                .arg(KINFOLIO_VERSION_MINOR)
                                .arg(KINFOLIO_VERSION_PATCH);
    // Fields joined by '*': program name, major*minor*patch, download address; with version 1.2.3
    // this is "name*1*2*3*address".
    EXPECT_EQ(args, renovo::runningProgramName() + "*" + version + "*" + b.session.config.downloadAddress);
}

TEST(ShellActions, StartTimerOpensTheCameraThenStartsTheUpdaterOnce)
{
    Booth b;
    // The start timer steps as the program adds them.
    b.window->services().addStartTimerStep([&] { b.recorder.events << "camera"; });
    b.window->services().addStartTimerStep([&] { b.actions->startUpdater(); });
    b.window->startUp();
    // startUp() only arms the start timer; with the manual timer nothing runs before advance().
    EXPECT_TRUE(b.recorder.events.isEmpty());
    // After 1 ms both steps run, in the order they were added.
    b.timer.advance(1);
    ASSERT_EQ(b.recorder.events.size(), 2);
    EXPECT_EQ(b.recorder.events[0], "camera");
    EXPECT_EQ(b.recorder.events[1],
        "updater " + b.session.appFolder + " " + kf::ShellActions::updaterArgumentText(b.session));
    EXPECT_FALSE(b.window->startTimerPending());
    // Running the clock on must not repeat the steps: the start timer fires once.
    b.timer.runUntilIdle();
    EXPECT_EQ(b.recorder.events.size(), 2);
}

TEST(ShellActions, ExitAsksAndKeepsOnlyPhotosAndCleanCopies)
{
    // "No" must leave the window visible and all four shoot files and the upload folder in place.
    // "Yes" hides the window and removes the numbered .dat copies and the upload folder.
    for (bool answer : {false, true}) {
        Booth b(answer);
        const QString shoot = b.session.shootFolder;
        for (const char* n : {"Photo1.bmp", "Photo1.bmp.dat", "Photo1.bmp1.dat", "Photo1.bmp2.dat"})
            touch(shoot + "/" + n);
        ASSERT_TRUE(QDir().mkpath(b.session.uploadFolder()));
        touch(b.session.uploadFolder() + "/x@Photo1.bmp");
        b.window->show();

        b.press("cmdexit");
        EXPECT_EQ(b.prompts->asked, QStringList {"确认信息|确实要退出吗？"});
        EXPECT_EQ(b.window->isVisible(), !answer);
        const QStringList left = QDir(shoot).entryList(QDir::Files, QDir::Name);
        if (answer) {
            // Only the photo and its clean copy stay; Photo1.bmp1.dat and Photo1.bmp2.dat are
            // gone.
            EXPECT_EQ(left, (QStringList {"Photo1.bmp", "Photo1.bmp.dat"}));
            EXPECT_FALSE(QFileInfo::exists(b.session.uploadFolder()));
        } else {
            EXPECT_EQ(left.size(), 4);
            EXPECT_TRUE(QFileInfo::exists(b.session.uploadFolder()));
        }
    }
}

TEST(ShellActions, LinksOpenTheVariantsAddresses)
{
    for (qint64 bytes : {50'000, 200'000}) {
        Booth b(true, bytes);
        const auto& c = b.session.config;
        // Pressed in this order, so events[0..3] are help, banner, first and second messenger.
        for (const char* button : {"cmdHelp", "Image1", "ImageQQ", "ImageQQ1"})
            b.press(button);
        ASSERT_EQ(b.recorder.events.size(), 4);
        EXPECT_EQ(b.recorder.events[0],
            "open " + QUrl::fromLocalFile(b.session.appFolder + "/help.mht").toString());
        EXPECT_EQ(b.recorder.events[1], "open " + QUrl(c.web(b.session.variant)).toString());
        // mid(5) strips the five characters of "open ".
        const QUrl chat(b.recorder.events[2].mid(5));
        EXPECT_EQ(chat.scheme(), "tencent");
        EXPECT_EQ(chat.host(), "message");
        const QUrlQuery q(chat);
        EXPECT_EQ(q.queryItemValue("uin"), c.messenger(b.session.variant));
        // Compared fully decoded, so the check does not depend on how the address encodes the
        // text.
        EXPECT_EQ(q.queryItemValue("Site", QUrl::FullyDecoded), "留言");
        EXPECT_EQ(q.queryItemValue("Menu"), "yes");
        // The second messenger button always uses messengerB2, whatever the variant.
        EXPECT_EQ(QUrlQuery(QUrl(b.recorder.events[3].mid(5))).queryItemValue("uin"), c.messengerB2);
    }
}
