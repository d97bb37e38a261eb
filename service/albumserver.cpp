/*
 * Serves the booths' album protocol over TCP. AlbumServer accepts connections, caps them per peer
 * address, and gives each an AlbumSession. The session feeds socket bytes to a RequestReader until
 * a whole request parses, then handles that one request while further bytes wait in the socket.
 * Store work runs through the StorePool with the session as context, password hashing runs on the
 * server's own thread pool through hash(), and photo registrations are queued and written in
 * batches by writeRegistrations. SignInCache lets a repeated correct sign-in skip the slow
 * password check. Apart from goodbye and refusals that close the connection, answers go through
 * reply(), which frees the session for its next request.
 */
#include "albumserver.h"

#include "names.h"
#include "protocol.h"
#include "secrets.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QtConcurrent>
#include <memory>

namespace albumd {

using kf::album::Request;

// ---- Sign-in cache -------------------------------------------------------------

namespace {
// A cached sign-in is honoured for 15 minutes after it was stored.
constexpr qint64 kCacheSeconds = 15 * 60;
constexpr int kCacheEntries = 20000;
} // namespace

// Cache keys are digests under a secret made for this process, so the map holds no password text
// and keys from another run do not match.
SignInCache::SignInCache()
    : processKey_(newSecret())
{
}

QByteArray SignInCache::key(const QString& name, const QString& password) const
{
    // The '\0' separator keeps name "ab" with password "c" apart from name "a" with password "bc".
    // The name goes through nameKey, so names that nameKey maps alike share a key.
    return keyedDigest(processKey_, nameKey(name).toUtf8() + '\0' + password.toUtf8());
}

bool SignInCache::contains(const QString& name, const QString& password, qint64 accountId) const
{
    // The entry must also name the same account id, so a name that now belongs to another account
    // misses.
    const auto it = entries_.constFind(key(name, password));
    return it != entries_.constEnd() && it->accountId == accountId
        && it->expires > QDateTime::currentSecsSinceEpoch();
}

void SignInCache::insert(const QString& name, const QString& password, qint64 accountId)
{
    // When the cap is reached, the whole cache is dropped; later sign-ins pay the full password
    // check again until it refills.
    if (entries_.size() >= kCacheEntries) {
        entries_.clear();
        byName_.clear();
    }
    // Each name keeps at most one entry, so after a new successful sign-in only the latest
    // password hits.
    forget(name);
    const QByteArray k = key(name, password);
    entries_.insert(k, {accountId, QDateTime::currentSecsSinceEpoch() + kCacheSeconds});
    byName_.insert(nameKey(name), k);
}

void SignInCache::forget(const QString& name)
{
    const auto it = byName_.constFind(nameKey(name));
    if (it != byName_.constEnd()) {
        entries_.remove(*it);
        byName_.erase(it);
    }
}

// ---- One booth connection ---------------------------------------------------------

namespace {

// Reply codes sent as the whole reply: refusal, end of the album list, album not made, and
// goodbye.
const char* const kRefused = "240";
const char* const kListEnd = "601";
const char* const kAlbumNotMade = "641";
const char* const kBye = "999";

const QStringList& requestHeads()
{
    static const QStringList heads {QStringLiteral("Verify User="), QStringLiteral("GetAlbum "),
        QStringLiteral("GetNextAlbum "), QStringLiteral("MakeAlbum "), QStringLiteral("PostF Check="),
        QStringLiteral("END")};
    return heads;
}

// True when more bytes could still make text a request.
bool couldBecomeRequest(const QString& text)
{
    const qsizetype bad = text.indexOf(QChar::ReplacementCharacter);
    // A double-byte character cut by the segment boundary decodes as a
    // replacement at the very end; anywhere else the bytes are not GBK.
    if (bad >= 0 && bad < text.size() - 1)
        return false;
    for (const QString& head : requestHeads()) {
        // The first head that matches decides. Either the text already begins with a head and more
        // bytes may complete it, or the text is a beginning of a head: "Get" could still become
        // "GetAlbum ".
        if (text.startsWith(head) || head.startsWith(text))
            return head != QLatin1String("END") || text.size() < 3;
    }
    return false;
}

bool hasBadText(const Request& r)
{
    // A replacement character in any parsed text field means that field's bytes did not decode.
    for (const QString* s :
        {&r.user, &r.password, &r.userId, &r.caption, &r.albumPassword, &r.checkCode, &r.userBlock}) {
        if (s->contains(QChar::ReplacementCharacter))
            return true;
    }
    return false;
}

} // namespace

RequestReader::Outcome RequestReader::feed(const QByteArray& bytes)
{
    Outcome out;
    // Appends at most room() bytes; going over maxBytes_ refuses the request.
    buffer_ += bytes.left(room());
    if (buffer_.size() > maxBytes_) {
        out.kind = Outcome::Kind::Refused;
        out.why = "request larger than the limit";
        return out;
    }
    if (buffer_.isEmpty())
        return out;
    // The whole buffer is decoded and parsed again on each feed, so a request split across TCP
    // segments is recognized once its last byte arrives.
    const QString text = kf::album::decodeMessage(buffer_);
    Request request = kf::album::parseRequest(text);
    // An unparsed buffer waits for more bytes unless no continuation could make it a request.
    if (request.kind == Request::Kind::Unknown) {
        if (!couldBecomeRequest(text)) {
            out.kind = Outcome::Kind::Refused;
            out.why = "unknown request";
        }
        return out;
    }
    // The buffer is cleared before the text check, so a refused request leaves no bytes behind.
    buffer_.clear();
    if (hasBadText(request)) {
        out.kind = Outcome::Kind::Refused;
        out.why = "request text is not GBK";
        return out;
    }
    out.kind = Outcome::Kind::Request;
    out.request = std::move(request);
    return out;
}

namespace {

class AlbumSession : public QObject {
public:
    // The session is a child of the server, and the socket becomes the session's child, so
    // deleting the session deletes the socket. The address is kept so logs and sessionEnded still
    // have it after the socket disconnects.
    AlbumSession(AlbumServer* server, QTcpSocket* socket)
        : QObject(server)
        , server_(server)
        , socket_(socket)
        , address_(socket->peerAddress())
    {
        socket_->setParent(this);
        // Single-shot: readRequest restarts it after each complete request, so only time without a
        // whole request counts; on timeout the socket is aborted.
        idle_.setSingleShot(true);
        idle_.setInterval(server_->settings().idleSeconds * 1000);
        incomplete_.setSingleShot(true);
        // Refuses a request left half-sent for kIncompleteMs.
        incomplete_.setInterval(AlbumServer::kIncompleteMs);
        connect(&idle_, &QTimer::timeout, this, [this] {
            qWarning("albumd: %s idle for %d s, closed", qPrintable(peer()), server_->settings().idleSeconds);
            socket_->abort();
        });
        connect(&incomplete_, &QTimer::timeout, this, [this] { refuse("incomplete request"); });
        connect(socket_, &QTcpSocket::readyRead, this, &AlbumSession::readRequest);
        // deleteLater leads to the destroyed signal, which AlbumServer uses to count the session
        // down.
        connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        connect(socket_, &QTcpSocket::errorOccurred, this, [this] {
            // Only an error that left the socket unconnected deletes the session; other errors
            // leave it to the disconnected signal.
            if (socket_->state() == QAbstractSocket::UnconnectedState)
                deleteLater();
        });
        idle_.start();
        send(server_->settings().greeting);
    }

    QHostAddress address() const { return address_; }

private:
    QString peer() const { return address_.toString(); }

    void send(const QString& reply)
    {
        // A reply due after the socket closed is dropped.
        if (socket_->state() == QAbstractSocket::ConnectedState)
            socket_->write(kf::album::encodeMessage(reply));
    }

    void sendAndClose(const QString& reply)
    {
        send(reply);
        // closing_ stops readRequest from reading anything after the disconnect is requested.
        closing_ = true;
        socket_->disconnectFromHost();
    }

    void refuse(const char* why)
    {
        qWarning("albumd: %s: %s, refused and closed", qPrintable(peer()), why);
        incomplete_.stop();
        // Drops the partial request's bytes.
        reader_.clear();
        sendAndClose(QString::fromLatin1(kRefused));
    }

    void readRequest()
    {
        // One request at a time: while busy_ is set, bytes stay in the socket until reply()
        // schedules the next read.
        if (busy_ || closing_)
            return;
        const RequestReader::Outcome got = reader_.feed(socket_->read(reader_.room()));
        switch (got.kind) {
        case RequestReader::Outcome::Kind::Incomplete:
            // QTimer::start restarts a running timer, so each new segment of a partial request
            // restarts the deadline.
            if (!reader_.isEmpty())
                incomplete_.start();
            return;
        case RequestReader::Outcome::Kind::Refused:
            return refuse(got.why);
        case RequestReader::Outcome::Kind::Request:
            break;
        }
        incomplete_.stop();
        // The idle timer restarts only on a complete request, so trickling partial bytes does not
        // keep a connection open.
        idle_.start();
        busy_ = true;
        handle(got.request);
    }

    // Sends the reply of the request in hand and reads the next one.
    void reply(const QString& text)
    {
        send(text);
        busy_ = false;
        // readyRead already fired for bytes that arrived while busy, so they are read here. The
        // queued call runs after the current handler returns.
        if (socket_->bytesAvailable() > 0)
            QMetaObject::invokeMethod(this, &AlbumSession::readRequest, Qt::QueuedConnection);
    }

    void handle(const Request& r)
    {
        switch (r.kind) {
        case Request::Kind::SignIn:
            return signIn(r);
        case Request::Kind::FirstAlbum:
            return listAlbums(r, true);
        case Request::Kind::NextAlbum:
            return listAlbums(r, false);
        case Request::Kind::MakeAlbum:
            return makeAlbum(r);
        case Request::Kind::Register:
            return registerPhotos(r);
        case Request::Kind::Goodbye:
            // busy_ is cleared because no reply() follows the goodbye.
            busy_ = false;
            return sendAndClose(QString::fromLatin1(kBye));
        case Request::Kind::Unknown:
            break;
        }
        refuse("unknown request");
    }

    // A failed sign-in answers after the penalty.
    void refuseSignIn(const char* code, const QString& name)
    {
        qWarning("albumd: %s: sign-in of \"%s\" refused (%s)", qPrintable(peer()), qPrintable(name), code);
        account_.reset();
        // busy_ stays set during the penalty, so the session reads no further request until the
        // refusal is sent. The timer uses this as its context, so it does nothing if the session
        // is deleted first.
        QTimer::singleShot(
            server_->settings().signInPenaltyMs, this, [this, code] { reply(QString::fromLatin1(code)); });
    }

    void signIn(const Request& r)
    {
        // Any earlier sign-in and album list is dropped first, so a failed attempt leaves the
        // session signed out.
        account_.reset();
        albums_.clear();
        // A name that fails isAccountName gets the unknown-user answer without a store lookup.
        if (!isAccountName(r.user))
            return refuseSignIn(kf::album::kNoSuchUser, r.user);
        struct Found {
            std::optional<Store::Account> account;
            int uploads = 0;
        };
        // The first lambda gets a Store and returns Found; the second receives it, with this as
        // the context.
        server_->stores()->run<Found>(
            this,
            [name = r.user](Store& store) {
                Found found {store.account(name)};
                if (found.account)
                    found.uploads = store.uploadCount(found.account->id);
                return found;
            },
            [this, r](const Found& found) {
                if (!found.account)
                    return refuseSignIn(kf::album::kNoSuchUser, r.user);
                // A cache hit skips hashing and uses the upload count just read.
                if (server_->signInCache().contains(r.user, r.password, found.account->id))
                    return signedIn(*found.account, found.uploads);
                checkPassword(r, *found.account);
            });
    }

    void checkPassword(const Request& r, const Store::Account& account)
    {
        struct Checked {
            bool right = false;
            QByteArray newHash; // the password hashed again with today's limits
        };
        // Shared, because the work and done lambdas run separately and both need the result.
        auto checked = std::make_shared<Checked>();
        server_->hash(
            this,
            [checked, hash = account.passwordHash, password = r.password] {
                checked->right = verifyPassword(hash, password);
                // The hash is renewed only after the password proved right and the stored hash
                // needs it.
                if (checked->right && needsRehash(hash))
                    checked->newHash = hashPassword(password);
            },
            [this, checked, r, account] {
                if (!checked->right)
                    return refuseSignIn(kf::album::kWrongPassword, r.user);
                // Only a verified password enters the cache.
                server_->signInCache().insert(r.user, r.password, account.id);
                // Counted now: uploads may have been added while the
                // password was checked.
                server_->stores()->run<int>(
                    this,
                    [id = account.id, oldHash = account.passwordHash, newHash = checked->newHash](
                        Store& store) {
                        // The stored hash is replaced only when hashing produced a new one; the
                        // old hash is passed with it.
                        if (!newHash.isEmpty())
                            store.replacePasswordHash(id, oldHash, newHash);
                        return store.uploadCount(id);
                    },
                    [this, account](int uploads) { signedIn(account, uploads); });
            });
    }

    void signedIn(const Store::Account& account, int uploads)
    {
        account_ = account;
        // The count is taken modulo 10000 and zero-padded to four digits: 7 gives "0007", 12345
        // gives "2345".
        const QString counter = QStringLiteral("%1").arg(uploads % 10000, 4, 10, QLatin1Char('0'));
        reply(kf::album::signInReply(userId(), QString::number(account.defaultAlbum), counter));
    }

    // Empty when not signed in.
    QString userId() const { return account_ ? QString::number(account_->id) : QString(); }

    // False when not signed in; otherwise the request's id must equal the account id as text.
    bool isSignedInAs(const QString& id) const { return account_ && id == userId(); }

    void listAlbums(const Request& r, bool first)
    {
        // A listing by anyone else is refused, but the connection stays open.
        if (!isSignedInAs(r.userId))
            return reply(QString::fromLatin1(kRefused));
        // NextAlbum walks the list loaded by the last FirstAlbum; after a sign-in that list is
        // empty, so it answers end of list.
        if (!first)
            return nextAlbum();
        // FirstAlbum reloads the albums from the store and resets the cursor.
        server_->stores()->run<QList<Store::Album>>(
            this, [id = account_->id](Store& store) { return store.albums(id); },
            [this](const QList<Store::Album>& albums) {
                albums_ = albums;
                nextAlbum_ = 0;
                nextAlbum();
            });
    }

    void nextAlbum()
    {
        // Each request returns one album; past the end it answers end of list.
        if (nextAlbum_ >= albums_.size())
            return reply(QString::fromLatin1(kListEnd));
        const Store::Album& album = albums_[nextAlbum_++];
        reply(kf::album::albumEntryReply({album.name, QString::number(album.id)}));
    }

    void makeAlbum(const Request& r)
    {
        if (!isSignedInAs(r.userId) || !isAlbumName(r.caption) || r.caption.contains(QLatin1Char('\t'))
            || !isAlbumPassword(r.albumPassword)) {
            qWarning("albumd: %s: album not made", qPrintable(peer()));
            return reply(QString::fromLatin1(kAlbumNotMade));
        }
        // Shared by the path without an album password and the path after hashing one.
        auto make = [this, accountId = account_->id, caption = r.caption](const QByteArray& hash) {
            server_->stores()->run<qint64>(
                this,
                [accountId, caption, hash](
                    Store& store) { return store.makeAlbum(accountId, caption, hash); },
                [this](qint64 id) {
                    // An id of 0 from the store means the album was not made.
                    reply(id ? kf::album::albumMadeReply(QString::number(id))
                             : QString::fromLatin1(kAlbumNotMade));
                });
        };
        // No album password means an empty hash.
        if (r.albumPassword.isEmpty())
            return make({});
        auto hash = std::make_shared<QByteArray>();
        server_->hash(
            this, [hash, password = r.albumPassword] { *hash = hashPassword(password); },
            [this, hash, make] {
                // Without its hash the album would be open to anyone.
                if (hash->isEmpty()) {
                    qWarning("albumd: %s: album password not hashed, album not made", qPrintable(peer()));
                    return reply(QString::fromLatin1(kAlbumNotMade));
                }
                make(*hash);
            });
    }

    void refuseRegistration(const char* why)
    {
        qWarning("albumd: %s: registration refused: %s", qPrintable(peer()), why);
        reply(QString::fromLatin1(kRefused));
    }

    void registerPhotos(const Request& r)
    {
        if (!account_)
            return refuseRegistration("not signed in");
        // Names are compared through nameKey, as the sign-in cache does.
        if (nameKey(r.user) != nameKey(account_->name))
            return refuseRegistration("another account's name");
        // At most 18 digits always fit in qint64, whose maximum has 19.
        static const QRegularExpression block(QStringLiteral("^UserID=(\\d{1,18}):AlbumID=(\\d{1,18})$"));
        const QRegularExpressionMatch m = block.match(r.userBlock);
        if (!m.hasMatch() || m.captured(1) != userId())
            return refuseRegistration("user block");
        // 14 digits followed by the account id: for id 42, any 14 digits then "42".
        static const QRegularExpression code(QStringLiteral("^\\d{14}(\\d{1,18})$"));
        const QRegularExpressionMatch c = code.match(r.checkCode);
        if (!c.hasMatch() || c.captured(1) != userId())
            return refuseRegistration("check code");
        if (r.photos.isEmpty())
            return refuseRegistration("no photo");
        // The album and the files are looked up on a store thread (a file
        // check is a system call per name, 30 for a full request).
        struct Checked {
            const char* refusal = nullptr;
            Store::Registration registration;
        };
        server_->stores()->run<Checked>(
            this,
            [r, account = *account_, albumId = m.captured(2).toLongLong(), storage = server_->storage()](
                Store& store) {
                Checked checked;
                const std::optional<Store::Album> album = store.album(albumId);
                // The album must exist and belong to the signed-in account.
                if (!album || album->accountId != account.id) {
                    checked.refusal = "album";
                    return checked;
                }
                // The booth names the account's FTP folder as the customer
                // typed the name, which may differ from the account's in
                // letter case only (no other account can have that name).
                QStringList names;
                // Names are flattened as full, small pairs; found holds one entry per name, empty
                // for a missing file.
                for (const auto& [full, small] : r.photos)
                    names << full << small;
                QStringList found = storage->locate(r.user, names);
                // The second lookup only fills gaps left by the first, and only when the typed
                // name differs from the account's.
                if (r.user != account.name && found.contains(QString())) {
                    const QStringList again = storage->locate(account.name, names);
                    for (qsizetype i = 0; i < found.size(); ++i) {
                        if (found[i].isEmpty())
                            found[i] = again[i];
                    }
                }
                QList<Store::Photo> photos;
                QSet<QString> seen;
                for (qsizetype i = 0; i + 1 < found.size(); i += 2) {
                    const QString& f = found[i];
                    const QString& s = found[i + 1];
                    // Both files of each pair must be found and differ, and no file may appear
                    // twice in the whole request.
                    if (f.isEmpty() || s.isEmpty() || f == s || seen.contains(f) || seen.contains(s)) {
                        checked.refusal = "file missing or named twice";
                        return checked;
                    }
                    seen.insert(f);
                    seen.insert(s);
                    photos.append({0, f, s});
                }
                checked.registration.accountId = account.id;
                checked.registration.albumId = album->id;
                checked.registration.checkCode = r.checkCode;
                checked.registration.photos = photos;
                return checked;
            },
            [this](Checked checked) {
                if (checked.refusal)
                    return refuseRegistration(checked.refusal);
                // The token is made after all checks, on the session's side.
                checked.registration.newToken = newToken();
                server_->queueRegistration(
                    checked.registration, this, [this](Store::Result result, const QString& token) {
                        // Any result other than Done is answered with a refusal.
                        if (result != Store::Result::Done)
                            return refuseRegistration("not stored");
                        reply(QStringLiteral("200 Token=") + token);
                    });
            });
    }

    AlbumServer* server_;
    QTcpSocket* socket_;
    QHostAddress address_;
    QTimer idle_;
    QTimer incomplete_;
    // Uses server_, so server_ must stay declared before reader_ for this initializer to see it.
    RequestReader reader_ {server_->settings().maxRequestBytes};
    // Set from a parsed request until reply() or goodbye.
    bool busy_ = false;
    bool closing_ = false;
    std::optional<Store::Account> account_;
    QList<Store::Album> albums_;
    // Index of the next album to send from albums_.
    qsizetype nextAlbum_ = 0;
};

} // namespace

// ---- Server --------------------------------------------------------------------------

AlbumServer::AlbumServer(
    const Settings& settings, StorePool* stores, const PhotoStorage* storage, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , stores_(stores)
    , storage_(storage)
{
    // Argon2id takes a core for tens of milliseconds: one thread per core.
    hashing_.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    connect(&server_, &QTcpServer::newConnection, this, &AlbumServer::accept);
}

// The deletion runs in the body, while members such as hashing_ still exist; each session's
// destroyed signal still reaches sessionEnded.
AlbumServer::~AlbumServer()
{
    // The sessions and the hashing watchers go before the hashing threads.
    qDeleteAll(children());
}

void AlbumServer::hash(QObject* context, std::function<void()> work, std::function<void()> done)
{
    // At the event loop's priority: a lower one lets any busy process on
    // the machine starve the sign-ins (measured: most of 200 booths did not
    // get in within 30 s), while the event loop, idle most of the time,
    // still gets a core at once when it wakes.
    auto* watcher = new QFutureWatcher<void>(this);
    // done runs through the server's event loop after the work finishes, and only when the context
    // still exists and the watcher was not canceled.
    connect(watcher, &QFutureWatcher<void>::finished, this,
        [watcher, context = QPointer<QObject>(context), done] {
            // The watcher is deleted in every case, whether or not done runs.
            watcher->deleteLater();
            if (context && !watcher->isCanceled())
                done();
        });
    // A connection that went away before its turn costs no hashing.
    if (context)
        connect(context, &QObject::destroyed, watcher, &QFutureWatcher<void>::cancel);
    watcher->setFuture(QtConcurrent::run(&hashing_, std::move(work)));
}

bool AlbumServer::listen(QString* error)
{
    // Many booths may connect at the same moment; the default backlog of
    // 50 drops connections that the kernel could have queued.
    server_.setMaxPendingConnections(1024);
    server_.setListenBacklogSize(1024);
    // error is dereferenced on failure, so callers must pass a non-null pointer.
    if (!server_.listen(settings_.address, settings_.albumPort)) {
        *error = QStringLiteral("album port %1: %2").arg(settings_.albumPort).arg(server_.errorString());
        return false;
    }
    return true;
}

quint16 AlbumServer::port() const
{
    return server_.serverPort();
}

void AlbumServer::accept()
{
    // Drains every pending connection for one newConnection signal.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        const QHostAddress address = socket->peerAddress();
        // A new address starts at zero; sessionEnded erases the entry when its count falls back to
        // zero.
        int& count = perAddress_[address];
        // With a limit of 3, the fourth connection from one address is aborted and never gets a
        // session.
        if (count >= settings_.maxConnectionsPerAddress) {
            qWarning(
                "albumd: %s has %d connections, one more refused", qPrintable(address.toString()), count);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++count;
        ++sessions_;
        auto* session = new AlbumSession(this, socket);
        connect(session, &QObject::destroyed, this, [this, address] { sessionEnded(address); });
    }
}

void AlbumServer::queueRegistration(
    const Store::Registration& registration, QObject* context, RegistrationDone done)
{
    // When a batch is being written, the entry waits for the next batch.
    pending_.append({registration, context, std::move(done)});
    writeRegistrations();
}

void AlbumServer::writeRegistrations()
{
    // One batch at a time: the ones that arrive while a batch is written
    // share the next commit, a few statements and one write to disk for
    // all of them. (Batches in parallel on PostgreSQL measured slower here,
    // not faster.)
    constexpr qsizetype kBatch = 256;
    if (writing_ || pending_.isEmpty())
        return;
    writing_ = true;
    // For 300 pending entries, 256 go now and the other 44 are taken after this batch finishes.
    const QList<Pending> work = pending_.mid(0, kBatch);
    pending_.remove(0, work.size());
    QList<Store::Registration> batch;
    batch.reserve(work.size());
    for (const Pending& p : work)
        batch.append(p.registration);
    stores_->run<QList<Store::Registration>>(
        this,
        [batch](Store& store) mutable {
            store.registerBatch(batch);
            return batch;
        },
        [this, work](const QList<Store::Registration>& written) {
            // Cleared before the callbacks and the next call, so writeRegistrations can start the
            // following batch.
            writing_ = false;
            for (qsizetype i = 0; i < work.size(); ++i) {
                // A booth that went away meanwhile gets no reply; its photos
                // are registered all the same.
                if (work[i].context)
                    work[i].done(written[i].result, written[i].token);
            }
            writeRegistrations();
        });
}

void AlbumServer::sessionEnded(const QHostAddress& address)
{
    --sessions_;
    auto it = perAddress_.find(address);
    // Erasing at zero keeps the map to addresses that still have open sessions.
    if (it != perAddress_.end() && --*it <= 0)
        perAddress_.erase(it);
}

} // namespace albumd
