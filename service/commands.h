#pragma once

// The running service (store, storage, album server, web pages) and the
// operator's commands:
//   albumd serve [--config FILE]
//   albumd add-user NAME PASSWORD [--config FILE]
//   albumd list-uploads [--since DATE] [--config FILE]
// The settings file defaults to albumd.ini in the current folder.

#include "albumserver.h"
#include "httpfront.h"
#include "photostorage.h"
#include "settings.h"
#include "store.h"
#include "storepool.h"
#include "website.h"

#include <QStringList>
#include <QTextStream>
#include <memory>

namespace albumd {

// The album protocol runs on the calling thread with its database work on a
// store pool; the web pages run on a thread of their own with their own
// database connection, so that neither a slow page (a ZIP of every photo, an
// album password's Argon2id) nor many booths hold up the other.
class Service {
public:
    explicit Service(const Settings& settings);
    ~Service();

    // Opens the database and listens on both ports (port 0: a free one).
    bool start(QString* error);
    quint16 albumPort() const;
    quint16 httpPort() const;

    const PhotoStorage* storage() const { return storage_.get(); }

    // Database connections of the album protocol.
    static int storeThreads(const DatabaseSettings& database);

private:
    bool startWeb(QString* error);
    void stopWeb();

    Settings settings_;
    std::unique_ptr<PhotoStorage> storage_;
    std::unique_ptr<StorePool> stores_;
    std::unique_ptr<AlbumServer> albumServer_;
    // Made, used and destroyed on webThread_.
    std::unique_ptr<QThread> webThread_;
    std::unique_ptr<QObject> webAnchor_;
    std::unique_ptr<Store> webStore_;
    std::unique_ptr<WebSite> site_;
    std::unique_ptr<HttpFront> http_;
    quint16 httpPort_ = 0;
};

// Creates an account with its storage folder. 0 on success, else an exit
// code with the reason in error.
int addUser(
    Store* store, const PhotoStorage& storage, const QString& name, const QString& password, QString* error);

// Runs one command line (without the program name). serve returns only when
// the event loop ends.
int runCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace albumd
