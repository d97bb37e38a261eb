/*
 * Serves the customers' web pages. handle() routes each request by path and method to a handler
 * and adds the same security headers to every answer. lookup() turns a query code into a redirect
 * to the upload's token page. upload() shows the page, its photos and a ZIP of all of them, and
 * first asks for the album password when the album has one, remembering the answer in a keyed
 * cookie. registration() creates accounts, and operatorFile() serves the updater's files from the
 * site folder. Failed code lookups and wrong album passwords count against the same per-address
 * limiter, lookups_; successful registrations use a second one, and both read the clock passed to
 * the constructor.
 */
#include "website.h"

#include "names.h"
#include "secrets.h"
#include "zipper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace albumd {

namespace {

// Every page carries this stylesheet inline. The Content-Security-Policy set in handle allows
// inline styles, and there is no route for a separate stylesheet file.
const char* const kStyle
    = "body{font-family:sans-serif;margin:0;padding:12px;background:#fafafa;color:#222}"
      "h1{font-size:1.3em}form{margin:12px 0}"
      "input{font-size:1.1em;padding:6px;margin:4px 0;max-width:100%;box-sizing:border-box}"
      "button{font-size:1.1em;padding:6px 16px}.msg{color:#c00}"
      ".grid{display:grid;grid-template-columns:repeat(auto-fill,minmax(120px,1fr));gap:8px}"
      ".grid a{display:block}.grid img{width:100%;height:auto;display:block;"
      "border:1px solid #ccc;background:#fff}"
      ".all{display:inline-block;margin:12px 0;font-size:1.1em}";

// The title is escaped here but the body goes in as it is, so callers must escape any customer
// text inside body themselves. A multi-argument arg fills %1 to %3 in one pass, so a '%' sequence
// in the title or body is not substituted again.
QByteArray page(const QString& title, const QString& body)
{
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                          "<title>%1</title><style>%2</style></head><body>%3</body></html>\n")
        .arg(htmlEscaped(title), QString::fromLatin1(kStyle), body)
        .toUtf8();
}

WebResponse html(const QString& title, const QString& body, int status = 200)
{
    WebResponse r;
    r.status = status;
    r.body = page(title, body);
    return r;
}

// Status 303 makes the browser follow up with a GET. After the album password POST, that reloads
// the token page.
WebResponse redirect(const QString& to)
{
    WebResponse r;
    r.status = 303;
    r.headers.emplaceBack("Location", to.toUtf8());
    return r;
}

// Empty text gives no paragraph at all. Other text is escaped, so a code or name a customer typed
// can be echoed back.
QString message(const QString& text)
{
    return text.isEmpty() ? QString() : QStringLiteral("<p class=\"msg\">%1</p>").arg(htmlEscaped(text));
}

// A form body (application/x-www-form-urlencoded).
QUrlQuery formOf(const QByteArray& body)
{
    // QUrlQuery does not read '+' as a space the way form encoding does, so '+' becomes %20 first.
    // A literal plus arrives as %2B and is unaffected. Example: "p%40ss+word" becomes
    // "p%40ss%20word" and decodes to "p@ss word".
    QByteArray b = body;
    b.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(b));
}

QString field(const QUrlQuery& q, const QString& key)
{
    // Returns the percent-decoded value of the first matching key, or an empty string when the key
    // is missing.
    return q.queryItemValue(key, QUrl::FullyDecoded);
}

QByteArray cookie(const QByteArray& header, const QByteArray& name)
{
    // The prefix test includes '=', so looking for album1 does not match a cookie "album12=...".
    // The first match wins, and an absent cookie gives empty bytes.
    for (const QByteArray& part : header.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.startsWith(name + '='))
            return p.mid(name.size() + 1);
    }
    return {};
}

bool isToken(const QString& token)
{
    // Exactly 22 characters from the URL-safe base64 alphabet. The upload handler checks this
    // before any store query, and it also means a token put into HTML or a form action holds
    // nothing that needs escaping.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{22}$"));
    return re.match(token).hasMatch();
}

WebResponse fileResponse(const QString& path, const QByteArray& type)
{
    QFile f(path);
    WebResponse r;
    if (!f.open(QIODevice::ReadOnly)) {
        r.status = 404;
        r.contentType = "text/plain; charset=utf-8";
        r.body = "not found\n";
        return r;
    }
    r.contentType = type;
    r.body = f.readAll();
    return r;
}

} // namespace

// Replaces the five characters that matter in text and in quoted attribute values. Example:
// "<b>&'" becomes "&lt;b&gt;&amp;&#39;". Everything else, non-ASCII included, is copied unchanged.
QString htmlEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Store and storage are kept as pointers and must outlive the site. Both limiters read the same
// clock, so tests can move time for both at once.
WebSite::WebSite(
    const Settings& settings, Store* store, const PhotoStorage* storage, std::function<qint64()> clock)
    : settings_(settings)
    , store_(store)
    , storage_(storage)
    , lookups_(kLookupMisses, kLookupWindowMs, clock)
    , registrations_(kRegistrations, kRegistrationWindowMs, clock)
{
}

WebResponse WebSite::handle(const WebRequest& request)
{
    const QString& path = request.path;
    // HEAD is treated like GET. The /t/ and /register routes take any method, and their handlers
    // decide what POST means.
    const bool get = request.method == "GET" || request.method == "HEAD";
    WebResponse r;
    if (path == QLatin1String("/") && get) {
        r = home();
    } else if (path == QLatin1String("/lookup") && get) {
        r = lookup(request);
    } else if (path.startsWith(QLatin1String("/t/"))) {
        // Splits "/t/<token>/<rest>". For "/t/abc/full/5.jpg", rest is "abc/full/5.jpg", slash is
        // 3, the token is "abc" and the rest is "full/5.jpg". For "/t/abc", slash is -1 and
        // left(-1) returns the whole string, so the rest is empty.
        const QString rest = path.mid(3);
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        r = upload(request, rest.left(slash), slash < 0 ? QString() : rest.mid(slash + 1));
    } else if (path == QLatin1String("/register")) {
        r = registration(request);
    } else if (path == QLatin1String("/1.txt") && get) {
        r = operatorFile(QStringLiteral("1.txt"));
    } else if (path.startsWith(QLatin1String("/software/")) && get) {
        r = operatorFile(path.mid(1));
    } else {
        r = notFound();
    }
    // These headers go on every answer, 404s and redirects included. Cache-Control no-store is
    // added only to HTML, so photo responses keep the private cache header upload() gives them.
    r.headers.emplaceBack("X-Content-Type-Options", "nosniff");
    r.headers.emplaceBack(
        "Content-Security-Policy", "default-src 'self'; style-src 'unsafe-inline'; img-src 'self'");
    r.headers.emplaceBack("Referrer-Policy", "no-referrer");
    if (r.contentType.startsWith("text/html"))
        r.headers.emplaceBack("Cache-Control", "no-store");
    return r;
}

WebResponse WebSite::home(const QString& text, int status)
{
    return html(QStringLiteral("查询照片"),
        QStringLiteral(
            "<h1>查询您的照片</h1>%1"
            "<form method=\"get\" action=\"/lookup\"><label>查询码：<br>"
            "<input name=\"code\" inputmode=\"numeric\" autocomplete=\"off\" maxlength=\"40\"></label><br>"
            "<button type=\"submit\">查询</button></form>"
            "<p><a href=\"/register\">注册新用户</a></p>")
            .arg(message(text)),
        status);
}

WebResponse WebSite::lookup(const WebRequest& request)
{
    // The limit is checked before the code is read, so once an address is limited, even a correct
    // code is refused with 429.
    if (lookups_.isLimited(request.remote))
        return home(QStringLiteral("查询失败的次数太多，请10分钟后再试。"), 429);
    const QString code = field(request.query, QStringLiteral("code")).trimmed();
    // Codes that are not 15 to 32 digits never reach the store but still count as misses below.
    // The log line and the echoed text use at most 40 characters, and message() escapes the echo.
    static const QRegularExpression re(QStringLiteral("^\\d{15,32}$"));
    std::optional<Store::Upload> found;
    if (re.match(code).hasMatch())
        found = store_->uploadByCode(code);
    if (!found) {
        lookups_.record(request.remote);
        qWarning("albumd: %s: no upload for query code \"%s\"", qPrintable(request.remote.toString()),
            qPrintable(code.left(40)));
        return home(QStringLiteral("没有找到查询码为“%1”的照片，请检查后重新输入。").arg(code.left(40)), 404);
    }
    return redirect(QStringLiteral("/t/") + found->token);
}

// One cookie per album id, so unlocking one album does not unlock another.
QByteArray WebSite::albumCookieName(const Store::Album& album) const
{
    return "album" + QByteArray::number(album.id);
}

QByteArray WebSite::albumCookieValue(const Store::Album& album) const
{
    // A keyed digest of the album id and its stored password hash under the site key. A client
    // cannot compute it without that key, and changing the album password changes the expected
    // value, so cookies issued earlier stop matching.
    return keyedDigest(store_->siteKey(), "album:" + QByteArray::number(album.id) + ':' + album.passwordHash);
}

WebResponse WebSite::upload(const WebRequest& request, const QString& token, const QString& rest)
{
    // A malformed token, an unknown token, or a missing album all give the same 404.
    if (!isToken(token))
        return notFound();
    const std::optional<Store::Upload> found = store_->uploadByToken(token);
    if (!found)
        return notFound();
    const std::optional<Store::Album> album = store_->album(found->albumId);
    if (!album)
        return notFound();
    if (!album->passwordHash.isEmpty()) {
        // Only a POST to the bare token page is a password attempt. A POST to a photo path falls
        // through to the cookie check.
        if (request.method == "POST" && rest.isEmpty()) {
            // Wrong album passwords share lookups_ with failed code lookups, so misses of either
            // kind count toward one limit per address.
            if (lookups_.isLimited(request.remote))
                return albumPasswordPage(token, QStringLiteral("密码错误的次数太多，请10分钟后再试。"), 429);
            const QString password = field(formOf(request.body), QStringLiteral("password"));
            // Empty passwords and those over 64 characters, the form's maxlength, are rejected
            // without calling verifyPassword.
            if (!password.isEmpty() && password.size() <= 64
                && verifyPassword(album->passwordHash, password)) {
                WebResponse r = redirect(QStringLiteral("/t/") + token);
                // Path=/t/ sends the cookie with the page, photo and ZIP URLs of every upload.
                // Max-Age 86400 keeps it for 24 hours, and HttpOnly keeps page scripts from
                // reading it.
                r.headers.emplaceBack("Set-Cookie",
                    albumCookieName(*album) + '=' + albumCookieValue(*album)
                        + "; Path=/t/; Max-Age=86400; HttpOnly; SameSite=Lax");
                return r;
            }
            lookups_.record(request.remote);
            return albumPasswordPage(token, QStringLiteral("相册密码错误，请重新输入。"), 403);
        }
        // sameSecret compares the presented cookie with the expected digest. Without a match, the
        // bare page shows the password form with 200, while photo and ZIP paths get that form with
        // 403.
        if (!sameSecret(cookie(request.cookies, albumCookieName(*album)), albumCookieValue(*album)))
            return albumPasswordPage(token, {}, rest.isEmpty() ? 200 : 403);
    }
    if (rest.isEmpty())
        return uploadPage(*found);
    if (rest == QLatin1String("all.zip")) {
        QList<QPair<QString, QString>> entries;
        const QList<Store::Photo> photos = store_->photos(found->id);
        // Entry names come from the photo's position: three photos give 001.jpg, 002.jpg and
        // 003.jpg. A photo whose absolutePath is empty is skipped, and its number is left unused.
        for (int i = 0; i < photos.size(); ++i) {
            const QString path = storage_->absolutePath(photos[i].full);
            if (!path.isEmpty())
                entries.append({QStringLiteral("%1.jpg").arg(i + 1, 3, 10, QLatin1Char('0')), path});
        }
        QString error;
        WebResponse r;
        r.body = zipFiles(entries, &error);
        // An empty body is taken as failure, and the logged error is not shown to the customer.
        if (r.body.isEmpty()) {
            qWarning("albumd: zip of upload %lld: %s", found->id, qPrintable(error));
            return html(
                QStringLiteral("下载失败"), message(QStringLiteral("暂时无法打包下载，请稍后再试。")), 500);
        }
        r.contentType = "application/zip";
        r.headers.emplaceBack(
            "Content-Disposition", "attachment; filename=\"photos-" + found->checkCode.toLatin1() + ".zip\"");
        return r;
    }
    // Up to 18 digits always fits in a qint64, so toLongLong cannot overflow here.
    static const QRegularExpression photoPath(QStringLiteral("^(full|small)/(\\d{1,18})\\.jpg$"));
    const QRegularExpressionMatch m = photoPath.match(rest);
    if (!m.hasMatch())
        return notFound();
    // The lookup is scoped to this upload, so a photo id from another upload gives 404 even with a
    // valid token.
    const std::optional<Store::Photo> photo = store_->photo(found->id, m.captured(2).toLongLong());
    if (!photo)
        return notFound();
    const QString path
        = storage_->absolutePath(m.captured(1) == QLatin1String("full") ? photo->full : photo->small);
    if (path.isEmpty())
        return notFound();
    WebResponse r = fileResponse(path, "image/jpeg");
    r.headers.emplaceBack("Cache-Control", "private, max-age=86400");
    return r;
}

WebResponse WebSite::uploadPage(const Store::Upload& upload)
{
    const QString base = QStringLiteral("/t/") + upload.token + QLatin1Char('/');
    QString grid;
    const QList<Store::Photo> photos = store_->photos(upload.id);
    // Reserves about 160 characters per tile, roughly the length of one tile's markup, to avoid
    // regrowing the string.
    grid.reserve(photos.size() * 160);
    for (const Store::Photo& p : photos) {
        const QString id = QString::number(p.id);
        grid += QStringLiteral(
            "<a href=\"%1full/%2.jpg\"><img src=\"%1small/%2.jpg\" alt=\"照片\" loading=\"lazy\""
            " width=\"120\" height=\"90\"></a>")
                    .arg(base, id);
    }
    // The arg calls fill the lowest markers first. The first call sets %1 and %2,
    // arg(photos.size()) fills %3, and the last call fills %4 to %6 in one pass, so the grid is
    // inserted last.
    const QString body
        = QStringLiteral("<h1>您的照片</h1><p>相册：%1　查询码：%2　%3 张照片，%4</p>"
                         "<a class=\"all\" href=\"%5all.zip\">下载全部照片（ZIP）</a>"
                         "<div class=\"grid\">%6</div><p><a href=\"/\">查询其他照片</a></p>")
              .arg(htmlEscaped(upload.albumName), htmlEscaped(upload.checkCode))
              .arg(photos.size())
              .arg(upload.created.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), base, grid);
    return html(QStringLiteral("您的照片"), body);
}

WebResponse WebSite::albumPasswordPage(const QString& token, const QString& text, int status)
{
    // The form posts back to the token page itself, which is the one request upload() treats as a
    // password attempt. The token has already passed isToken.
    return html(QStringLiteral("相册密码"),
        QStringLiteral("<h1>这个相册有密码</h1>%1<form method=\"post\" action=\"/t/%2\"><label>相册密码：<br>"
                       "<input type=\"password\" name=\"password\" maxlength=\"64\"></label><br>"
                       "<button type=\"submit\">打开相册</button></form>")
            .arg(message(text), token),
        status);
}

WebResponse WebSite::registration(const WebRequest& request)
{
    // Any method other than POST gets the empty form.
    if (request.method != "POST")
        return registrationPage({}, {}, 200);
    const QUrlQuery form = formOf(request.body);
    const QString name = field(form, QStringLiteral("name")).trimmed();
    const QString password = field(form, QStringLiteral("password"));
    const QString again = field(form, QStringLiteral("password2"));
    // The form is validated first, then the limiter is checked, then the name is checked for
    // existing accounts. So a form that is invalid or names a taken account never reaches
    // registrations_.record, and only successful registrations count toward the limit.
    if (!isAccountName(name))
        return registrationPage(
            name, QStringLiteral("用户名须为1到28个字符，不能含空格和 : / \\ * ? \" < > | = 等符号。"), 400);
    if (!isPassword(password))
        return registrationPage(name, QStringLiteral("密码须为4到64个字符。"), 400);
    if (password != again)
        return registrationPage(name, QStringLiteral("两次输入的密码不一致。"), 400);
    if (registrations_.isLimited(request.remote))
        return registrationPage(name, QStringLiteral("注册次数太多，请稍后再试。"), 429);
    if (store_->account(name))
        return registrationPage(name, QStringLiteral("用户名“%1”已被使用，请换一个。").arg(name), 409);
    // The storage folder is made before the account, so a failure here leaves no account without a
    // folder.
    if (!storage_->ensureAccountFolder(name)) {
        qWarning("albumd: cannot create the storage folder of \"%s\"", qPrintable(name));
        return registrationPage(name, QStringLiteral("暂时无法注册，请稍后再试。"), 500);
    }
    const QByteArray hash = hashPassword(password);
    // An empty hash is treated as a store failure. createAccount can still report Exists if the
    // name was taken after the earlier check, and that gets the same 409 as the check.
    const Store::Result result = hash.isEmpty() ? Store::Result::Failed : store_->createAccount(name, hash);
    if (result == Store::Result::Exists)
        return registrationPage(name, QStringLiteral("用户名“%1”已被使用，请换一个。").arg(name), 409);
    if (result != Store::Result::Done)
        return registrationPage(name, QStringLiteral("暂时无法注册，请稍后再试。"), 500);
    registrations_.record(request.remote);
    return html(QStringLiteral("注册成功"),
        QStringLiteral(
            "<h1>注册成功</h1><p>您的用户名是 <b>%1</b>。请在照相机旁用这个用户名和密码上传照片。</p>"
            "<p><a href=\"/\">返回</a></p>")
            .arg(htmlEscaped(name)));
}

// The typed name is refilled, escaped for its attribute value, and the passwords are never echoed.
WebResponse WebSite::registrationPage(const QString& name, const QString& text, int status)
{
    return html(QStringLiteral("注册新用户"),
        QStringLiteral(
            "<h1>注册新用户</h1>%1<form method=\"post\" action=\"/register\">"
            "<label>用户名：<br><input name=\"name\" value=\"%2\" maxlength=\"28\"></label><br>"
            "<label>密码：<br><input type=\"password\" name=\"password\" maxlength=\"64\"></label><br>"
            "<label>再次输入密码：<br><input type=\"password\" name=\"password2\" "
            "maxlength=\"64\"></label><br>"
            "<button type=\"submit\">注册</button></form>")
            .arg(message(text), htmlEscaped(name)),
        status);
}

WebResponse WebSite::operatorFile(const QString& relative)
{
    // Allows one file name of 1 to 100 characters, optionally inside software/, starting with a
    // letter, digit or underscore. Nested folders and leading dots do not match. The regex allows
    // dots within the name, so ".." is rejected separately.
    static const QRegularExpression re(QStringLiteral("^(software/)?[A-Za-z0-9_][A-Za-z0-9_.-]{0,99}$"));
    if (settings_.siteFolder.isEmpty() || !re.match(relative).hasMatch()
        || relative.contains(QLatin1String("..")))
        return notFound();
    // Both sides are compared in canonical form, and the trailing '/' keeps a sibling folder whose
    // name merely starts with the root's name from matching. A symlink is refused even when it
    // points inside the root, and isFile refuses folders.
    const QString root = QFileInfo(settings_.siteFolder).canonicalFilePath();
    const QFileInfo info(settings_.siteFolder + QLatin1Char('/') + relative);
    if (root.isEmpty() || info.isSymLink() || !info.isFile()
        || !info.canonicalFilePath().startsWith(root + QLatin1Char('/')))
        return notFound();
    // The type is chosen by extension: .txt files such as 1.txt are served as UTF-8 text, and
    // everything else as binary.
    const QByteArray type = relative.endsWith(QLatin1String(".txt")) ? QByteArray("text/plain; charset=utf-8")
                                                                     : QByteArray("application/octet-stream");
    return fileResponse(info.filePath(), type);
}

WebResponse WebSite::notFound()
{
    return html(QStringLiteral("找不到"),
        QStringLiteral("<h1>找不到这个页面</h1><p><a href=\"/\">返回查询页</a></p>"), 404);
}

} // namespace albumd
