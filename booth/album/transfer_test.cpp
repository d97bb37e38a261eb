// The whole upload against a real FTP server (pyftpdlib) and the fake album
// server, both on 127.0.0.1.

#include "albumtestutil.h"
#include "fakealbumserver.h"
#include "ftpserver.h"
#include "transfer.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace kf::album;
using namespace kf::album::test;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// All tests share one FTP server that starts once for the suite; each test has its own fake album
// server, upload folder and prompts.
class TransferTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ftp_ = new FtpServer(); }
    static void TearDownTestSuite()
    {
        delete ftp_;
        ftp_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(ftp_->isRunning());
        // Every test signs in with its own account, so its folder is its own.
        static int n = 0;
        // The counter is shared by every call of SetUp, including the repeated calls inside
        // table-driven tests, so each run gets a fresh user and FTP folder.
        server.user = QStringLiteral("user%1").arg(++n);
        server.password = q("pw");
    }

    // count bitmaps in the upload folder, named by the photo browser's rule.
    void addPhotos(int count, QSize size = QSize(64, 48))
    {
        for (int i = 0; i < count; ++i) {
            // Each photo gets a different hue, so no two files are identical.
            QImage image(size, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 37) % 360, 200, 200));
            ASSERT_TRUE(image.save(
                upload.filePath(QStringLiteral("20261213010203@%1.bmp").arg(i, 3, 10, QChar(u'0'))), "BMP"));
        }
    }

    AlbumSettings settings(const QString& ftpPassword = {}) const
    {
        AlbumSettings s;
        s.server = ServerConfig::fromValues(q("127.0.0.1"), server.port(), ftp_->user(),
            ftpPassword.isEmpty() ? ftp_->password() : ftpPassword);
        s.ftpPort = ftp_->port();
        s.ftpTls = FtpTls::Try;
        return s;
    }

    Transfer::Outcome run(const QString& albumId = {}, int waitMs = 10000, const QString& ftpPassword = {})
    {
        UploadRequest r {server.user, server.password, upload.path(), albumId, q("旅行")};
        transfer = std::make_unique<Transfer>(settings(ftpPassword), r, prompts);
        transfer->setWaitMs(waitMs);
        // A fixed time makes the stamp, and therefore the check code and remote names, the same on
        // every run.
        transfer->setClock([] { return QDateTime(QDate(2026, 12, 13), QTime(1, 2, 3)); });
        if (random)
            transfer->setRandom(random);
        bool finished = false;
        QObject::connect(transfer.get(), &Transfer::finished, [&finished] { finished = true; });
        transfer->start();
        // The event loop runs until finished arrives or 60 seconds pass.
        EXPECT_TRUE(runUntil([&] { return finished; }, 60000));
        return transfer->outcome();
    }

    QStringList accountFiles() const
    {
        // The account's folder on the FTP server is named after the album user.
        QDir dir(ftp_->root() + u'/' + server.user);
        return dir.entryList(QDir::Files, QDir::Name);
    }

    QStringList registeredNames() const
    {
        QStringList names;
        for (const Request& r : server.registrations) {
            for (const auto& [full, small] : r.photos)
                names << full << small;
        }
        // Sorted, like entryList by name, so the two lists can be compared directly.
        names.sort();
        return names;
    }

    static FtpServer* ftp_;
    FakeAlbumServer server;
    QTemporaryDir upload;
    RecordingPrompts prompts;
    std::function<int()> random;
    std::unique_ptr<Transfer> transfer;
};

FtpServer* TransferTest::ftp_ = nullptr;

TEST_F(TransferTest, ThreePhotosIntoTheDefaultAlbum)
{
    addPhotos(3, QSize(640, 480));
    ASSERT_EQ(run(), Transfer::Outcome::Succeeded);
    EXPECT_TRUE(prompts.messages.isEmpty());
    // Fixed because the clock and the fake server's account are fixed.
    EXPECT_EQ(transfer->checkCode(), q("261213010203121234"));
    // No album id was given, so the name is the default album's, not the request's.
    EXPECT_EQ(transfer->albumName(), q("我的大头帖"));
    EXPECT_EQ(transfer->photosRegistered(), 3);
    EXPECT_EQ(transfer->token(), QString()); // "200 OK" carries none

    // Every photo and its small copy is on the server, each registered once.
    const QStringList files = accountFiles();
    // Three photos, each with a full and a small copy.
    ASSERT_EQ(files.size(), 6);
    EXPECT_EQ(registeredNames(), files);
    ASSERT_EQ(server.registrations.size(), 1);
    const Request& r = server.registrations[0];
    EXPECT_EQ(r.checkCode, q("261213010203121234"));
    EXPECT_EQ(r.userBlock, q("UserID=1234:AlbumID=77"));
    EXPECT_EQ(r.user, server.user);
    for (const auto& [full, small] : r.photos) {
        // Every remote name ends with the account counter "0007" and the JPEG suffix.
        EXPECT_TRUE(full.endsWith(q("0007.jpg"))) << full.toStdString();
        QImageReader fullReader(ftp_->root() + u'/' + server.user + u'/' + full);
        EXPECT_EQ(fullReader.format(), QByteArray("jpeg"));
        EXPECT_EQ(fullReader.size(), QSize(640, 480));
        EXPECT_EQ(QImageReader(ftp_->root() + u'/' + server.user + u'/' + small).size(), QSize(120, 90));
    }
    // The last request is the goodbye.
    EXPECT_EQ(server.requests.last(), q("END"));
}

TEST_F(TransferTest, ChosenAlbumCollidingNamesAndAnOddCount)
{
    // Two names equal up to a space, and three photos in all: each is sent
    // and registered.
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (const char* name : {"20261213@a 1.bmp", "20261213@a 2.bmp", "相片.bmp"})
        ASSERT_TRUE(image.save(upload.filePath(q(name)), "BMP"));
    ASSERT_EQ(run(q("555")), Transfer::Outcome::Succeeded);
    // With an album id, the request's own album name is used.
    EXPECT_EQ(transfer->albumName(), q("旅行"));
    ASSERT_EQ(server.registrations.size(), 1);
    EXPECT_EQ(server.registrations[0].userBlock, q("UserID=1234:AlbumID=555"));
    EXPECT_EQ(server.registrations[0].photos.size(), 3);
    EXPECT_EQ(registeredNames(), accountFiles());
}

TEST_F(TransferTest, SixtyOnePhotosAreRegisteredInFiveRequests)
{
    // With at most 15 photos per request, 61 photos make 15 + 15 + 15 + 15 + 1, so five requests
    // with one photo in the last.
    addPhotos(61, QSize(8, 6));
    ASSERT_EQ(run(), Transfer::Outcome::Succeeded);
    ASSERT_EQ(server.registrations.size(), 5);
    EXPECT_EQ(server.registrations.last().photos.size(), 1);
    EXPECT_EQ(registeredNames().size(), 122);
    EXPECT_EQ(registeredNames(), accountFiles());
}

TEST_F(TransferTest, AFileAlreadyOnTheServerIsNeverReplaced)
{
    addPhotos(1);
    // The first name drawn is taken already.
    ASSERT_TRUE(QDir(ftp_->root()).mkpath(server.user));
    // The name the upload would get for the first photo's full copy when the random part is
    // 111111: local name, random part, counter.
    const QString taken = ftp_->root() + u'/' + server.user + q("/20261213010203@000a1111110007.jpg");
    QFile f(taken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("earlier upload");
    f.close();
    auto draws = std::make_shared<std::atomic_int>(0);
    // The first draw returns 111111, which collides. Later draws return 100000 plus the draw
    // count, so the retry gets a free name.
    random = [draws] { return ++*draws == 1 ? 111111 : 100000 + *draws; };
    ASSERT_EQ(run(), Transfer::Outcome::Succeeded);
    QFile again(taken);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("earlier upload"));
    // The existing file plus the photo's two copies.
    EXPECT_EQ(accountFiles().size(), 3);
    EXPECT_FALSE(registeredNames().contains(QFileInfo(taken).fileName()));
}

TEST_F(TransferTest, RefusedOrUnansweredRegistrationAsksAndFails)
{
    struct Case {
        bool silent;
        bool answerOk;
        const char* question;
    };
    const Case cases[] = {
        {false, true, "注册文件错误|传输文件注册失败，请与网络管理员联系，退出点取消。确定继续"},
        {false, false, "注册文件错误|传输文件注册失败，请与网络管理员联系，退出点取消。确定继续"},
        {true, true, "注册文件错误|传输文件注册失败，数据传输超时，退出点取消。确定继续"},
        {true, false, "注册文件错误|传输文件注册失败，数据传输超时，退出点取消。确定继续"},
    };
    for (const Case& c : cases) {
        // SetUp is called again per case to get a new account; the other per-case state is reset
        // by hand below.
        SetUp();
        server.registrations.clear();
        prompts = RecordingPrompts();
        prompts.answerOk = c.answerOk;
        QDir(upload.path()).removeRecursively();
        QDir().mkpath(upload.path());
        // Sixteen photos make one batch of 15 and one of 1.
        addPhotos(16, QSize(8, 6)); // two requests
        const bool silent = c.silent;
        server.override
            = [silent](const Request& r, const QString&) -> std::optional<FakeAlbumServer::Reply> {
            if (r.kind != Request::Kind::Register)
                return std::nullopt;
            FakeAlbumServer::Reply reply;
            reply.text = q("240 refused");
            // Silent cases never answer, and the short 500 ms wait turns them into timeouts. The
            // others answer with a refusal.
            reply.silent = silent;
            return reply;
        };
        // Fails even when every question is answered OK, because not all batches were accepted.
        EXPECT_EQ(run({}, 500), Transfer::Outcome::Failed);
        // OK goes on with the next request; Cancel stops at the first.
        EXPECT_EQ(prompts.questions.size(), c.answerOk ? 2 : 1) << c.question;
        EXPECT_EQ(prompts.questions.value(0), q(c.question));
        EXPECT_EQ(prompts.messages, QStringList {q("温馨提示|上传失败!")});
        // Cleared by end on any outcome other than success.
        EXPECT_TRUE(transfer->checkCode().isEmpty());
    }
}

TEST_F(TransferTest, TheServicesTokenIsKeptOnlyForASucceededUpload)
{
    // Two requests; the first reply's token is unusable, the second's is
    // taken. When the second is refused the upload fails and has no token.
    const struct {
        const char* first;
        const char* second;
        Transfer::Outcome outcome;
        const char* token;
    } cases[] = {
        {"200 Token=not a token", "200 Token=Tok_en-1", Transfer::Outcome::Succeeded, "Tok_en-1"},
        {"200 Token=Tok_en-1", "200 Token=Tok_en-2", Transfer::Outcome::Succeeded, "Tok_en-1"},
        {"200 Token=Tok_en-1", "240 refused", Transfer::Outcome::Failed, ""},
    };
    for (const auto& c : cases) {
        SetUp();
        prompts = RecordingPrompts();
        // Only the third case is asked anything, after the refusal; Cancel then fails it.
        prompts.answerOk = false;
        QDir(upload.path()).removeRecursively();
        QDir().mkpath(upload.path());
        addPhotos(16, QSize(8, 6));
        int registrations = 0;
        // Captures registrations and the case by reference; only the two register requests of this
        // run are answered here.
        server.override = [&](const Request& r, const QString&) -> std::optional<FakeAlbumServer::Reply> {
            if (r.kind != Request::Kind::Register)
                return std::nullopt;
            // Only the text is set, so the reply is sent at once and the connection stays open.
            return FakeAlbumServer::Reply {q(registrations++ == 0 ? c.first : c.second)};
        };
        EXPECT_EQ(run(), c.outcome) << c.first << " / " << c.second;
        EXPECT_EQ(registrations, 2);
        EXPECT_EQ(transfer->token(), q(c.token)) << c.first << " / " << c.second;
    }
}

TEST_F(TransferTest, ConnectionFaultsBeforeTheUploadEndAsFailed)
{
    addPhotos(2);
    {
        // Closes right after the sign-in: nothing is sent or registered.
        server.override = [this](const Request& r, const QString&) -> std::optional<FakeAlbumServer::Reply> {
            if (r.kind == Request::Kind::SignIn)
                return FakeAlbumServer::Reply {signInReply(server.userId, q("1"), q("0001")), false, true};
            return std::nullopt;
        };
        EXPECT_EQ(run(), Transfer::Outcome::Failed);
        EXPECT_EQ(prompts.messages, QStringList {q("温馨提示|上传失败!")});
        EXPECT_TRUE(server.registrations.isEmpty());
    }
    {
        prompts = RecordingPrompts();
        server.override = nullptr;
        // Without a greeting the connection open times out after 300 ms.
        server.sendGreeting = false;
        EXPECT_EQ(run({}, 300), Transfer::Outcome::Failed);
        EXPECT_EQ(prompts.messages, QStringList {q("温馨提示|上传失败!")});
        server.sendGreeting = true;
    }
    {
        prompts = RecordingPrompts();
        server.password = q("other");
        // The request's password no longer matches the server's account.
        UploadRequest r {server.user, q("pw"), upload.path(), {}, {}};
        Transfer t(settings(), r, prompts);
        bool finished = false;
        QObject::connect(&t, &Transfer::finished, [&finished] { finished = true; });
        t.start();
        ASSERT_TRUE(runUntil([&] { return finished; }));
        // Only the sign-in's own message: a wrong password ends without the generic failure
        // message.
        EXPECT_EQ(prompts.messages, QStringList {q("Snapolia提示|密码错误")});
        server.password = q("pw");
    }
    // No stage reached the upload, so the account's folder holds no files.
    EXPECT_TRUE(accountFiles().isEmpty());
}

TEST_F(TransferTest, FtpRefusedAndNothingToSend)
{
    {
        // The upload folder is still empty: the missing-files message comes first, then the
        // generic failure message.
        EXPECT_EQ(run({}, 10000), Transfer::Outcome::Failed);
        EXPECT_EQ(prompts.messages, QStringList({q("温馨提示|没有文件要上传!"), q("温馨提示|上传失败!")}));
        // The album connection was still up, so the goodbye is sent anyway.
        EXPECT_EQ(server.requests.last(), q("END"));
    }
    {
        prompts = RecordingPrompts();
        addPhotos(1);
        EXPECT_EQ(run({}, 10000, q("wrong")), Transfer::Outcome::Failed);
        // An FTP login failure shows only the network error and ends without the generic failure
        // message.
        EXPECT_EQ(prompts.messages, QStringList {q("网络错误|连接服务器失败，请稍后重新操作。")});
        EXPECT_TRUE(server.registrations.isEmpty());
    }
}

TEST_F(TransferTest, CancelStopsTheUploadAndRegistersNothing)
{
    addPhotos(30, QSize(640, 480));
    UploadRequest r {server.user, server.password, upload.path(), {}, {}};
    Transfer t(settings(), r, prompts);
    bool finished = false;
    QObject::connect(&t, &Transfer::finished, [&finished] { finished = true; });
    QObject::connect(&t, &Transfer::progress, [&t](int, int sent, int) {
        // Cancels from the progress signal once three files are on the server, so the cancel lands
        // in the middle of the upload.
        if (sent == 3)
            t.cancel();
    });
    // A temporary folder of this test's own: other tests running at the
    // same time make work folders in the shared one.
    QTemporaryDir ownTemp;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    // Set before start, so the work folder made by prepareImages lands in ownTemp.
    qputenv("TMPDIR", QFile::encodeName(ownTemp.path()));
    t.start();
    const bool done = runUntil([&] { return finished; });
    const QStringList left = QDir(ownTemp.path()).entryList({q("kinfolio-upload-*")}, QDir::AllEntries | QDir::Hidden);
    // The old value is restored before any assertion, so a failed ASSERT cannot leave TMPDIR
    // changed for later tests.
    if (oldTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTemp);
    ASSERT_TRUE(done);
    EXPECT_EQ(t.outcome(), Transfer::Outcome::Cancelled);
    EXPECT_EQ(prompts.messages, QStringList {q("温馨提示|上传已取消!")});
    EXPECT_TRUE(server.registrations.isEmpty());
    // Fewer than all 60 files, so the upload really stopped early.
    EXPECT_LT(accountFiles().size(), 60);
    // The work folder is gone.
    EXPECT_EQ(left, QStringList {});
}

} // namespace

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList& args)
{
    QProcess p;
    p.start(qEnvironmentVariable("KF_APP_DIR") + q("/album-tool"), args);
    ToolRun r;
    // The fake album server answers on this thread: keep the loop running.
    if (!p.waitForStarted(5000) || !runUntil([&] { return p.state() == QProcess::NotRunning; }, 60000))
        return r;
    // A crash reports -1, like a tool that never started or never finished.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST_F(TransferTest, AlbumToolUploadsAndPrintsTheQueryCode)
{
    addPhotos(3);
    const QStringList connection {q("--host"), q("127.0.0.1"), q("--port"), QString::number(server.port()),
        q("--ftp-port"), QString::number(ftp_->port()), q("--ftp-user"), ftp_->user(), q("--ftp-password"),
        ftp_->password()};
    const ToolRun upload1
        = runTool(connection + QStringList {q("upload"), server.user, server.password, upload.path()});
    EXPECT_EQ(upload1.exitCode, 0) << upload1.err.toStdString();
    // 14 digits of the time stamp, then the user id.
    EXPECT_TRUE(QRegularExpression(q("^\\d{14}1234\n$")).match(upload1.out).hasMatch())
        << upload1.out.toStdString();
    EXPECT_EQ(accountFiles().size(), 6);
    EXPECT_EQ(registeredNames(), accountFiles());

    server.albums = {{q("旅行"), q("5")}};
    const ToolRun made
        = runTool(connection + QStringList {q("make-album"), server.user, server.password, q("新相册")});
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    // The new album's id and name as the fake server assigned and reported them, tab separated.
    EXPECT_EQ(made.out, q("901\t新相册\n"));
    const ToolRun listed = runTool(connection + QStringList {q("albums"), server.user, server.password});
    EXPECT_EQ(listed.out, q("5\t旅行\n901\t新相册\n"));

    const ToolRun refused = runTool(connection + QStringList {q("signin"), server.user, q("wrong")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(q("密码错误"))) << refused.err.toStdString();
    const ToolRun badName
        = runTool(connection + QStringList {q("make-album"), server.user, server.password, q("a:b")});
    // An album name containing a colon is refused, and the tool exits with code 1.
    EXPECT_EQ(badName.exitCode, 1);
}

} // namespace

namespace {

TEST_F(TransferTest, AnAccountNamedInChineseGetsAFolderOfThatName)
{
    server.user = q("张三");
    addPhotos(1);
    ASSERT_EQ(run(), Transfer::Outcome::Succeeded);
    // One photo, two files, in a folder named with the Chinese account name.
    EXPECT_EQ(accountFiles().size(), 2);
    EXPECT_EQ(server.registrations.value(0).user, q("张三"));
}

} // namespace
