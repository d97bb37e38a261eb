// The updater's check and download against a real HTTP server on loopback,
// with the question, the ending of the booth and the start of the setup
// recorded instead of done.
#include "testhttpserver.h"
#include "testsigning.h"
#include "updater.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace renovo;
using renovo::test::HttpServer;
using renovo::test::Response;
using renovo::test::SigningKey;

namespace {

// serveSetup serves the program here and a signature of the same body at kSignaturePath.
constexpr const char* kSetupPath = "/software/setup_cn.exe";
constexpr const char* kSignaturePath = "/software/setup_cn.exe.minisig";

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A marker that no expected content equals, so a missing file fails comparisons rather than
    // matching an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A shell script of about size bytes.
std::string makeBody(std::size_t size)
{
    // The shebang makes the body pass as a program on this machine, unlike the HTML page in the
    // trust test.
    std::string body = "#!/bin/sh\n#";
    // Starts at the current length and adds one byte per pass, so makeBody(50'000) returns exactly
    // 50,000 bytes.
    for (std::size_t i = body.size(); i < size; ++i)
        body += static_cast<char>('a' + (i * 7 + i / 13) % 26);
    return body;
}

class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_appFolder.isValid()); }

    QString downloadFolder() const { return QDir(m_appFolder.path()).filePath("download"); }
    QString targetPath() const { return QDir(downloadFolder()).filePath("setup_cn.exe"); }

    // /1.txt carries the version line that is compared with the local version.
    void announce(const std::string& versionLine) { m_server.serve("/1.txt", Response {200, versionLine}); }

    // Runs one update to its end; local version 1.2.5 unless told otherwise.
    Updater::Outcome run(
        const QString& site, const QString& address, int major = 1, int minor = 2, int revision = 5)
    {
        Updater::Hooks hooks;
        // Counts each question and returns answer, so a test chooses yes or no.
        hooks.askToUpdate = [this] {
            ++asked;
            return answer;
        };
        // Records which program was ended and snapshots the target file at that moment.
        hooks.endProgram = [this](const QString& name) {
            endedProgram = name;
            // The booth goes only once the whole file is in place.
            contentWhenEnded = readFile(targetPath());
        };
        hooks.startProgram = [this](const QString& path, const QString& folder) {
            startedProgram = path;
            startedIn = folder;
            // Checked when the start is requested, so the file must already be executable then.
            startedExecutable = QFileInfo(path).isExecutable();
            return true;
        };
        // The hooks stand in for the dialog and for ending and starting programs, so a run touches
        // only the temporary folder and the loopback server.
        Updater updater(
            m_appFolder.path(), site, publicKey, {"Kinfolio", major, minor, revision, address}, hooks);
        // Well below the 20-second guard, so a stalled transfer ends as a failure of the updater
        // itself.
        updater.setTransferTimeout(5000);
        QObject::connect(
            &updater, &Updater::progressChanged, [&] { percents.push_back(updater.percentText()); });
        // A negative limit disables cancelling; otherwise cancel is called from the first progress
        // signal after more than that many bytes have been written.
        if (cancelAfterBytes >= 0)
            QObject::connect(&updater, &Updater::progressChanged, [&] {
                if (updater.bytesWritten() > cancelAfterBytes)
                    updater.cancel();
            });
        // Stays CheckFailed only if the guard timer ends the loop before finished arrives.
        Updater::Outcome outcome = Updater::Outcome::CheckFailed;
        QEventLoop loop;
        QObject::connect(&updater, &Updater::finished, &loop, [&](Updater::Outcome o) {
            outcome = o;
            loop.quit();
        });
        // A guard so a hang fails this test instead of blocking the whole run.
        QTimer::singleShot(20000, &loop, [&] {
            ADD_FAILURE() << "updater did not finish";
            loop.quit();
        });
        updater.start();
        loop.exec();
        return outcome;
    }

    Updater::Outcome run() { return run(site(), setupAddress()); }
    QString site() const { return QString::fromStdString(m_server.url("")); }
    QString setupAddress() const { return QString::fromStdString(m_server.url(kSetupPath)); }

    // The setup program at kSetupPath with its signature beside it.
    void serveSetup(const Response& response)
    {
        m_server.serve(kSetupPath, response);
        // The signature is made from the very body served, so it matches unless a test serves its
        // own.
        m_server.serve(
            kSignaturePath, Response {200, key.sign(QByteArray::fromStdString(response.body)).toStdString()});
    }

    void placeOlderFile(const QByteArray& content)
    {
        QDir().mkpath(downloadFolder());
        QFile file(targetPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QStringList downloadEntries() const
    {
        // Hidden entries are listed too, so a dot-named temporary file left behind would show.
        return QDir(downloadFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_appFolder;
    HttpServer m_server;
    SigningKey key;
    // key is declared before publicKey, so it is constructed first and the key line can be taken
    // from it.
    QString publicKey = key.publicKeyLine();
    bool answer = true;
    int asked = 0;
    qint64 cancelAfterBytes = -1;
    QString endedProgram, startedProgram, startedIn;
    QByteArray contentWhenEnded;
    bool startedExecutable = false;
    QStringList percents;
};

TEST_F(UpdaterTest, AsksOnlyWhenTheSiteIsNewer)
{
    struct Case {
        int major, minor, revision;
        const char* line;
        bool newer;
    };
    const Case cases[] = {
        {1, 2, 5, "ver:1.2.9.6\r\n", true},
        {1, 2, 5, "ver:1.2.9.5\r\n", false},
        {1, 2, 5, "ver:2.0.0.0\r\n", true},
        {2, 1, 3, "ver:1.9.0.9\r\n", false},
    };
    // With no for an answer, each newer case ends Declined and nothing is downloaded.
    answer = false;
    for (const auto& c : cases) {
        announce(c.line);
        asked = 0;
        const auto outcome = run(site(), setupAddress(), c.major, c.minor, c.revision);
        EXPECT_EQ(asked, c.newer ? 1 : 0) << c.line;
        EXPECT_EQ(outcome, c.newer ? Updater::Outcome::Declined : Updater::Outcome::NoUpdate) << c.line;
    }
    EXPECT_EQ(m_server.requestCount(kSetupPath), 0) << "No means nothing is downloaded";
    EXPECT_TRUE(endedProgram.isEmpty());
}

TEST_F(UpdaterTest, AnUnusableVersionTextEndsWithoutAsking)
{
    struct Case {
        const char* what;
        Response response;
    };
    const Case cases[] = {
        {"not found", {404, "ver:9.9.9.9\r\n"}},
        {"server error", {500, "ver:9.9.9.9\r\n"}},
        {"empty", {200, ""}},
        {"no line end", {200, "ver:9.9.9.9"}},
        {"not numbers", {200, "ver:9.x.9.9\r\n"}},
        {"redirect loop", {302, "", true, -1, "/1.txt"}},
        {"short body", {200, "ver:9.9.9.9\r\n", true, 400}},
    };
    for (const auto& c : cases) {
        m_server.serve("/1.txt", c.response);
        EXPECT_EQ(run(), Updater::Outcome::CheckFailed) << c.what;
    }
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(m_server.requestCount(kSetupPath), 0);
}

TEST_F(UpdaterTest, FollowsARedirectToTheVersionText)
{
    m_server.serve("/1.txt", Response {302, "", true, -1, "/moved/1.txt"});
    m_server.serve("/moved/1.txt", Response {200, "ver:1.2.9.6\r\n"});
    answer = false;
    EXPECT_EQ(run(), Updater::Outcome::Declined);
    EXPECT_EQ(asked, 1);
}

TEST_F(UpdaterTest, AbsentServerEndsWithoutAsking)
{
    // A port nothing listens on, so the connection is refused at once.
    const QString nowhere = QStringLiteral("http://127.0.0.1:%1").arg(renovo::test::unusedPort());
    EXPECT_EQ(run(nowhere, nowhere + kSetupPath), Updater::Outcome::CheckFailed);
    EXPECT_EQ(asked, 0);
}

TEST_F(UpdaterTest, HostileOrUnusableAddressesFetchNothing)
{
    announce("ver:9.9.9.9\r\n");
    const std::string base = m_server.url("");
    // Climbing paths, encoded slashes, a bare folder, a query and a non-HTTP scheme are each
    // refused before any request is made.
    for (const std::string& address : {base + "/software/..", base + "/x%2F..%2F..%2Fevil", base + "/",
             base + "/setup.exe?next=/etc/passwd", std::string("file:///bin/sh")}) {
        EXPECT_EQ(run(site(), QString::fromStdString(address)), Updater::Outcome::Refused) << address;
    }
    EXPECT_EQ(run("www.example.com", setupAddress()), Updater::Outcome::Refused) << "site without scheme";
    EXPECT_EQ(m_server.totalRequests(), 0);
    EXPECT_EQ(asked, 0);
    // A refusal does not even create the download folder.
    EXPECT_FALSE(QDir(downloadFolder()).exists());
}

TEST_F(UpdaterTest, CompleteDownloadReplacesTheOlderFileThenEndsTheBoothAndStartsIt)
{
    struct Case {
        const char* what;
        bool sendLength;
        int pieces;
    };
    const Case cases[] = {
        {"with Content-Length", true, 5},
        {"until the server closes", false, 5},
    };
    const std::string body = makeBody(50'000);
    announce("ver:1.2.9.6\r\n");
    for (const auto& c : cases) {
        // Longer than the new file: no tail of it may remain.
        placeOlderFile(QByteArray(80'000, 'O'));
        serveSetup(Response {200, body, c.sendLength, -1, "", c.pieces, 10});
        endedProgram.clear();
        contentWhenEnded.clear();

        EXPECT_EQ(run(), Updater::Outcome::Installed) << c.what;
        EXPECT_EQ(readFile(targetPath()), QByteArray::fromStdString(body)) << c.what;
        // The booth was ended only after the whole new file was in place.
        EXPECT_EQ(contentWhenEnded, QByteArray::fromStdString(body)) << c.what;
        EXPECT_EQ(endedProgram, "Kinfolio");
        EXPECT_EQ(startedProgram, targetPath());
        EXPECT_EQ(startedIn, m_appFolder.path());
        EXPECT_TRUE(startedExecutable);
        // Only the final name remains in the folder.
        EXPECT_EQ(downloadEntries(), QStringList {"setup_cn.exe"}) << "no temporary file left";
    }
}

TEST_F(UpdaterTest, IncompleteDownloadStartsNothingAndKeepsTheOlderFile)
{
    struct Case {
        const char* what;
        Response response;
    };
    const std::string body = makeBody(20'000);
    const Case cases[] = {
        {"short body", {200, body, true, 30'000, "", 4, 5}},
        {"not found", {404, body}},
        {"redirect loop", {301, "", true, -1, kSetupPath}},
        {"empty body", {200, "", false}},
        {"empty with Content-Length 0", {200, "", true}},
    };
    announce("ver:1.2.9.6\r\n");
    const QByteArray older = "older setup program";
    // Placed once; every case must leave this content unchanged.
    placeOlderFile(older);
    for (const auto& c : cases) {
        serveSetup(c.response);
        EXPECT_EQ(run(), Updater::Outcome::DownloadFailed) << c.what;
        EXPECT_EQ(readFile(targetPath()), older) << c.what;
        EXPECT_EQ(downloadEntries(), QStringList {"setup_cn.exe"}) << c.what;
    }
    EXPECT_TRUE(endedProgram.isEmpty()) << "the booth keeps running";
    EXPECT_TRUE(startedProgram.isEmpty());
}

// Warnings of the updater, collected while a test runs.
QStringList g_log;
// Keeps only messages of the "renovo" category; all others are dropped while the handler is
// installed.
void collectLog(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (context.category && QByteArray(context.category) == "renovo")
        g_log << text;
}

// A download that is not signed with the operator's key, or that is no
// program for this machine, is removed and nothing is ended or started.
TEST_F(UpdaterTest, UntrustedDownloadsAreRemovedAndStartNothing)
{
    const SigningKey other;
    const std::string program = makeBody(30'000);
    const std::string page = "<!DOCTYPE html><html><body>Please sign in to the network</body></html>\n";
    struct Case {
        const char* what;
        QString publicKey;
        std::string body;
        Response signature;
        Updater::Outcome outcome;
        const char* logged;
        bool fetched; // the setup program was downloaded (and removed again)
    };
    const auto signedBy = [](const SigningKey& k, const std::string& content) {
        return Response {200, k.sign(QByteArray::fromStdString(content)).toStdString()};
    };
    // A missing or unreadable key is refused before asking, and a missing or empty signature is
    // found before the program is fetched; the other cases fetch it, reject it and remove it.
    const Case cases[] = {
        {"no public key", "", program, signedBy(key, program), Updater::Outcome::Refused, "public key",
            false},
        {"not a key", "minisign public key 5A1B2C3D", program, signedBy(key, program),
            Updater::Outcome::Refused, "public key", false},
        {"no signature", publicKey, program, Response {404, "not found"}, Updater::Outcome::Untrusted,
            "no signature", false},
        {"empty signature", publicKey, program, Response {200, ""}, Updater::Outcome::Untrusted,
            "no signature", false},
        {"signed by another key", publicKey, program, signedBy(other, program), Updater::Outcome::Untrusted,
            "another key", true},
        {"signature of another file", publicKey, program, signedBy(key, program + "\n"),
            Updater::Outcome::Untrusted, "does not match", true},
        {"a signed web page", publicKey, page, signedBy(key, page), Updater::Outcome::Untrusted, "no program",
            true},
        {"garbage signature", publicKey, program, Response {200, "<html>portal</html>"},
            Updater::Outcome::Untrusted, "unreadable", true},
    };
    announce("ver:1.2.9.6\r\n");
    // Installed around the loop and restored after it; the loop holds only EXPECTs, so the restore
    // is always reached.
    const QtMessageHandler previous = qInstallMessageHandler(collectLog);
    for (const Case& c : cases) {
        // run passes this member to the Updater, so each case uses its own key.
        publicKey = c.publicKey;
        m_server.serve(kSetupPath, Response {200, c.body});
        m_server.serve(kSignaturePath, c.signature);
        g_log.clear();
        asked = 0;
        const int fetchedBefore = m_server.requestCount(kSetupPath);

        EXPECT_EQ(run(), c.outcome) << c.what;
        EXPECT_EQ(m_server.requestCount(kSetupPath) - fetchedBefore, c.fetched ? 1 : 0) << c.what;
        // Refused ends before the question; every Untrusted case was asked first.
        EXPECT_EQ(asked, c.outcome == Updater::Outcome::Refused ? 0 : 1) << c.what;
        EXPECT_FALSE(QFile::exists(targetPath())) << c.what << ": the download is removed";
        EXPECT_TRUE(downloadEntries().isEmpty()) << c.what;
        EXPECT_TRUE(g_log.join('\n').contains(c.logged)) << c.what << ": " << g_log.join('\n').toStdString();
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(endedProgram.isEmpty()) << "the booth keeps running";
    EXPECT_TRUE(startedProgram.isEmpty());
}

TEST_F(UpdaterTest, AcceptsBothSignatureForms)
{
    announce("ver:1.2.9.6\r\n");
    const std::string program = makeBody(5'000);
    // Both signature forms must install and start the program.
    for (const auto form : {SigningKey::Form::Prehashed, SigningKey::Form::Legacy}) {
        m_server.serve(kSetupPath, Response {200, program});
        m_server.serve(
            kSignaturePath, Response {200, key.sign(QByteArray::fromStdString(program), form).toStdString()});
        startedProgram.clear();
        EXPECT_EQ(run(), Updater::Outcome::Installed);
        EXPECT_EQ(startedProgram, targetPath());
        EXPECT_TRUE(startedExecutable);
    }
}

TEST_F(UpdaterTest, CreatesTheDownloadFolder)
{
    announce("ver:1.2.9.6\r\n");
    // A bare shebang line is enough to pass as a program.
    serveSetup(Response {200, "#!/bin/sh\n"});
    ASSERT_FALSE(QDir(downloadFolder()).exists());
    EXPECT_EQ(run(), Updater::Outcome::Installed);
    EXPECT_EQ(readFile(targetPath()), "#!/bin/sh\n");
}

TEST_F(UpdaterTest, PercentageRunsFromZeroToHundred)
{
    struct Case {
        const char* what;
        bool sendLength;
    };
    const Case cases[] = {{"with Content-Length", true}, {"without Content-Length", false}};
    announce("ver:1.2.9.6\r\n");
    for (const auto& c : cases) {
        serveSetup(Response {200, makeBody(40'000), c.sendLength, -1, "", 8, 20});
        percents.clear();
        ASSERT_EQ(run(), Updater::Outcome::Installed) << c.what;
        ASSERT_GE(percents.size(), 3) << c.what;
        EXPECT_EQ(percents.front(), "0%") << c.what;
        EXPECT_EQ(percents.back(), "100%") << c.what;
        int previous = 0;
        for (const QString& text : percents) {
            ASSERT_TRUE(text.endsWith('%'));
            // chopped(1) drops the percent sign, so "42%" gives 42.
            const int value = text.chopped(1).toInt();
            EXPECT_GE(value, previous) << c.what;
            previous = value;
        }
        if (c.sendLength)
            EXPECT_GE(QSet<QString>(percents.begin(), percents.end()).size(), 4) << "the text moves";
        else
            EXPECT_EQ(percents.count("100%"), 1) << "unknown size: 100% only once complete";
    }
}

TEST_F(UpdaterTest, CancelDuringTheDownloadKeepsEverythingAsItWas)
{
    announce("ver:1.2.9.6\r\n");
    serveSetup(Response {200, makeBody(100'000), true, -1, "", 20, 20});
    const QByteArray older = "older setup program";
    placeOlderFile(older);
    // Cancels after more than 10,000 of the 100,000 bytes.
    cancelAfterBytes = 10'000;
    EXPECT_EQ(run(), Updater::Outcome::Cancelled);
    EXPECT_EQ(readFile(targetPath()), older);
    // The partial download is gone; only the older file remains.
    EXPECT_EQ(downloadEntries(), QStringList {"setup_cn.exe"});
    EXPECT_TRUE(endedProgram.isEmpty());
    EXPECT_TRUE(startedProgram.isEmpty());
}

TEST(UpdaterTls, SecureTransportIsAvailable)
{
    // Without a TLS backend every https site would fail as if unreachable.
    EXPECT_TRUE(QSslSocket::supportsSsl()) << QSslSocket::activeBackend().toStdString();
    // https sites are checked against the system's certificate authorities.
    EXPECT_FALSE(QSslConfiguration::systemCaCertificates().isEmpty());
}

} // namespace

// A QCoreApplication must exist before the tests run their event loops and network transfers.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
