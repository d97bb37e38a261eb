/*
 * Builds and tears down the running service and carries out the operator's commands. runCommand
 * takes the options out first, then loads the settings and initialises libsodium. For serve it
 * starts a Service and enters the event loop; for add-user or list-uploads it opens one Store of
 * its own. Service::start builds the photo storage, then the web side on its own thread with its
 * own Store, then the album protocol's StorePool and AlbumServer. The destructor takes these down
 * in reverse order.
 */
#include "commands.h"

#include "names.h"
#include "secrets.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QThread>

namespace albumd {

Service::Service(const Settings& settings)
    : settings_(settings)
{
}

// The album server holds a raw pointer into stores_, so it goes first; the web objects are
// destroyed last, on their own thread, by stopWeb.
Service::~Service()
{
    albumServer_.reset();
    stores_.reset();
    stopWeb();
}

// The driver string is compared exactly: "postgresql" gives 4 connections, and any other value,
// sqlite included, gives 2.
int Service::storeThreads(const DatabaseSettings& database)
{
    // SQLite: one connection writes while the other reads. PostgreSQL: a
    // few more, as each request waits for the server's answer.
    return database.driver == QLatin1String("postgresql") ? 4 : 2;
}

// Each failure sets error and returns false; whatever was already built stays in place until the
// destructor takes it down.
bool Service::start(QString* error)
{
    if (!initSecrets()) {
        *error = QStringLiteral("libsodium cannot be initialised");
        return false;
    }
    if (!QDir().mkpath(settings_.storageFolder)) {
        *error = QStringLiteral("cannot create the storage folder %1").arg(settings_.storageFolder);
        return false;
    }
    // Made before the web site and the album server, as both are handed its raw pointer.
    storage_ = std::make_unique<PhotoStorage>(settings_.storageFolder);
    // The web's connection first: it creates or migrates the schema.
    if (!startWeb(error))
        return false;
    stores_ = std::make_unique<StorePool>(settings_.database, storeThreads(settings_.database));
    if (!stores_->open(error))
        return false;
    albumServer_ = std::make_unique<AlbumServer>(settings_, stores_.get(), storage_.get());
    return albumServer_->listen(error);
}

bool Service::startWeb(QString* error)
{
    // webAnchor_ lives on webThread_, so a lambda invoked on it runs there, and the QObjects it
    // creates belong to that thread.
    webThread_ = std::make_unique<QThread>();
    webThread_->setObjectName(QStringLiteral("albumd-web"));
    webAnchor_ = std::make_unique<QObject>();
    webAnchor_->moveToThread(webThread_.get());
    webThread_->start();
    bool started = false;
    // BlockingQueuedConnection makes this thread wait until the lambda returns, which is why it
    // may capture error and started by reference.
    QMetaObject::invokeMethod(
        webAnchor_.get(),
        [&] {
            webStore_ = std::make_unique<Store>(settings_.database, QStringLiteral("albumd-web"));
            if (!webStore_->open(error))
                return;
            site_ = std::make_unique<WebSite>(settings_, webStore_.get(), storage_.get());
            http_ = std::make_unique<HttpFront>(site_.get());
            // A result of 0 means listen failed; otherwise it is the bound port, which is a free
            // one when httpPort is 0.
            httpPort_ = http_->listen(settings_.address, settings_.httpPort);
            if (!httpPort_) {
                *error = QStringLiteral("web port %1 cannot be used").arg(settings_.httpPort);
                return;
            }
            started = true;
        },
        Qt::BlockingQueuedConnection);
    return started;
}

// Returns at once if startWeb never ran. The web objects are destroyed on the thread that made
// them: front, then site, then store, since each holds a raw pointer to the next. The thread is
// then stopped and joined before the anchor and thread are freed.
void Service::stopWeb()
{
    if (!webThread_)
        return;
    QMetaObject::invokeMethod(
        webAnchor_.get(),
        [this] {
            http_.reset();
            site_.reset();
            webStore_.reset();
        },
        Qt::BlockingQueuedConnection);
    webThread_->quit();
    webThread_->wait();
    webAnchor_.reset();
    webThread_.reset();
}

quint16 Service::albumPort() const
{
    return albumServer_ ? albumServer_->port() : 0;
}

quint16 Service::httpPort() const
{
    return httpPort_;
}

// Exit codes: 2 for a bad name or password, 3 when the account exists (found by lookup or reported
// by createAccount), 4 when the folder or the database write fails. The folder is created before
// the account row is stored.
int addUser(
    Store* store, const PhotoStorage& storage, const QString& name, const QString& password, QString* error)
{
    if (!isAccountName(name)) {
        *error = QStringLiteral(
            "not a valid account name (1 to 28 characters, no spaces or : / \\ * ? \" < > | =)");
        return 2;
    }
    if (!isPassword(password)) {
        *error = QStringLiteral("the password must have 4 to 64 characters");
        return 2;
    }
    if (store->account(name)) {
        *error = QStringLiteral("the account %1 exists already").arg(name);
        return 3;
    }
    if (!storage.ensureAccountFolder(name)) {
        *error = QStringLiteral("cannot create the account's folder in %1").arg(storage.root());
        return 4;
    }
    // The password is hashed here, on the calling thread, before the row is written.
    switch (store->createAccount(name, hashPassword(password))) {
    case Store::Result::Done:
        return 0;
    case Store::Result::Exists:
        *error = QStringLiteral("the account %1 exists already").arg(name);
        return 3;
    default:
        *error = QStringLiteral("the account could not be stored");
        return 4;
    }
}

namespace {

const char* const kUsage = "usage: albumd serve [--config FILE]\n"
                           "       albumd add-user NAME PASSWORD [--config FILE]\n"
                           "       albumd list-uploads [--since YYYY-MM-DD[THH:MM]] [--config FILE]\n";

// Takes "--name VALUE" out of args; false when the value is missing.
bool takeOption(QStringList& args, const QString& name, QString* value)
{
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return true;
    if (at + 1 >= args.size())
        return false;
    *value = args.at(at + 1);
    args.remove(at, 2);
    return true;
}

} // namespace

int runCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    QString config = QStringLiteral("albumd.ini");
    QString since;
    if (!takeOption(args, QStringLiteral("--config"), &config)
        || !takeOption(args, QStringLiteral("--since"), &since) || args.isEmpty()) {
        err << kUsage;
        return 2;
    }
    const QString command = args.takeFirst();
    // add-user takes exactly NAME and PASSWORD, the other commands take no positional arguments,
    // and --since is accepted only with list-uploads; any other shape prints usage and returns 2.
    const qsizetype expected = command == QLatin1String("add-user") ? 2 : 0;
    if ((command != QLatin1String("serve") && command != QLatin1String("add-user")
            && command != QLatin1String("list-uploads"))
        || args.size() != expected || (!since.isEmpty() && command != QLatin1String("list-uploads"))) {
        err << kUsage;
        return 2;
    }
    Settings settings;
    QString error;
    if (!loadSettings(config, &settings, &error)) {
        err << "albumd: " << error << "\n";
        return 1;
    }
    if (!initSecrets()) {
        err << "albumd: libsodium cannot be initialised\n";
        return 1;
    }

    if (command == QLatin1String("serve")) {
        Service service(settings);
        if (!service.start(&error)) {
            err << "albumd: " << error << "\n";
            return 1;
        }
        out << "albumd: album port " << service.albumPort() << ", web port " << service.httpPort()
            << Qt::endl;
        // service lives in this frame, so its destructor runs only after the event loop ends.
        return QCoreApplication::exec();
    }

    Store store(settings.database, QStringLiteral("albumd-command"));
    if (!store.open(&error)) {
        err << "albumd: " << error << "\n";
        return 1;
    }
    if (command == QLatin1String("add-user")) {
        const int rc = addUser(&store, PhotoStorage(settings.storageFolder), args[0], args[1], &error);
        if (rc != 0)
            err << "albumd: " << error << "\n";
        else
            out << "account " << args[0] << " created\n";
        return rc;
    }

    // Without --since the start is the epoch, so every upload is listed.
    QDateTime from = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    if (!since.isEmpty()) {
        // A full date-time is tried first, then a date alone at local midnight: "2026-12-01T08:00"
        // passes the first, "2026-12-01" the second, and "yesterday" fails both and returns 2.
        from = QDateTime::fromString(since, Qt::ISODate);
        if (!from.isValid())
            from = QDateTime(QDate::fromString(since, Qt::ISODate), QTime(0, 0));
        if (!from.isValid()) {
            err << "albumd: --since takes a date such as 2026-12-01 or 2026-12-01T08:00\n";
            return 2;
        }
    }
    out << "time\tquery code\taccount\talbum\tphotos\ttoken\n";
    for (const Store::Upload& u : store.uploadsSince(from)) {
        // Times are shown in local time; the columns are tab-separated in the order of the header
        // row.
        out << u.created.toLocalTime().toString(Qt::ISODate) << '\t' << u.checkCode << '\t' << u.accountName
            << '\t' << u.albumName << '\t' << u.photoCount << '\t' << u.token << '\n';
    }
    return 0;
}

} // namespace albumd
