// The customers' web pages called as the HTTP front calls them: the input's
// lines are the request target (path and query, undecoded, as on the wire),
// the body and the Cookie header; its first byte picks the method and the
// client address. Behind the pages: a small store made once per process in
// a temporary folder (an account, an open and a password-protected upload,
// the operator's files) and, outside every served folder, a file whose
// bytes must never be sent.
#include "commands.h"
#include "fuzzsupport.h"
#include "photostorage.h"
#include "secrets.h"
#include "store.h"
#include "website.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdlib>
#include <memory>

using namespace albumd;

namespace {

const QByteArray kOutside = "outside-every-served-folder";

void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
}

struct Fixture {
    Fixture()
    {
        kf::fuzz::ensureApplication();
        if (!dir.isValid() || !initSecrets())
            std::abort();
        const QString root = dir.path();
        settings.storageFolder = root + QStringLiteral("/storage");
        settings.dataFolder = root + QStringLiteral("/data");
        settings.siteFolder = root + QStringLiteral("/site");
        settings.siteAddress = QStringLiteral("http://photos.example");
        settings.database.file = settings.dataFolder + QStringLiteral("/albumd.sqlite");
        QDir().mkpath(settings.dataFolder);
        put(settings.siteFolder + QStringLiteral("/1.txt"), "ver:1.0.0.81\r\n");
        put(settings.siteFolder + QStringLiteral("/software/setup.exe"), "MZ setup");
        put(root + QStringLiteral("/secret.txt"), kOutside);
        put(settings.storageFolder + QStringLiteral("/secret.jpg"), kOutside);
        store = std::make_unique<Store>(settings.database, QStringLiteral("fuzz"));
        storage = std::make_unique<PhotoStorage>(settings.storageFolder);
        QString error;
        if (!store->open(&error) || addUser(store.get(), *storage, QStringLiteral("alice"),
                                         QStringLiteral("wonder1"), &error) != 0)
            std::abort();
        const Store::Account alice = *store->account(QStringLiteral("alice"));
        const qint64 locked = store->makeAlbum(alice.id, QStringLiteral("私人"), hashPassword(QStringLiteral("pw12")));
        // Fixed tokens and codes, so that the seeds can name them.
        upload(alice.id, alice.defaultAlbum, QStringLiteral("202612130210121"), QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA"));
        upload(alice.id, locked, QStringLiteral("202612130210122"), QStringLiteral("BBBBBBBBBBBBBBBBBBBBBB"));
    }

    void upload(qint64 account, qint64 album, const QString& code, const QString& token)
    {
        QList<Store::Photo> photos;
        for (int i = 0; i < 2; ++i) {
            const QString full = QStringLiteral("alice/%1-%2a.jpg").arg(code).arg(i);
            const QString small = QStringLiteral("alice/%1-%2a0.jpg").arg(code).arg(i);
            put(settings.storageFolder + QLatin1Char('/') + full, "\xff\xd8 full " + full.toUtf8());
            put(settings.storageFolder + QLatin1Char('/') + small, "\xff\xd8 small " + small.toUtf8());
            photos.append({0, full, small});
        }
        QString made;
        if (store->registerPhotos(account, album, code, token, photos, &made) != Store::Result::Done)
            std::abort();
    }

    QTemporaryDir dir;
    Settings settings;
    std::unique_ptr<Store> store;
    std::unique_ptr<PhotoStorage> storage;
    qint64 now = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    if (size == 0)
        return 0;
    // Every input starts with the rate limits' windows passed.
    fixture.now += 2 * WebSite::kRegistrationWindowMs;
    static WebSite site(fixture.settings, fixture.store.get(), fixture.storage.get(), [] { return fixture.now; });

    static const char* const methods[] = {"GET", "HEAD", "POST", "OTHER"};
    WebRequest r;
    r.method = methods[data[0] & 3];
    r.remote = QHostAddress(data[0] & 4 ? QStringLiteral("2001:db8::1") : QStringLiteral("192.0.2.1"));
    const QList<QByteArray> lines = kf::fuzz::bytes(data + 1, size - 1).split('\n');
    // As the HTTP front reads a request target.
    const QUrl url(QString::fromUtf8(lines.value(0)));
    r.path = url.path(QUrl::FullyDecoded);
    r.query = QUrlQuery(url);
    r.body = lines.value(1);
    r.cookies = lines.value(2);
    const WebResponse response = site.handle(r);

    if (response.status < 100 || response.status > 599)
        std::abort();
    // Nothing outside the served folders, and no markup a customer typed.
    if (response.body.contains(kOutside) || response.body.contains("<script")
        || response.body.startsWith("SQLite format"))
        std::abort();
    for (const auto& [name, value] : response.headers) {
        if (name.contains('\n') || value.contains('\n') || value.contains('\r'))
            std::abort();
    }
    return 0;
}
