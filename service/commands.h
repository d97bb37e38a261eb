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
#include "website.h"

#include <QStringList>
#include <QTextStream>
#include <memory>

namespace albumd {

class Service {
public:
    explicit Service(const Settings& settings);
    ~Service();

    // Opens the database and listens on both ports (port 0: a free one).
    bool start(QString* error);
    quint16 albumPort() const;
    quint16 httpPort() const;

    Store* store() { return store_.get(); }
    const PhotoStorage* storage() const { return storage_.get(); }
    AlbumServer* albumServer() { return albumServer_.get(); }
    WebSite* site() { return site_.get(); }

private:
    Settings settings_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<PhotoStorage> storage_;
    std::unique_ptr<AlbumServer> albumServer_;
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
