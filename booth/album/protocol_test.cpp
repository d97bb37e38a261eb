#include "protocol.h"
#include "serverconfig.h"

#include <gtest/gtest.h>

using namespace kf::album;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

TEST(AlbumWire, ScrambleIsPositionalXorAndItsOwnInverse)
{
    const QByteArray zeros(6, '\0');
    EXPECT_EQ(scramble(zeros).toHex(), QByteArray("5c97d20d4883"));
    const QByteArray text = toGbk(q("666 UserID=12:我的"));
    EXPECT_EQ(scramble(scramble(text)), text);
    EXPECT_NE(scramble(text), text);
    // A piece of a message, given its place, matches the message's bytes.
    const QByteArray long_(600, 'x');
    for (qsizetype at : {1, 255, 256, 300})
        EXPECT_EQ(scramble(long_.mid(at), at), scramble(long_).mid(at)) << at;
}

TEST(AlbumWire, ChineseTextIsGbkOnTheWire)
{
    EXPECT_EQ(toGbk(q("我的大头帖")).toHex(), QByteArray("ced2b5c4b4f3cdb7ccfb"));
    EXPECT_EQ(decodeMessage(encodeMessage(q("640 AlbumID=7 旅行"))), q("640 AlbumID=7 旅行"));
    EXPECT_EQ(characterCount(q("我的大头帖")), 5);
}

TEST(AlbumRequests, EvenLengthRuleTakesTheAlternativeForm)
{
    struct Case {
        QString built;
        const char* expected;
    };
    const Case cases[] = {
        {firstAlbumRequest(q("123")), "GetAlbum  UserID=123"},
        {firstAlbumRequest(q("1234")), "GetAlbum UserID=1234"},
        {nextAlbumRequest(q("1")), "GetNextAlbum  UserID=1"},
        {nextAlbumRequest(q("12")), "GetNextAlbum UserID=12"},
        {signInRequest(q("ab"), q("")), "Verify User=ab:Pass="},
        {signInRequest(q("abc"), q("")), "Verify User=abc :Pass="},
        {signInRequest(q("张三"), q("x")), "Verify User=张三 :Pass=x"},
        {signInRequest(q("张三"), q("xy")), "Verify User=张三:Pass=xy"},
        {makeAlbumRequest(q("12"), q("旅行"), q("")), "MakeAlbum UserID=12:Caption=旅行:Pass="},
        {makeAlbumRequest(q("12"), q("旅行"), q("p")), "MakeAlbum  UserID=12:Caption=旅行:Pass=p"},
        {registerRequest(q("26"), q("UserID=1:AlbumID=2"), q("al"), q("a*b?")),
            "PostF Check=26:UserID=1:AlbumID=2 :Photo=al\\a*b?"},
        {registerRequest(q("26"), q("UserID=1:AlbumID=2"), q("al"), q("ab*b?")),
            "PostF Check=26:UserID=1:AlbumID=2:Photo=al\\ab*b?"},
        {goodbyeRequest(), "END"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.built, q(c.expected));
        if (c.built != q("END")) {
            EXPECT_EQ(characterCount(c.built) % 2, 0) << qPrintable(c.built);
        }
    }
}

TEST(AlbumRequests, ServerReadsBothFormsOfEveryRequest)
{
    // (A value ending in a space cannot be told from the alternative form's
    // extra space; such values are read without it.)
    for (const QString& user : {q("ab"), q("abc"), q("张三"), q("x")}) {
        const Request r = parseRequest(signInRequest(user, q("pw:1")));
        EXPECT_EQ(r.kind, Request::Kind::SignIn);
        EXPECT_EQ(r.user, user);
        EXPECT_EQ(r.password, q("pw:1"));
    }
    for (const QString& id : {q("1"), q("12")}) {
        EXPECT_EQ(parseRequest(firstAlbumRequest(id)).userId, id);
        EXPECT_EQ(parseRequest(nextAlbumRequest(id)).kind, Request::Kind::NextAlbum);
        const Request m = parseRequest(makeAlbumRequest(id, q("旅行"), q("")));
        EXPECT_EQ(m.kind, Request::Kind::MakeAlbum);
        EXPECT_EQ(m.userId, id);
        EXPECT_EQ(m.caption, q("旅行"));
    }
    for (const QString& list : {q("a*b?"), q("ab*b?c*d?")}) {
        const Request r = parseRequest(registerRequest(q("2603"), q("UserID=1:AlbumID=2"), q("al"), list));
        EXPECT_EQ(r.kind, Request::Kind::Register);
        EXPECT_EQ(r.userBlock, q("UserID=1:AlbumID=2"));
        EXPECT_EQ(r.user, q("al"));
        EXPECT_EQ(r.photos.first().first, list.left(list.indexOf(QLatin1Char('*'))));
    }
    EXPECT_EQ(parseRequest(q("END")).kind, Request::Kind::Goodbye);
    // Neither form: an odd request, a wrong extra space, a broken photo list.
    EXPECT_EQ(parseRequest(q("GetAlbum UserID=123")).kind, Request::Kind::Unknown);
    EXPECT_EQ(parseRequest(q("Verify User=ab :Pass=xy")).kind, Request::Kind::Unknown);
    EXPECT_EQ(parseRequest(q("PostF Check=1:UserID=1:Photo=a\\nopair?")).kind, Request::Kind::Unknown);
    EXPECT_EQ(parseRequest(q("")).kind, Request::Kind::Unknown);
}

TEST(AlbumReplies, SignInFieldsAsEachWindowReadsThem)
{
    const QString reply = signInReply(q("1234"), q("77"), q("0007"));
    EXPECT_EQ(reply, q("666 UserID=1234:AlbumID=77:Counter=0007"));
    EXPECT_EQ(chooserUserId(reply), q("1234"));
    const auto account = uploadAccount(reply);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->userBlock, q("UserID=1234:AlbumID=77"));
    EXPECT_EQ(account->counter, q("0007"));
    EXPECT_TRUE(isCompleteSignIn(reply));
    // Cut short: not yet whole, and nothing the upload could use.
    EXPECT_FALSE(isCompleteSignIn(reply.chopped(1)));
    EXPECT_FALSE(uploadAccount(q("666 AlbumID=1:Counter=0001")));
    EXPECT_EQ(chooserUserId(q("666 nothing")), QString());
    EXPECT_EQ(replyCode(q("22")), q("22"));
}

TEST(AlbumReplies, AlbumEntriesAndNewAlbumIds)
{
    EXPECT_TRUE(endsAlbumList(q("600 ")));
    EXPECT_TRUE(endsAlbumList(q("601 旅行\t1")));
    EXPECT_TRUE(endsAlbumList(q("")));
    const auto e = albumEntry(q("600 旅行\t12"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, q("旅行"));
    EXPECT_EQ(e->id, q("12"));
    EXPECT_FALSE(endsAlbumList(q("600 noTab")));
    EXPECT_FALSE(albumEntry(q("600 noTab")));
    EXPECT_EQ(newAlbumId(q("640 AlbumID=55")), q("55"));
    EXPECT_EQ(newAlbumId(q("640 ok 99")), q("99"));
}

TEST(AlbumReplies, RegistrationTokenOnlyWhenPlain)
{
    const QString longest(64, u'x');
    const struct {
        const char* reply;
        QString token;
    } cases[] = {
        {"200 Token=Ab0-_xYz9Ab0-_xYz9Ab0-", q("Ab0-_xYz9Ab0-_xYz9Ab0-")}, {"200 Token=t", q("t")},
        {"200", {}}, // older services: the code alone
        {"200 OK", {}}, {"200 Token=", {}}, {"240 Token=abc", {}}, {"200 token=abc", {}},
        {" 200 Token=abc", {}}, {"200 Token=abc def", {}}, {"200 Token=abc\r\n", {}},
        {"200 Token=../etc", {}}, {"200 Token=abc?x=1", {}}, {"200 Token=abc/def", {}},
        {"200 Token=ç§ç", {}}, // letters, but not ASCII
        {"200 Token=ï¼¡ï¼¢", {}}, // full-width letters
    };
    for (const auto& c : cases)
        EXPECT_EQ(registrationToken(q(c.reply)), c.token) << c.reply;
    EXPECT_EQ(registrationToken(q("200 Token=") + longest), longest);
    EXPECT_EQ(registrationToken(q("200 Token=") + longest + u'x'), QString());
}

TEST(AlbumRegistration, StampQueryCodeAndAlbumBlock)
{
    const QString stamp = postStamp(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890)));
    EXPECT_EQ(stamp, q("2026030405060703"));
    EXPECT_EQ(checkCode(stamp, q("UserID=1234:AlbumID=77")), q("260304050607031234"));
    EXPECT_EQ(blockForAlbum(q("UserID=1:AlbumID=77"), q("9")), q("UserID=1:AlbumID=9"));
    EXPECT_EQ(blockForAlbum(q("UserID=1:AlbumID=77"), q("")), q("UserID=1:AlbumID=77"));
    EXPECT_EQ(blockForAlbum(q("UserID=1"), q("9")), q("UserID=1"));
}

TEST(AlbumRegistration, EveryPhotoIsRegisteredInBatchesOfFifteen)
{
    for (const auto& [photos, requests] :
        {std::pair {1, 1}, {15, 1}, {16, 2}, {59, 4}, {60, 4}, {61, 5}, {0, 0}}) {
        QList<SentPhoto> sent;
        for (int i = 0; i < photos; ++i)
            sent.append({QStringLiteral("f%1.jpg").arg(i), QStringLiteral("s%1.jpg").arg(i)});
        const QStringList batches = registrationBatches(sent);
        EXPECT_EQ(batches.size(), requests) << photos;
        QString all;
        for (const QString& b : batches) {
            EXPECT_LE(b.count(QLatin1Char('?')), kPhotosPerRequest);
            all += b;
        }
        EXPECT_EQ(all.count(QLatin1Char('?')), photos);
        if (photos > 0) {
            EXPECT_TRUE(all.endsWith(QStringLiteral("f%1.jpg*s%1.jpg?").arg(photos - 1)));
        }
    }
}

TEST(AlbumNames, PhotoBasesAreUsableAndNeverCollide)
{
    struct Case {
        const char* file;
        const char* base;
    };
    QStringList taken;
    const Case cases[] = {
        {"20261213@IMG 1.bmp", "20261213@IMG"},
        {"20261213@IMG 2.bmp", "20261213@IMG-1"}, // equal up to a space
        {"a.b.bmp", "a"},
        {"A.bmp", "A-3"}, // letter case ignored
        {"张三.bmp", "4"},
        {"x:y.bmp", "5"},
        {".hidden.bmp", "6"},
        {"noext", "noext"},
    };
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(photoBase(q(cases[i].file), i, &taken), q(cases[i].base)) << cases[i].file;
}

TEST(AlbumNames, RemoteNameHoldsBaseRandomAndCounter)
{
    EXPECT_EQ(remoteName(q("20261213@IMGa.jpg"), q("0007"), 123456), q("20261213@IMGa1234560007.jpg"));
    EXPECT_EQ(remoteName(q("pa3.jpg"), q("0007"), 654321), q("pa36543210007.jpg"));
    // A counter cannot smuggle a path or a separator into the name.
    EXPECT_EQ(remoteName(q("pa.jpg"), q("../*"), 100000), q("pa1000000000.jpg"));
}

TEST(AlbumServerConfig, FieldsByPositionForAnyLengths)
{
    struct Case {
        const char* host;
        int port;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {"album.example", 8000, "booth01", "changeme10"},
        {"127.0.0.1", 21, "u", "p"},
        {"h", 65535, "averylongftpusername", "pw"},
        // Fields beginning like an earlier field are still found by position.
        {"bo", 1, "bo", "bobo"},
        // The password is the last field: blanks in it are its own.
        {"h", 21, "u", "two words "},
        {"h", 21, "u", " "},
        {"h", 21, "u", ""},
    };
    for (const Case& c : cases) {
        const ServerConfig s = ServerConfig::fromValues(q(c.host), c.port, q(c.user), q(c.password));
        EXPECT_FALSE(s.scrambled().contains(q(c.password)) && q(c.password).size() > 2);
        EXPECT_EQ(s.host(), q(c.host));
        EXPECT_EQ(s.port(), c.port);
        EXPECT_EQ(s.ftpUser(), q(c.user));
        EXPECT_EQ(s.ftpPassword(), q(c.password));
    }
    EXPECT_EQ(ServerConfig::scrambleText(q("host 8000 ")), q("hnqw$=670!"));
    EXPECT_EQ(ServerConfig::fromValues(q("h"), 0, q("u"), q("p")).port(), 0);
    EXPECT_EQ(ServerConfig().host(), QString());
}

} // namespace

#include "shell/operatorconfig.h"

#include <QTemporaryDir>

namespace {

TEST(AlbumSettings, ReadFromTheOperatorsFile)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("operator.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[site]\nname=Demo\n[album]\nhost=127.0.0.1\nport=4000\nftpuser=u\nftppassword=pw\n"
            "ftpport=2121\nftptls=require\nsite=https://photos.example.com/\n");
    f.close();
    const AlbumSettings s = AlbumSettings::fromOperator(kf::OperatorConfig::load(ini));
    EXPECT_EQ(s.server.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.server.port(), 4000);
    EXPECT_EQ(s.server.ftpUser(), QStringLiteral("u"));
    EXPECT_EQ(s.ftpPort, 2121);
    EXPECT_EQ(s.ftpTls, FtpTls::Require);
    EXPECT_EQ(s.siteName, QStringLiteral("Demo"));
    EXPECT_EQ(s.site, QStringLiteral("https://photos.example.com"));
    // Defaults without the keys.
    const AlbumSettings d = AlbumSettings::fromOperator(kf::OperatorConfig());
    EXPECT_EQ(d.ftpPort, 21);
    EXPECT_EQ(d.ftpTls, FtpTls::Try);
    EXPECT_EQ(d.site, QString());
}

TEST(AlbumSettings, OnlyHttpSiteAddressesAreUsed)
{
    const struct {
        const char* text;
        const char* site;
    } cases[] = {
        {"http://photos.example.com", "http://photos.example.com"},
        {" HTTPS://photos.example.com:8443/booth// ", "https://photos.example.com:8443/booth"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
        {"", ""},
        {"photos.example.com", ""},
        {"ftp://photos.example.com", ""},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"http://", ""},
        {"http:///path", ""},
        {"http://photos.example.com/?a=1", ""},
        {"http://photos.example.com/#top", ""},
        {"http://photos example.com", ""},
        {"http://photos.example.com/a\tb", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AlbumSettings::siteFromText(QString::fromUtf8(c.text)), QString::fromUtf8(c.site))
            << c.text;
    const QString longest = QStringLiteral("http://h/") + QString(AlbumSettings::kMaxSiteLength - 9, u'a');
    EXPECT_EQ(AlbumSettings::siteFromText(longest), longest);
    EXPECT_EQ(AlbumSettings::siteFromText(longest + u'a'), QString());
}

} // namespace
