// The customers' web pages, called directly and once over real HTTP.
#include "commands.h"
#include "secrets.h"
#include "testsupport.h"
#include "website.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>
#include <zip.h>

using namespace albumd;

namespace {

// Each test gets its own sandbox folders and database, a store opened on it, the account alice,
// and a WebSite whose clock reads now_. A test moves time forward by adding to now_ rather than by
// waiting.
class WebTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(initSecrets());
        store_ = std::make_unique<Store>(sandbox_.settings.database, QStringLiteral("web"));
        QString error;
        ASSERT_TRUE(store_->open(&error)) << error.toStdString();
        storage_ = std::make_unique<PhotoStorage>(sandbox_.settings.storageFolder);
        // addUser reports success with 0.
        ASSERT_EQ(
            addUser(store_.get(), *storage_, QStringLiteral("alice"), QStringLiteral("wonder1"), &error), 0);
        // alice_ is a copy taken once, so later store changes to the account do not show in it.
        alice_ = *store_->account(QStringLiteral("alice"));
        // The lambda captures this, so every limiter in the site reads the current value of now_
        // at each call.
        site_ = std::make_unique<WebSite>(
            sandbox_.settings, store_.get(), storage_.get(), [this] { return now_; });
    }

    // An upload of n photos into the album; returns its token.
    QString upload(const QString& checkCode, int n, qint64 album = 0)
    {
        // Each photo gets a full file and a small file with different seeds, i and 100 + i, so the
        // two are different JPEGs. With check code C, the second full file is alice/C-1a.jpg,
        // which the first test reads back.
        QList<Store::Photo> photos;
        for (int i = 0; i < n; ++i) {
            const QString full = QStringLiteral("alice/%1-%2a.jpg").arg(checkCode).arg(i);
            const QString small = QStringLiteral("alice/%1-%2a0.jpg").arg(checkCode).arg(i);
            sandbox_.putPhoto(full, i);
            sandbox_.putPhoto(small, 100 + i);
            photos.append({0, full, small});
        }
        QString token;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that
        // return void. On failure, the test goes on with whatever token holds.
        EXPECT_EQ(store_->registerPhotos(
                      alice_.id, album ? album : alice_.defaultAlbum, checkCode, newToken(), photos, &token),
            Store::Result::Done);
        return token;
    }

    // The site keys its rate limits by remote address, so tests pass a second address to show that
    // one address's limit leaves the others alone.
    WebResponse get(const QString& path, const QString& query = {}, const QByteArray& cookies = {},
        const char* from = "192.0.2.1")
    {
        WebRequest r;
        r.path = path;
        r.query = QUrlQuery(query);
        r.cookies = cookies;
        r.remote = QHostAddress(QString::fromLatin1(from));
        return site_->handle(r);
    }

    // A form post carries no query or cookies. The caller's body is sent as given, already
    // URL-encoded.
    WebResponse post(const QString& path, const QByteArray& form, const char* from = "192.0.2.1")
    {
        WebRequest r;
        r.method = "POST";
        r.path = path;
        r.body = form;
        r.remote = QHostAddress(QString::fromLatin1(from));
        return site_->handle(r);
    }

    // Returns the first header with exactly this name, or empty bytes when the response has none.
    static QByteArray header(const WebResponse& r, const QByteArray& name)
    {
        for (const auto& [n, v] : r.headers) {
            if (n == name)
                return v;
        }
        return {};
    }

    static QString text(const WebResponse& r) { return QString::fromUtf8(r.body); }

    test::Sandbox sandbox_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<PhotoStorage> storage_;
    std::unique_ptr<WebSite> site_;
    Store::Account alice_;
    // Milliseconds on the site's clock. Tests add to it to step through the limiter windows.
    qint64 now_ = 1'000'000'000;
};

TEST_F(WebTest, QueryCodeLeadsToTheUploadWithGridPhotosAndZip)
{
    // Fourteen digits followed by alice's id always make at least 15 digits, so the code passes
    // the digit check in lookup.
    const QString code = QStringLiteral("26121301342912") + QString::number(alice_.id);
    const QString token = upload(code, 3);
    // A second upload with its own code: the lookup must pick the right one, and later a photo
    // from it serves as one outside this token.
    upload(QStringLiteral("26121301350012") + QString::number(alice_.id), 1);

    const WebResponse found = get(QStringLiteral("/lookup"), QStringLiteral("code=") + code);
    EXPECT_EQ(found.status, 303);
    EXPECT_EQ(header(found, "Location"), "/t/" + token.toLatin1());

    const WebResponse page = get(QStringLiteral("/t/") + token);
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.contentType.startsWith("text/html"));
    // The backreference \1 requires each tile's small image to use the same photo id as its full
    // link. Capture 1 collects the ids in page order.
    static const QRegularExpression tile(
        QStringLiteral("<a href=\"/t/[^/]+/full/(\\d+).jpg\"><img src=\"/t/[^/]+/small/\\1.jpg\""));
    QStringList ids;
    for (const auto& m : tile.globalMatch(text(page)))
        ids << m.captured(1);
    ASSERT_EQ(ids.size(), 3) << text(page).toStdString();
    EXPECT_TRUE(text(page).contains(QStringLiteral("href=\"/t/%1/all.zip\"").arg(token)));

    // ids[1] is the second tile. Comparing it with alice/<code>-1a.jpg assumes the page lists
    // photos in the order upload() registered them.
    const WebResponse full = get(QStringLiteral("/t/%1/full/%2.jpg").arg(token, ids[1]));
    EXPECT_EQ(full.status, 200);
    EXPECT_EQ(full.contentType, "image/jpeg");
    QFile stored(sandbox_.settings.storageFolder + QStringLiteral("/alice/%1-1a.jpg").arg(code));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(full.body, stored.readAll());
    EXPECT_EQ(get(QStringLiteral("/t/%1/small/%2.jpg").arg(token, ids[0])).status, 200);
    // A photo of another upload is not reachable through this token.
    const qint64 other
        = store_
              ->photos(
                  store_->uploadByCode(QStringLiteral("26121301350012") + QString::number(alice_.id))->id)[0]
              .id;
    // The photo exists, but under the other upload, so the site must answer 404 rather than serve
    // it.
    EXPECT_EQ(get(QStringLiteral("/t/%1/full/%2.jpg").arg(token).arg(other)).status, 404);

    const WebResponse zip = get(QStringLiteral("/t/%1/all.zip").arg(token));
    ASSERT_EQ(zip.status, 200);
    EXPECT_EQ(zip.contentType, "application/zip");
    zip_error_t ze;
    zip_error_init(&ze);
    // libzip reads the archive straight from the response bytes. freep 0 stops libzip from freeing
    // the QByteArray's buffer, and the opened archive takes over the source.
    zip_source_t* src = zip_source_buffer_create(zip.body.constData(), zip_uint64_t(zip.body.size()), 0, &ze);
    zip_t* archive = zip_open_from_source(src, ZIP_RDONLY, &ze);
    ASSERT_TRUE(archive);
    ASSERT_EQ(zip_get_num_entries(archive, 0), 3);
    zip_stat_t st;
    // Entries are named by position with three digits, so index 1 must be 002.jpg. Its size must
    // equal that of the stored full file read above.
    ASSERT_EQ(zip_stat_index(archive, 1, 0, &st), 0);
    EXPECT_STREQ(st.name, "002.jpg");
    EXPECT_EQ(qint64(st.size), stored.size());
    zip_close(archive);
    zip_error_fini(&ze);
}

TEST_F(WebTest, MissedCodesAreLimitedPerAddressButTokensAreNot)
{
    const QString code = QStringLiteral("26121301342912") + QString::number(alice_.id);
    const QString token = upload(code, 1);
    // Each miss uses a ten-digit prefix plus a four-digit number, fourteen digits in all. That
    // fails the 15-digit minimum, so the code is never looked up yet still counts as a miss.
    // Spacing them 1000 ms apart keeps them within one window.
    for (int i = 0; i < WebSite::kLookupMisses; ++i) {
        const WebResponse miss
            = get(QStringLiteral("/lookup"), QStringLiteral("code=2612130134%1").arg(1000 + i));
        EXPECT_EQ(miss.status, 404);
        EXPECT_TRUE(text(miss).contains(QStringLiteral("没有找到")));
        now_ += 1000;
    }
    // After kLookupMisses misses, even the correct code gets 429, because lookup checks the limit
    // before it reads the code.
    const WebResponse limited = get(QStringLiteral("/lookup"), QStringLiteral("code=") + code);
    EXPECT_EQ(limited.status, 429);
    EXPECT_TRUE(text(limited).contains(QStringLiteral("请10分钟后再试")));
    // Other addresses and the token link are not affected.
    EXPECT_EQ(get(QStringLiteral("/lookup"), QStringLiteral("code=") + code, {}, "192.0.2.2").status, 303);
    EXPECT_EQ(get(QStringLiteral("/t/") + token).status, 200);
    // Ten minutes after the first misses the address may try again.
    now_ += WebSite::kLookupWindowMs;
    // The newest miss is now kLookupWindowMs plus 1000 ms old, and the test expects none of the
    // misses to count any more.
    EXPECT_EQ(get(QStringLiteral("/lookup"), QStringLiteral("code=") + code).status, 303);
}

TEST_F(WebTest, AProtectedAlbumAsksForItsPassword)
{
    const qint64 album
        = store_->makeAlbum(alice_.id, QStringLiteral("秘密"), hashPassword(QStringLiteral("sesame1")));
    const QString token = upload(QStringLiteral("26121301342912") + QString::number(alice_.id), 2, album);
    // The photo id comes from the store, so the 403 checks below aim at a real photo of this
    // upload.
    const qint64 photo = store_->photos(store_->uploadByToken(token)->id)[0].id;

    const WebResponse ask = get(QStringLiteral("/t/") + token);
    EXPECT_EQ(ask.status, 200);
    EXPECT_TRUE(text(ask).contains(QStringLiteral("type=\"password\"")));
    EXPECT_FALSE(text(ask).contains(QStringLiteral("/small/")));
    // Without the album cookie, photo and ZIP requests get 403, not the 200 that the bare token
    // page answers with its password form.
    EXPECT_EQ(get(QStringLiteral("/t/%1/full/%2.jpg").arg(token).arg(photo)).status, 403);
    EXPECT_EQ(get(QStringLiteral("/t/%1/all.zip").arg(token)).status, 403);

    // A wrong password returns 403 and records a miss in the same per-address limiter that lookup
    // uses.
    const WebResponse wrong = post(QStringLiteral("/t/") + token, "password=nope");
    EXPECT_EQ(wrong.status, 403);
    EXPECT_TRUE(text(wrong).contains(QStringLiteral("相册密码错误")));

    const WebResponse right = post(QStringLiteral("/t/") + token, "password=sesame1");
    ASSERT_EQ(right.status, 303);
    // Only the name=value part before the first ';' is sent back, as a browser does in its Cookie
    // header.
    const QByteArray cookie = header(right, "Set-Cookie").split(';').first();
    EXPECT_TRUE(header(right, "Set-Cookie").contains("HttpOnly"));
    EXPECT_EQ(get(QStringLiteral("/t/") + token, {}, cookie).status, 200);
    EXPECT_TRUE(text(get(QStringLiteral("/t/") + token, {}, cookie)).contains(QStringLiteral("/small/")));
    EXPECT_EQ(get(QStringLiteral("/t/%1/full/%2.jpg").arg(token).arg(photo), {}, cookie).status, 200);
    // A made-up cookie opens nothing.
    const QByteArray forged = cookie.left(cookie.indexOf('=') + 1) + QByteArray(64, 'a');
    EXPECT_FALSE(text(get(QStringLiteral("/t/") + token, {}, forged)).contains(QStringLiteral("/small/")));
}

TEST_F(WebTest, CustomerTextIsEscapedEverywhere)
{
    // The album name holds <, >, ' and &, and each must come out as its entity in the upload page.
    const qint64 album = store_->makeAlbum(alice_.id, QStringLiteral("<script>alert('x')</script>&"), {});
    const QString token = upload(QStringLiteral("26121301342912") + QString::number(alice_.id), 1, album);
    const QString page = text(get(QStringLiteral("/t/") + token));
    EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;")));

    // The percent-encoded code decodes to an HTML tag that is not digits. The miss page echoes it
    // back and must escape it.
    const QString miss
        = text(get(QStringLiteral("/lookup"), QStringLiteral("code=%3Cimg%20src=x%20onerror=alert(1)%3E")));
    EXPECT_FALSE(miss.contains(QStringLiteral("<img src=x")));
    EXPECT_TRUE(miss.contains(QStringLiteral("&lt;img src=x onerror=alert(1)&gt;")));

    // The name "\"><b>" fails the name check, and the form that refills it must escape it inside
    // the value attribute.
    const QString reg
        = text(post(QStringLiteral("/register"), "name=%22%3E%3Cb%3E&password=abcd&password2=abcd"));
    EXPECT_FALSE(reg.contains(QStringLiteral("\"><b>")));
    EXPECT_TRUE(reg.contains(QStringLiteral("&quot;&gt;&lt;b&gt;")));
}

TEST_F(WebTest, RegistrationMakesTheAccountAndItsFolder)
{
    EXPECT_TRUE(text(get(QStringLiteral("/register"))).contains(QStringLiteral("name=\"password2\"")));
    // Each row is a refused form with the status and a part of the message the page must show.
    // ..%2Fetc decodes to ../etc, abc is one character short of the minimum of four, and ALICE
    // differs from the existing alice only in case.
    const struct {
        QByteArray form;
        int status;
        const char* says;
    } refused[] = {
        {"name=bob&password=abcd&password2=abce", 400, "两次输入的密码不一致"},
        {"name=..%2Fetc&password=abcd&password2=abcd", 400, "用户名须为"},
        {"name=bob&password=abc&password2=abc", 400, "密码须为"},
        {"name=ALICE&password=abcd&password2=abcd", 409, "已被使用"},
    };
    for (const auto& r : refused) {
        const WebResponse response = post(QStringLiteral("/register"), r.form);
        EXPECT_EQ(response.status, r.status) << r.form.toStdString();
        EXPECT_TRUE(text(response).contains(QString::fromUtf8(r.says))) << r.form.toStdString();
    }
    // bob was tried in the refusals above, and none of them may leave a storage folder behind.
    EXPECT_FALSE(QDir(sandbox_.settings.storageFolder).exists(QStringLiteral("bob")));

    // The name is UTF-8 percent-encoded. p%40ss+word decodes to "p@ss word" because the site's
    // form parser turns '+' into a space and %40 into '@'.
    const WebResponse made = post(
        QStringLiteral("/register"), "name=%E5%B0%8F%E6%98%8E&password=p%40ss+word&password2=p%40ss+word");
    EXPECT_EQ(made.status, 200);
    EXPECT_TRUE(text(made).contains(QStringLiteral("注册成功")));
    const auto account = store_->account(QStringLiteral("小明"));
    ASSERT_TRUE(account);
    EXPECT_TRUE(account->passwordHash.startsWith("$argon2id$"));
    EXPECT_TRUE(verifyPassword(account->passwordHash, QStringLiteral("p@ss word")));
    EXPECT_TRUE(QDir(sandbox_.settings.storageFolder).exists(QStringLiteral("小明")));
}

TEST_F(WebTest, OperatorFilesForTheUpdater)
{
    const QString site = sandbox_.settings.siteFolder;
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(site + QStringLiteral("/1.txt"), "ver 1.0.81.0\r\n");
    write(site + QStringLiteral("/software/setup_cn.exe"), "MZ setup");
    // secret.txt lies outside the site folder, and the symlink below points at it from inside
    // software/.
    write(sandbox_.dir.filePath(QStringLiteral("secret.txt")), "secret");
    ASSERT_TRUE(QFile::link(
        sandbox_.dir.filePath(QStringLiteral("secret.txt")), site + QStringLiteral("/software/link.exe")));

    const WebResponse version = get(QStringLiteral("/1.txt"));
    EXPECT_EQ(version.status, 200);
    EXPECT_EQ(version.body, "ver 1.0.81.0\r\n");
    EXPECT_EQ(get(QStringLiteral("/software/setup_cn.exe")).body, "MZ setup");
    // Each path is refused for a different reason: a '..' traversal, a symlink, a missing file, a
    // folder, a file outside the two routes the site serves, and a text file other than 1.txt.
    for (const char* path : {"/software/../../secret.txt", "/software/link.exe", "/software/none.exe",
             "/software/", "/albumd.ini", "/2.txt"})
        EXPECT_EQ(get(QString::fromLatin1(path)).status, 404) << path;
    // "not-a-token" is not 22 token characters, so it fails before any store query.
    EXPECT_EQ(get(QStringLiteral("/t/not-a-token")).status, 404);
}

// Starts albumd as a child process and goes through its real HTTP listener, checking the routing,
// the HTML content type and the operator version file end to end.
TEST(WebOverHttp, TheServiceAnswersBrowsers)
{
    test::Sandbox sandbox;
    QFile version(sandbox.settings.siteFolder + QStringLiteral("/1.txt"));
    ASSERT_TRUE(version.open(QIODevice::WriteOnly));
    version.write("ver 2.0.0.0\r\n");
    version.close();
    test::ServiceProcess service(&sandbox);
    ASSERT_TRUE(service.start()) << service.output().toStdString();

    QNetworkAccessManager net;
    // Waits for the reply on a local event loop and gives up after 10 seconds. The status is read
    // after deleteLater, which only takes effect once control returns to an event loop.
    auto fetch = [&](const QString& path, QByteArray* type) {
        QNetworkReply* reply = net.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(service.httpPort()).arg(path))));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        *type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return qMakePair(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), body);
    };
    QByteArray type;
    const auto home = fetch(QStringLiteral("/"), &type);
    EXPECT_EQ(home.first, 200);
    // The HTML content type must arrive spelled exactly this way, charset included.
    EXPECT_EQ(type, "text/html; charset=utf-8");
    EXPECT_TRUE(QString::fromUtf8(home.second).contains(QStringLiteral("查询码")));
    const auto v = fetch(QStringLiteral("/1.txt"), &type);
    EXPECT_EQ(v.first, 200);
    EXPECT_EQ(v.second, "ver 2.0.0.0\r\n");
    EXPECT_EQ(fetch(QStringLiteral("/nothing"), &type).first, 404);
}

} // namespace
