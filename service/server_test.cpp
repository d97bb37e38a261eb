// The album protocol served by a real albumd process, spoken through the
// booth's own protocol functions.
#include "commands.h"
#include "protocol.h"
#include "secrets.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <sodium.h>

using namespace albumd;
namespace proto = kf::album;

namespace {

class ProtocolTest : public ::testing::Test {
protected:
    // Each test gets a fresh sandbox. Two accounts are added straight through the store before the
    // service starts, so the service process finds them in the database.
    void SetUp() override
    {
        ASSERT_TRUE(initSecrets());
        Store store(sandbox_.settings.database, QStringLiteral("setup"));
        QString error;
        ASSERT_TRUE(store.open(&error)) << error.toStdString();
        const PhotoStorage storage(sandbox_.settings.storageFolder);
        // The Chinese account tests non-ASCII names and passwords through the GBK wire encoding.
        ASSERT_EQ(addUser(&store, storage, QStringLiteral("alice"), QStringLiteral("wonder1"), &error), 0);
        ASSERT_EQ(addUser(&store, storage, QStringLiteral("张三"), QStringLiteral("密码1234"), &error), 0);
        // The stored records give each test the ids and default albums that the replies must echo.
        alice_ = *store.account(QStringLiteral("alice"));
        zhang_ = *store.account(QStringLiteral("张三"));
    }

    // extraIni is passed on to the service's start, so a test can change settings such as limits.
    void start(const QString& extraIni = {})
    {
        ASSERT_TRUE(service_.start(extraIni)) << service_.output().toStdString();
    }

    // A connection signed in as alice; returns the sign-in reply.
    QString signIn(test::BoothClient& c, const QString& user = QStringLiteral("alice"),
        const QString& password = QStringLiteral("wonder1"))
    {
        // A failed connect is only recorded, so the request still runs and its reply shows the
        // failure.
        EXPECT_TRUE(c.connectTo(service_.albumPort()));
        return c.request(proto::signInRequest(user, password));
    }

    // The value checkCode must give for the 16-digit stamp used below: its first two digits are
    // dropped and the account id is appended, so id 1 gives "261213013429121".
    static QString code(const Store::Account& a, const QString& stamp = QStringLiteral("26121301342912"))
    {
        return stamp + QString::number(a.id);
    }

    // Album 0 means the account's default album: account 1 with default album 1 gives
    // "UserID=1:AlbumID=1".
    static QString block(const Store::Account& a, qint64 album = 0)
    {
        return QStringLiteral("UserID=%1:AlbumID=%2").arg(a.id).arg(album ? album : a.defaultAlbum);
    }

    test::Sandbox sandbox_;
    test::ServiceProcess service_ {&sandbox_};
    Store::Account alice_;
    Store::Account zhang_;
};

TEST_F(ProtocolTest, SignInAnswersAsBothBoothWindowsReadIt)
{
    start();
    test::BoothClient c;
    QString greeting;
    // The greeting arrives on connect, before any request.
    ASSERT_TRUE(c.connectTo(service_.albumPort(), &greeting));
    EXPECT_FALSE(greeting.isEmpty());

    QElapsedTimer t;
    t.start();
    // An unknown user gets 221 and a wrong password gets 223.
    EXPECT_EQ(
        proto::replyCode(c.request(proto::signInRequest(QStringLiteral("nobody"), QStringLiteral("x")))),
        QStringLiteral("221"));
    // 900 rather than 1000 ms leaves room for timer slack.
    EXPECT_GE(t.restart(), 900); // a failed sign-in costs a second
    EXPECT_EQ(
        proto::replyCode(c.request(proto::signInRequest(QStringLiteral("alice"), QStringLiteral("wrong")))),
        QStringLiteral("223"));
    EXPECT_GE(t.restart(), 900);
    // SQL in the name is only an unknown name.
    EXPECT_EQ(proto::replyCode(
                  c.request(proto::signInRequest(QStringLiteral("x' OR '1'='1"), QStringLiteral("x")))),
        QStringLiteral("221"));

    // Both the even and the odd form: "alice" + "wonder1" is odd, "ALICE" +
    // "wonder1" too, so one user with a 1-character longer password.
    const QString reply = c.request(proto::signInRequest(QStringLiteral("alice"), QStringLiteral("wonder1")));
    // 666 is the success code; the other checks depend on it.
    ASSERT_EQ(proto::replyCode(reply), QStringLiteral("666")) << reply.toStdString();
    EXPECT_EQ(proto::chooserUserId(reply), QString::number(alice_.id));
    const auto account = proto::uploadAccount(reply);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->userBlock, block(alice_));
    // No uploads yet, so the counter reads 0000.
    EXPECT_EQ(account->counter, QStringLiteral("0000"));

    test::BoothClient chinese;
    const QString zhang = signIn(chinese, QStringLiteral("张三"), QStringLiteral("密码1234"));
    // A non-ASCII account signs in on a second connection while the first stays open.
    EXPECT_EQ(proto::chooserUserId(zhang), QString::number(zhang_.id)) << zhang.toStdString();
}

TEST_F(ProtocolTest, AlbumListAndNewAlbums)
{
    start();
    test::BoothClient c;
    ASSERT_EQ(proto::replyCode(signIn(c)), QStringLiteral("666"));
    const QString id = QString::number(alice_.id);

    // Markup and quotes must come back unchanged in the list below.
    QString made = c.request(
        proto::makeAlbumRequest(id, QStringLiteral("春游 <b>&'\"</b>"), QStringLiteral("pass1234")));
    // 640 means the album was made, and its reply carries the new id.
    ASSERT_EQ(proto::replyCode(made), QStringLiteral("640")) << made.toStdString();
    const QString newId = proto::newAlbumId(made);
    // An empty password makes an album without one.
    made = c.request(proto::makeAlbumRequest(id, QStringLiteral("毕业"), QString()));
    ASSERT_EQ(proto::replyCode(made), QStringLiteral("640"));
    // Refused: another user's id, a TAB, a ":" in the name, a short album
    // password.
    for (const QString& request :
        {proto::makeAlbumRequest(QString::number(zhang_.id), QStringLiteral("x"), {}),
            proto::makeAlbumRequest(id, QStringLiteral("a\tb"), {}),
            proto::makeAlbumRequest(id, QStringLiteral("a:b"), {}),
            proto::makeAlbumRequest(id, QStringLiteral("ok"), QStringLiteral("abc"))})
        EXPECT_NE(proto::replyCode(c.request(request)), QStringLiteral("640")) << request.toStdString();

    // The list is paged: one entry per request until a reply ends it.
    QStringList names;
    QString reply = c.request(proto::firstAlbumRequest(id));
    while (!proto::endsAlbumList(reply)) {
        const auto entry = proto::albumEntry(reply);
        ASSERT_TRUE(entry) << reply.toStdString();
        names << entry->name;
        if (entry->name.startsWith(QStringLiteral("春游"))) {
            EXPECT_EQ(entry->id, newId);
        }
        reply = c.request(proto::nextAlbumRequest(id));
    }
    // The default album comes first, then the new ones in the order they were made; none of the
    // refused requests added an entry.
    EXPECT_EQ(names,
        (QStringList {
            QStringLiteral("我的大头帖"), QStringLiteral("春游 <b>&'\"</b>"), QStringLiteral("毕业")}));

    // Someone else's list is not shown.
    EXPECT_TRUE(proto::endsAlbumList(c.request(proto::firstAlbumRequest(QString::number(zhang_.id)))));
}

// An album password that cannot be hashed (out of memory) makes no album,
// rather than an album open to anyone.
TEST_F(ProtocolTest, AnAlbumPasswordThatCannotBeHashedMakesNoAlbum)
{
    // The service process takes its environment when it starts, so unsetting the variable right
    // after does not change the running service.
    qputenv("ALBUMD_FAIL_HASHING_FOR_TESTING", "1");
    start();
    qunsetenv("ALBUMD_FAIL_HASHING_FOR_TESTING");
    test::BoothClient c;
    ASSERT_EQ(proto::replyCode(signIn(c)), QStringLiteral("666"));
    const QString id = QString::number(alice_.id);
    const QString made
        = c.request(proto::makeAlbumRequest(id, QStringLiteral("秘密"), QStringLiteral("pass1234")));
    // Any code but 640 passes; the list check below shows that no album was made.
    EXPECT_NE(proto::replyCode(made), QStringLiteral("640")) << made.toStdString();
    QString reply = c.request(proto::firstAlbumRequest(id));
    while (!proto::endsAlbumList(reply)) {
        // No entry may be the album whose password could not be hashed.
        EXPECT_NE(proto::albumEntry(reply)->name, QStringLiteral("秘密"));
        reply = c.request(proto::nextAlbumRequest(id));
    }
}

TEST_F(ProtocolTest, RegistrationChecksEveryFileAndAnswersWithAToken)
{
    // Each photo is a pair of files, full then small, as registered below; one pair lies in the
    // storage root, and zz.jpg lies in the other account's folder.
    for (const char* name : {"alice/p1a111111.jpg", "alice/p1a0111111.jpg", "alice/p2a222222.jpg",
             "alice/p2a1222222.jpg", "rootfilea333333.jpg", "rootfilea0333333.jpg", "张三/zz.jpg"})
        sandbox_.putPhoto(QString::fromUtf8(name));
    start();
    test::BoothClient c;
    const QString signInReply = signIn(c);
    const QString userBlock = proto::uploadAccount(signInReply)->userBlock;
    // The query code is computed from a stamp and the user block, as the booth does.
    const QString check = proto::checkCode(QStringLiteral("2026121301342912"), userBlock);
    EXPECT_EQ(check, code(alice_));

    // One photo: full name, '*', small name, '?'.
    const QString first = QStringLiteral("p1a111111.jpg*p1a0111111.jpg?");
    const QString refusals[] = {
        // a file that is not there, or not the account's
        proto::registerRequest(
            check, userBlock, QStringLiteral("alice"), QStringLiteral("nothere.jpg*p1a0111111.jpg?")),
        proto::registerRequest(
            check, userBlock, QStringLiteral("alice"), QStringLiteral("zz.jpg*p1a0111111.jpg?")),
        // names that leave the folder
        proto::registerRequest(
            check, userBlock, QStringLiteral("alice"), QStringLiteral("../张三/zz.jpg*p1a0111111.jpg?")),
        proto::registerRequest(
            check, userBlock, QStringLiteral("alice"), QStringLiteral("alice/p1a111111.jpg*p1a0111111.jpg?")),
        // another account's query code, user id, album or name
        proto::registerRequest(code(zhang_), userBlock, QStringLiteral("alice"), first),
        proto::registerRequest(check, block(zhang_), QStringLiteral("alice"), first),
        proto::registerRequest(check, block(alice_, zhang_.defaultAlbum), QStringLiteral("alice"), first),
        proto::registerRequest(check, userBlock, QStringLiteral("张三"), first),
        // the same file twice, SQL in the code
        proto::registerRequest(
            check, userBlock, QStringLiteral("alice"), QStringLiteral("p1a111111.jpg*p1a111111.jpg?")),
        proto::registerRequest(QStringLiteral("1' OR '1'='1"), userBlock, QStringLiteral("alice"), first),
    };
    // Every refusal gets 240, whatever its cause.
    for (const QString& request : refusals)
        EXPECT_EQ(proto::replyCode(c.request(request)), QStringLiteral("240")) << request.toStdString();

    const QString accepted
        = c.request(proto::registerRequest(check, userBlock, QStringLiteral("alice"), first));
    ASSERT_TRUE(accepted.startsWith(QStringLiteral("200 Token="))) << accepted.toStdString();
    // "200 Token=" is 10 characters; the 22 that remain are newToken's 16 random bytes.
    const QString token = accepted.mid(10);
    EXPECT_EQ(token.size(), 22);
    // The next request of the same transfer, with a photo the booth had to
    // leave in the storage root.
    const QString second = c.request(proto::registerRequest(check, userBlock, QStringLiteral("alice"),
        QStringLiteral("p2a222222.jpg*p2a1222222.jpg?rootfilea333333.jpg*rootfilea0333333.jpg?")));
    // The same code, account and album continue the upload, so the same token comes back and the
    // new photos join it.
    EXPECT_EQ(second, accepted);

    Store store(sandbox_.settings.database, QStringLiteral("check"));
    QString error;
    ASSERT_TRUE(store.open(&error));
    const auto upload = store.uploadByToken(token);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->checkCode, check);
    const QList<Store::Photo> photos = store.photos(upload->id);
    // One photo from the first request and two from the second.
    ASSERT_EQ(photos.size(), 3);
    EXPECT_EQ(photos[0].full, QStringLiteral("alice/p1a111111.jpg"));
    // The root's pair is stored without an account prefix, as locate gives it.
    EXPECT_EQ(photos[2].small, QStringLiteral("rootfilea0333333.jpg"));

    // The counter counts the account's uploads.
    test::BoothClient again;
    // A fresh sign-in sees the one registered upload.
    EXPECT_EQ(proto::uploadAccount(signIn(again))->counter, QStringLiteral("0001"));
}

TEST_F(ProtocolTest, AnAccountTypedInOtherLetterCaseFindsItsFiles)
{
    // The booth makes the FTP folder with the name as the customer typed it.
    sandbox_.putPhoto(QStringLiteral("ALICE/qa1.jpg"));
    sandbox_.putPhoto(QStringLiteral("ALICE/qa10.jpg"));
    start();
    test::BoothClient c;
    // The sign-in succeeds with the name in capitals.
    const QString reply = signIn(c, QStringLiteral("ALICE"));
    ASSERT_EQ(proto::replyCode(reply), QStringLiteral("666"));
    const QString userBlock = proto::uploadAccount(reply)->userBlock;
    // The account is sent as typed, so the files are found in the ALICE folder rather than alice.
    const QString accepted = c.request(proto::registerRequest(
        code(alice_), userBlock, QStringLiteral("ALICE"), QStringLiteral("qa1.jpg*qa10.jpg?")));
    EXPECT_TRUE(accepted.startsWith(QStringLiteral("200 Token="))) << accepted.toStdString();
}

TEST_F(ProtocolTest, BadInputIsRefusedWithoutHarmingOtherConnections)
{
    start();
    test::BoothClient good;
    ASSERT_EQ(proto::replyCode(signIn(good)), QStringLiteral("666"));

    // Each bad input gets a connection of its own, which must get 240 and then be closed.
    auto refusedAndClosed = [&](const QByteArray& wire, const char* what, int waitMs = 5000) {
        test::BoothClient c;
        ASSERT_TRUE(c.connectTo(service_.albumPort()));
        EXPECT_EQ(proto::decodeMessage(c.exchange(wire, waitMs)), QStringLiteral("240")) << what;
        EXPECT_TRUE(c.closedByServer()) << what;
    };
    // Plain GBK without the protocol's scrambling.
    refusedAndClosed(proto::toGbk(QStringLiteral("Verify User=alice:Pass=wonder1")), "not scrambled");
    refusedAndClosed(proto::encodeMessage(QStringLiteral("DELETE FROM accounts")), "unknown request");
    // 0x81 needs a trail byte of 0x40 or more, so 0x81 0x20 cannot be decoded.
    refusedAndClosed(proto::scramble(QByteArray("Verify User=\x81\x20\x81:Pass=x")), "not GBK");
    // 5000 characters are more than the service accepts for one request.
    refusedAndClosed(
        proto::encodeMessage(QStringLiteral("Verify User=") + QString(5000, QLatin1Char('a'))), "too large");
    // A request that never completes is refused after a while.
    refusedAndClosed(proto::encodeMessage(QStringLiteral("Verify User=alice")), "truncated", 5000);

    // The first connection is untouched.
    EXPECT_TRUE(proto::albumEntry(good.request(proto::firstAlbumRequest(QString::number(alice_.id)))));
}

TEST_F(ProtocolTest, ARequestSplitAcrossSegmentsIsReadWhole)
{
    start();
    test::BoothClient c;
    ASSERT_TRUE(c.connectTo(service_.albumPort()));
    const QByteArray wire
        = proto::encodeMessage(proto::signInRequest(QStringLiteral("alice"), QStringLiteral("wonder1")));
    // Nine bytes go first and the rest 100 ms later, so one request reaches the service in two
    // reads.
    c.socket().write(wire.left(9));
    c.socket().flush();
    QThread::msleep(100);
    const QString reply = proto::decodeMessage(c.exchange(wire.mid(9)));
    EXPECT_EQ(proto::replyCode(reply), QStringLiteral("666")) << reply.toStdString();

    // Goodbye is answered and the connection closed.
    EXPECT_FALSE(c.request(proto::goodbyeRequest()).isEmpty());
    // After goodbye the server closes its side.
    EXPECT_TRUE(c.closedByServer());
}

// A password hash made with an older service's limits is made again with
// today's at the next sign-in that proves the password.
TEST_F(ProtocolTest, AnOldPasswordHashIsRenewedAtSignIn)
{
    char old[crypto_pwhash_STRBYTES];
    {
        Store store(sandbox_.settings.database, QStringLiteral("old"));
        QString error;
        ASSERT_TRUE(store.open(&error));
        // 19 MiB instead of the interactive 64 MiB, so needsRehash is true for this hash.
        ASSERT_EQ(
            crypto_pwhash_str(old, "older123", 8, crypto_pwhash_OPSLIMIT_INTERACTIVE, 19 * 1024 * 1024), 0);
        // The hash is stored as given, without going through hashPassword.
        ASSERT_EQ(store.createAccount(QStringLiteral("old"), QByteArray(old)), Store::Result::Done);
    }
    start();
    // The wrong password renews nothing; the first right one renews the hash, and the second is
    // checked against the renewed hash.
    for (const char* password : {"wrong123", "older123", "older123"}) {
        test::BoothClient c;
        signIn(c, QStringLiteral("old"), QString::fromLatin1(password));
    }
    Store store(sandbox_.settings.database, QStringLiteral("old-after"));
    QString error;
    ASSERT_TRUE(store.open(&error));
    const QByteArray renewed = store.account(QStringLiteral("old"))->passwordHash;
    // The renewed hash differs, uses today's limits and still proves the same password.
    EXPECT_NE(renewed, QByteArray(old));
    EXPECT_FALSE(needsRehash(renewed));
    EXPECT_TRUE(verifyPassword(renewed, QStringLiteral("older123")));
    test::BoothClient c;
    // The renewed hash still signs in through the service.
    EXPECT_EQ(proto::replyCode(signIn(c, QStringLiteral("old"), QStringLiteral("older123"))),
        QStringLiteral("666"));
}

TEST_F(ProtocolTest, SlowWorkForOthersHoldsUpNoBooth)
{
    {
        // An account whose password takes several times longer to check
        // than a new one's, so that its sign-ins are surely slow.
        Store store(sandbox_.settings.database, QStringLiteral("slow"));
        QString error;
        ASSERT_TRUE(store.open(&error));
        char hash[crypto_pwhash_STRBYTES];
        // An opslimit of 8 instead of the interactive 2 makes each check of this hash several
        // times slower.
        ASSERT_EQ(crypto_pwhash_str(hash, "slow1234", 8, 8, crypto_pwhash_MEMLIMIT_INTERACTIVE), 0);
        ASSERT_EQ(store.createAccount(QStringLiteral("slow"), QByteArray(hash)), Store::Result::Done);
    }
    start();
    test::BoothClient booth;
    ASSERT_EQ(proto::replyCode(signIn(booth)), QStringLiteral("666"));

    // Slow work for others, all at once: first sign-ins of another account
    // and new accounts on the web pages (Argon2id each, tens of ms). All
    // connections are made first, so that the requests go out together.
    std::vector<std::unique_ptr<test::BoothClient>> others;
    std::vector<std::unique_ptr<QTcpSocket>> web;
    // Three slow sign-ins and three web registrations are all connected first, so that connection
    // set-up does not spread their requests out.
    for (int i = 0; i < 3; ++i) {
        others.push_back(std::make_unique<test::BoothClient>());
        ASSERT_TRUE(others.back()->connectTo(service_.albumPort()));
        web.push_back(std::make_unique<QTcpSocket>());
        web.back()->connectToHost(QHostAddress::LocalHost, service_.httpPort());
        ASSERT_TRUE(web.back()->waitForConnected(5000));
    }
    for (int i = 0; i < 3; ++i) {
        others[i]->socket().write(
            proto::encodeMessage(proto::signInRequest(QStringLiteral("slow"), QStringLiteral("slow1234"))));
        others[i]->socket().flush();
        const QByteArray form
            = QStringLiteral("name=web%1&password=pass1234&password2=pass1234").arg(i).toLatin1();
        // Each POST makes a new account with its own name, and each costs an Argon2id hash.
        web[i]->write("POST /register HTTP/1.1\r\nHost: albumd\r\nConnection: close\r\n"
                      "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
            + QByteArray::number(form.size()) + "\r\n\r\n" + form);
        web[i]->flush();
    }
    // A short pause lets those requests arrive before the booth's.
    QThread::msleep(5);

    // The signed-in booth's request is answered before any of them.
    booth.socket().write(proto::encodeMessage(proto::firstAlbumRequest(QString::number(alice_.id))));
    ASSERT_TRUE(booth.socket().waitForReadyRead(5000));
    EXPECT_TRUE(proto::albumEntry(proto::decodeMessage(booth.socket().readAll())));
    for (auto& s : web)
        EXPECT_FALSE(s->bytesAvailable() > 0 || s->waitForReadyRead(0)) << "a web page was answered first";
    for (auto& c : others)
        EXPECT_FALSE(c->socket().bytesAvailable() > 0 || c->socket().waitForReadyRead(0))
            << "a sign-in was answered first";

    // And all of them are answered.
    for (auto& c : others)
        EXPECT_EQ(proto::replyCode(proto::decodeMessage(c->exchange({}))), QStringLiteral("666"));
    for (auto& s : web) {
        QByteArray page;
        // Reads until the status line is complete, or until 5 s pass without data.
        while (!page.contains("\r\n") && (s->bytesAvailable() > 0 || s->waitForReadyRead(5000)))
            page += s->readAll();
        EXPECT_TRUE(page.startsWith("HTTP/1.1 200")) << page.left(200).toStdString();
    }
}

TEST_F(ProtocolTest, ARequestSentBeforeTheReplyIsAnsweredAfterIt)
{
    start();
    // Two sign-ins keep the hashing busy, so that the third waits.
    test::BoothClient a, b, c;
    // a and b sign in as 张三 first, so the hashing is busy when c's sign-in arrives.
    for (test::BoothClient* other : {&a, &b}) {
        ASSERT_TRUE(other->connectTo(service_.albumPort()));
        other->socket().write(
            proto::encodeMessage(proto::signInRequest(QStringLiteral("张三"), QStringLiteral("密码1234"))));
        other->socket().flush();
    }
    ASSERT_TRUE(c.connectTo(service_.albumPort()));
    c.socket().write(
        proto::encodeMessage(proto::signInRequest(QStringLiteral("张三"), QStringLiteral("密码1234"))));
    c.socket().flush();
    // The album list follows before the sign-in is answered: it must be
    // read only after the sign-in's reply.
    QThread::msleep(30);
    const QByteArray wire
        = c.exchange(proto::encodeMessage(proto::firstAlbumRequest(QString::number(zhang_.id))));
    // The exact bytes expected: the sign-in reply followed by the album entry, in that order and
    // nothing more.
    const QByteArray expected = proto::encodeMessage(proto::signInReply(QString::number(zhang_.id),
                                    QString::number(zhang_.defaultAlbum), QStringLiteral("0000")))
        + proto::encodeMessage(
            proto::albumEntryReply({QStringLiteral("我的大头帖"), QString::number(zhang_.defaultAlbum)}));
    QByteArray all = wire;
    // Up to 50 reads of 100 ms each, for the rest of the bytes.
    for (int i = 0; i < 50 && all.size() < expected.size() && c.socket().waitForReadyRead(100); ++i)
        all += c.socket().readAll();
    EXPECT_EQ(all, expected);
}

TEST_F(ProtocolTest, IdleConnectionsAndTooManyFromOneAddressAreClosed)
{
    // Idle after one second, and at most three connections from one address.
    start(QStringLiteral("[limits]\nidleseconds=1\nconnectionsperaddress=3\n"));
    test::BoothClient a, b, c, d;
    ASSERT_TRUE(a.connectTo(service_.albumPort()));
    ASSERT_TRUE(b.connectTo(service_.albumPort()));
    ASSERT_TRUE(c.connectTo(service_.albumPort()));
    // The fourth connection from localhost is closed without a greeting.
    EXPECT_FALSE(d.connectTo(service_.albumPort())); // no greeting, closed
    EXPECT_TRUE(d.closedByServer());
    // The others still work until they idle out.
    EXPECT_EQ(
        proto::replyCode(a.request(proto::signInRequest(QStringLiteral("alice"), QStringLiteral("wonder1")))),
        QStringLiteral("666"));
    // b never sends anything and idles out; a idles out after its sign-in.
    EXPECT_TRUE(b.closedByServer(3000));
    EXPECT_TRUE(a.closedByServer(3000));
}

} // namespace
