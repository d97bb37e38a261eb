#pragma once

// The album protocol's server: accepts booth connections, reads their
// requests (GBK, scrambled, no terminator) and answers them from the store
// and the storage folder. Everything runs on the thread that owns the
// server, except the work named below.
//
// A request is taken as soon as the bytes received form a complete request
// in either of its forms. Bytes that cannot begin any request, a request
// that stays incomplete for kIncompleteMs, more than the size limit, and
// text that is not valid GBK are refused with "240" and the connection is
// closed; "240" ends every lock-step of the booth as a refusal.
//
// The event loop only reads requests and writes replies: database work runs
// on the store pool's threads and password hashing on the hashing threads,
// so one booth's slow sign-in or a registration
// waiting for the disk never holds up another booth's request. A
// connection's next request is read only after its reply is sent, so the
// replies keep the order of the requests.

#include "photostorage.h"
#include "protocol.h"
#include "settings.h"
#include "store.h"
#include "storepool.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QThreadPool>
#include <QTimer>
#include <functional>

class QTcpSocket;

namespace albumd {

// Accounts whose password was checked recently (a booth signs in twice per
// upload: album chooser and transfer), so that the second sign-in does not
// pay for Argon2id again. Keyed by a digest of name and password under a key
// that lives only in this process; entries expire after 15 minutes.
class SignInCache {
public:
    SignInCache();
    bool contains(const QString& name, const QString& password, qint64 accountId) const;
    void insert(const QString& name, const QString& password, qint64 accountId);
    void forget(const QString& name);

private:
    QByteArray key(const QString& name, const QString& password) const;
    struct Entry {
        qint64 accountId;
        qint64 expires;
    };
    QByteArray processKey_;
    QHash<QByteArray, Entry> entries_;
    QHash<QString, QByteArray> byName_;
};

// Cuts what a booth sends into requests by the rules above, as the bytes
// arrive; holds no socket.
class RequestReader {
public:
    struct Outcome {
        enum class Kind {
            Incomplete, // more bytes may still make a request
            Request, // a whole request, taken out of the buffer
            Refused // refuse with "240" and close; why says what was wrong
        };
        Kind kind = Kind::Incomplete;
        kf::album::Request request;
        const char* why = "";
    };

    explicit RequestReader(int maxBytes)
        : maxBytes_(maxBytes)
    {
    }
    // How many bytes feed() takes at most; one more than the limit, so that
    // a request over it is seen.
    qsizetype room() const { return maxBytes_ + 1 - buffer_.size(); }
    Outcome feed(const QByteArray& bytes);
    bool isEmpty() const { return buffer_.isEmpty(); }
    void clear() { buffer_.clear(); }

private:
    int maxBytes_;
    QByteArray buffer_;
};

class AlbumServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kIncompleteMs = 2000;

    AlbumServer(
        const Settings& settings, StorePool* stores, const PhotoStorage* storage, QObject* parent = nullptr);
    ~AlbumServer() override;

    // Listens on the settings' address and album port (0: any free port).
    bool listen(QString* error);
    quint16 port() const;

    const Settings& settings() const { return settings_; }
    StorePool* stores() const { return stores_; }
    const PhotoStorage* storage() const { return storage_; }
    SignInCache& signInCache() { return cache_; }

    int connectionCount() const { return sessions_; }

    // Runs work on a hashing thread, then done on this thread unless
    // context is gone by then.
    void hash(QObject* context, std::function<void()> work, std::function<void()> done);

    // Registrations that arrive while the last batch is written are
    // written together, in one transaction, once it is stored; done runs
    // with each one's result.
    using RegistrationDone = std::function<void(Store::Result, const QString& token)>;
    void queueRegistration(const Store::Registration& registration, QObject* context, RegistrationDone done);

private:
    void writeRegistrations();
    struct Pending {
        Store::Registration registration;
        QPointer<QObject> context;
        RegistrationDone done;
    };
    QList<Pending> pending_;
    bool writing_ = false; // a batch is being written

    void accept();
    void sessionEnded(const QHostAddress& address);

    Settings settings_;
    StorePool* stores_;
    const PhotoStorage* storage_;
    QThreadPool hashing_;
    QTcpServer server_;
    SignInCache cache_;
    QHash<QHostAddress, int> perAddress_;
    int sessions_ = 0;
};

} // namespace albumd
