/*
 * Keeps the album service's accounts, albums, uploads and photos in SQLite or PostgreSQL through
 * one named Qt SQL connection. open adds and configures that connection, then migrate brings the
 * schema up to kSchemaVersion and loads or creates the site key, all in one transaction. Most
 * reads and writes reuse statements cached by prepared under their SQL text, and a Finished guard
 * ends each result set when the method returns. Photo registration runs in batches.
 * registerTogether tries the whole batch in one transaction with a few JSON-fed statements. If it
 * fails, registerEachAlone retries each registration in its own savepoint through registerOne.
 */
#include "store.h"

#include "names.h"
#include "secrets.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace albumd {

namespace {

// Name given to the default album that createAccount makes for every new account.
const QString kDefaultAlbumName = QStringLiteral("我的大头帖");

// The schema, step by step; step n brings the schema from version n - 1
// to n. "%ID%" is the key column, which the two databases spell
// differently.
const char* const kSchemaSteps[][6] = {
    {
        "CREATE TABLE accounts (id %ID%, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE,"
        " password_hash TEXT NOT NULL, created BIGINT NOT NULL)",
        "CREATE TABLE albums (id %ID%, account_id BIGINT NOT NULL REFERENCES accounts(id),"
        " name TEXT NOT NULL, password_hash TEXT NOT NULL DEFAULT '', is_default INTEGER NOT NULL DEFAULT 0,"
        " created BIGINT NOT NULL)",
        "CREATE TABLE uploads (id %ID%, account_id BIGINT NOT NULL REFERENCES accounts(id),"
        " album_id BIGINT NOT NULL REFERENCES albums(id), check_code TEXT NOT NULL UNIQUE,"
        " token TEXT NOT NULL UNIQUE, created BIGINT NOT NULL)",
        "CREATE TABLE photos (id %ID%, upload_id BIGINT NOT NULL REFERENCES uploads(id),"
        " position INTEGER NOT NULL, full_name TEXT NOT NULL UNIQUE, small_name TEXT NOT NULL)",
        "CREATE INDEX albums_account ON albums(account_id)",
        "CREATE INDEX uploads_account ON uploads(account_id); CREATE INDEX photos_upload ON "
        "photos(upload_id);"
        " CREATE INDEX uploads_created ON uploads(created)",
    },
};

// Password hashes are stored in text columns and handled as Latin-1 bytes in memory; this turns a
// column value back into those bytes. A NULL value gives empty bytes.
QByteArray hashOf(const QVariant& v)
{
    return v.toString().toLatin1();
}

} // namespace

// Only records the settings; no database work happens until open. Any driver name other than
// postgresql selects SQLite.
Store::Store(const DatabaseSettings& settings, const QString& connectionName)
    : settings_(settings)
    , connection_(connectionName)
    , postgres_(settings.driver == QLatin1String("postgresql"))
{
}

Store::~Store()
{
    // The cached statements still refer to the connection, so they are dropped before
    // removeDatabase. Qt warns when a connection is removed while queries still use it.
    statements_.clear();
    if (QSqlDatabase::contains(connection_)) {
        // Passing false fetches the existing handle without trying to open it again.
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
}

namespace {
// Ends a reused statement's result set when the caller is done with it.
struct Finished {
    // Refers to a statement owned by statements_, so the guard must not outlive the Store.
    QSqlQuery& q;
    // Cached statements stay prepared across calls, so finish, not destruction, ends the active
    // result set. Without it, a SELECT would stay active until its next exec.
    ~Finished() { q.finish(); }
};
} // namespace

// Caches one QSqlQuery per distinct SQL text for the life of the Store. A failed prepare is only
// logged, and the query is returned anyway, so the later exec reports the error. Callers that
// build SQL from a varying count, such as registerOne's IN lists, add one cache entry per distinct
// count.
QSqlQuery& Store::prepared(const QString& sql)
{
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        QSqlQuery q(QSqlDatabase::database(connection_));
        // Every caller reads rows with next only, so forward-only mode lets the driver avoid
        // keeping earlier rows.
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            qWarning(
                "albumd: database: cannot prepare %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        it = statements_.insert(sql, q);
    }
    return *it;
}

// Logs the failure with the caller's short label and the driver's error text. Callers turn false
// into their own failure value.
bool Store::exec(QSqlQuery& q, const char* what)
{
    if (q.exec())
        return true;
    qWarning("albumd: database: %s failed: %s", what, qPrintable(q.lastError().text()));
    return false;
}

// Must succeed before any other method uses the connection. On failure, error holds a readable
// message and the connection stays registered, so the destructor removes it.
bool Store::open(QString* error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(
        postgres_ ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), connection_);
    if (!db.isValid()) {
        *error = QStringLiteral("the Qt SQL driver for %1 is not installed").arg(settings_.driver);
        return false;
    }
    if (postgres_) {
        db.setHostName(settings_.host);
        db.setPort(settings_.port);
        db.setDatabaseName(settings_.name);
        db.setUserName(settings_.user);
        db.setPassword(settings_.password);
        // connect_timeout is a libpq option in seconds; it bounds how long open waits for an
        // unreachable server.
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    } else {
        // SQLite creates the database file but not its folder, so the folder is made first. mkpath
        // also succeeds when the folder already exists.
        if (!QDir().mkpath(QFileInfo(settings_.file).absolutePath())) {
            *error = QStringLiteral("cannot create the folder of %1").arg(settings_.file);
            return false;
        }
        db.setDatabaseName(settings_.file);
        // SQLite waits up to 10000 ms for a lock held by another connection before a statement
        // fails as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }
    if (!db.open()) {
        *error = QStringLiteral("cannot open the database: %1").arg(db.lastError().text());
        return false;
    }
    if (!postgres_) {
        QSqlQuery q(db);
        // WAL lets readers work alongside a writer, and synchronous=FULL syncs at each commit.
        // foreign_keys turns on the REFERENCES checks, which SQLite ignores unless they are
        // enabled on each connection.
        for (const char* pragma :
            {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
            if (!q.exec(QString::fromLatin1(pragma))) {
                *error = QStringLiteral("cannot set up the database: %1").arg(q.lastError().text());
                return false;
            }
        }
    }
    // Schema and site key come last, so a successful open leaves both ready.
    return migrate(error);
}

// Runs in one transaction, so either all missing steps, the version row and the site key are
// written, or none of them. A stored version n means steps 1 to n have been applied, and steps n+1
// to kSchemaVersion run in order. On a new database the version is 0, so every step runs.
bool Store::migrate(QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(connection_);
    QSqlQuery q(db);
    // Reads q's last error, so it only fits failures of q. It rolls the transaction back before
    // returning false.
    auto fail = [&](const QString& what) {
        *error = QStringLiteral("database schema: %1: %2").arg(what, q.lastError().text());
        db.rollback();
        return false;
    };
    // Several services may start at once against one PostgreSQL: the first
    // creates the schema, the others wait for it.
    if (!db.transaction())
        return fail(QStringLiteral("begin"));
    // The advisory transaction lock is held until this transaction ends. A second service
    // therefore blocks here until the first commits, and then it sees the finished schema.
    if (postgres_ && !q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7402151)")))
        return fail(QStringLiteral("lock"));
    if (!postgres_ && !q.exec(QStringLiteral("SELECT 1")))
        return fail(QStringLiteral("begin"));
    if (!q.exec(
            QStringLiteral("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)")))
        return fail(QStringLiteral("meta table"));
    int version = 0;
    if (!q.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'schema'")))
        return fail(QStringLiteral("version"));
    if (q.next())
        version = q.value(0).toInt();
    // A newer schema is left untouched rather than being partly understood.
    if (version > kSchemaVersion) {
        db.rollback();
        *error = QStringLiteral("the database was made by a newer albumd (schema %1)").arg(version);
        return false;
    }
    const QString id
        = postgres_ ? QStringLiteral("BIGSERIAL PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY");
    for (int step = version; step < kSchemaVersion; ++step) {
        // An entry may hold several statements separated by ';'. They are split so that each exec
        // gets a single statement, and the empty piece after a trailing ';' is skipped.
        for (const char* statement : kSchemaSteps[step]) {
            for (const QString& part :
                QString::fromLatin1(statement).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                if (!q.exec(QString(part).replace(QLatin1String("%ID%"), id)))
                    return fail(QStringLiteral("step %1").arg(step + 1));
            }
        }
    }
    if (version != kSchemaVersion) {
        // Version 0 means no schema row exists yet, so one is inserted; otherwise the existing row
        // is updated.
        q.prepare(version == 0 ? QStringLiteral("INSERT INTO meta (key, value) VALUES ('schema', ?)")
                               : QStringLiteral("UPDATE meta SET value = ? WHERE key = 'schema'"));
        q.addBindValue(QString::number(kSchemaVersion));
        if (!q.exec())
            return fail(QStringLiteral("version"));
    }
    // The site key is created once per database and then read by every service that uses that
    // database. An existing key is never replaced.
    if (!q.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'sitekey'")))
        return fail(QStringLiteral("site key"));
    if (q.next()) {
        siteKey_ = q.value(0).toString().toLatin1();
    } else {
        siteKey_ = newSecret();
        q.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES ('sitekey', ?)"));
        q.addBindValue(QString::fromLatin1(siteKey_));
        if (!q.exec())
            return fail(QStringLiteral("site key"));
    }
    if (!db.commit())
        return fail(QStringLiteral("commit"));
    return true;
}

// Refused when isAccountName rejects the name or the hash is empty; Exists when an account with
// the same name key is found. The account and its default album are written in one transaction,
// because account and accountById join on the default album and would not find an account without
// one.
Store::Result Store::createAccount(const QString& name, const QByteArray& passwordHash, qint64* id)
{
    if (!isAccountName(name) || passwordHash.isEmpty())
        return Result::Refused;
    QSqlDatabase db = QSqlDatabase::database(connection_);
    // Checked before the transaction to answer early. The UNIQUE name_key column still decides
    // when two requests race.
    if (account(name))
        return Result::Exists;
    if (!db.transaction())
        return Result::Failed;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO accounts (name, name_key, password_hash, created) VALUES (?, ?, ?, ?) RETURNING id"));
    q.addBindValue(name);
    q.addBindValue(nameKey(name));
    q.addBindValue(QString::fromLatin1(passwordHash));
    q.addBindValue(now);
    // After a failed insert the name is looked up again. This tells a lost race on name_key
    // (Exists) apart from any other failure.
    if (!q.exec() || !q.next()) {
        const bool exists = account(name).has_value();
        db.rollback();
        return exists ? Result::Exists : Result::Failed;
    }
    const qint64 accountId = q.value(0).toLongLong();
    q.prepare(
        QStringLiteral("INSERT INTO albums (account_id, name, is_default, created) VALUES (?, ?, 1, ?)"));
    q.addBindValue(accountId);
    q.addBindValue(kDefaultAlbumName);
    q.addBindValue(now);
    if (!exec(q, "default album") || !db.commit()) {
        db.rollback();
        return Result::Failed;
    }
    // id is optional; passing null skips the output.
    if (id)
        *id = accountId;
    return Result::Done;
}

// Works as a compare-and-set: the update matches only while the stored hash still equals oldHash.
// A concurrent change, a wrong old hash or an unknown account therefore all give false, and
// nothing is overwritten.
bool Store::replacePasswordHash(qint64 accountId, const QByteArray& oldHash, const QByteArray& newHash)
{
    QSqlQuery& q = prepared(
        QStringLiteral("UPDATE accounts SET password_hash = ? WHERE id = ? AND password_hash = ?"));
    const Finished done {q};
    q.addBindValue(QString::fromLatin1(newHash));
    q.addBindValue(accountId);
    q.addBindValue(QString::fromLatin1(oldHash));
    return exec(q, "new password hash") && q.numRowsAffected() == 1;
}

// Looks the account up by name key, so any spelling that nameKey maps to the same key finds it.
// Returns nullopt for a database error as well as for no match.
std::optional<Store::Account> Store::account(const QString& name)
{
    QSqlQuery& q = prepared(
        QStringLiteral("SELECT a.id, a.name, a.password_hash, b.id FROM accounts a"
                       " JOIN albums b ON b.account_id = a.id AND b.is_default = 1 WHERE a.name_key = ?"));
    const Finished done {q};
    q.addBindValue(nameKey(name));
    if (!exec(q, "account") || !q.next())
        return std::nullopt;
    return Account {
        q.value(0).toLongLong(), q.value(1).toString(), hashOf(q.value(2)), q.value(3).toLongLong()};
}

std::optional<Store::Account> Store::accountById(qint64 id)
{
    QSqlQuery& q = prepared(
        QStringLiteral("SELECT a.id, a.name, a.password_hash, b.id FROM accounts a"
                       " JOIN albums b ON b.account_id = a.id AND b.is_default = 1 WHERE a.id = ?"));
    const Finished done {q};
    q.addBindValue(id);
    if (!exec(q, "account") || !q.next())
        return std::nullopt;
    return Account {
        q.value(0).toLongLong(), q.value(1).toString(), hashOf(q.value(2)), q.value(3).toLongLong()};
}

// Also returns 0 on a database error, so callers cannot tell an error apart from no uploads.
int Store::uploadCount(qint64 accountId)
{
    QSqlQuery& q = prepared(QStringLiteral("SELECT COUNT(*) FROM uploads WHERE account_id = ?"));
    const Finished done {q};
    q.addBindValue(accountId);
    if (!exec(q, "upload count") || !q.next())
        return 0;
    return q.value(0).toInt();
}

// The default album comes first, then the others by ascending id. A database error gives an empty
// list.
QList<Store::Album> Store::albums(qint64 accountId)
{
    QList<Album> list;
    QSqlQuery& q
        = prepared(QStringLiteral("SELECT id, account_id, name, password_hash, is_default FROM albums"
                                  " WHERE account_id = ? ORDER BY is_default DESC, id"));
    const Finished done {q};
    q.addBindValue(accountId);
    if (!exec(q, "albums"))
        return list;
    while (q.next())
        list.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(),
            hashOf(q.value(3)), q.value(4).toInt() != 0});
    return list;
}

std::optional<Store::Album> Store::album(qint64 id)
{
    QSqlQuery& q = prepared(
        QStringLiteral("SELECT id, account_id, name, password_hash, is_default FROM albums WHERE id = ?"));
    const Finished done {q};
    q.addBindValue(id);
    if (!exec(q, "album") || !q.next())
        return std::nullopt;
    return Album {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(), hashOf(q.value(3)),
        q.value(4).toInt() != 0};
}

// Returns the new album's id, or 0 when isAlbumName rejects the name or the insert fails. Uses a
// one-off statement, not the cache.
qint64 Store::makeAlbum(qint64 accountId, const QString& name, const QByteArray& passwordHash)
{
    if (!isAlbumName(name))
        return 0;
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(QStringLiteral("INSERT INTO albums (account_id, name, password_hash, is_default, created) "
                             "VALUES (?, ?, ?, 0, ?) RETURNING id"));
    q.addBindValue(accountId);
    q.addBindValue(name);
    // Not NULL: an empty hash means "no album password".
    q.addBindValue(passwordHash.isEmpty() ? QStringLiteral("") : QString::fromLatin1(passwordHash));
    q.addBindValue(QDateTime::currentSecsSinceEpoch());
    if (!exec(q, "new album") || !q.next())
        return 0;
    return q.value(0).toLongLong();
}

// Wraps one registration as a batch of one, so a single upload takes the same paths as a batch.
// token receives the upload's token, which is the existing one when the check code is already
// known.
Store::Result Store::registerPhotos(qint64 accountId, qint64 albumId, const QString& checkCode,
    const QString& newToken, const QList<Photo>& photos, QString* token)
{
    QList<Registration> batch {{accountId, albumId, checkCode, newToken, photos}};
    registerBatch(batch);
    *token = batch[0].token;
    return batch[0].result;
}

void Store::registerBatch(QList<Registration>& batch)
{
    // Each path sets every registration's result.
    if (batch.isEmpty() || registerTogether(batch))
        return;
    // registerTogether returns false after marking every registration Failed. This slower path
    // then tries each registration again, so one bad registration does not fail the others.
    registerEachAlone(batch);
}

// The insert statements in registerTogether then read each row's fields as e.value->>0,
// e.value->>1 and so on.
QString Store::jsonRows() const
{
    // A JSON array of arrays, one row each: the same statements then serve
    // any number of rows (each prepared once), in one round trip.
    return postgres_ ? QStringLiteral("json_array_elements(CAST(? AS json)) AS e(value)")
                     : QStringLiteral("json_each(?) AS e");
}

QString Store::jsonValues() const
{
    // The same for a JSON array of strings, as a subquery.
    return postgres_ ? QStringLiteral("SELECT json_array_elements_text(CAST(? AS json))")
                     : QStringLiteral("SELECT value FROM json_each(?)");
}

namespace {
// The array is bound as a single text parameter; compact form keeps it small.
QString jsonText(const QJsonArray& rows)
{
    return QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
}
} // namespace

// Registers the whole batch in one transaction with at most four statements: the known uploads,
// the current owners of all named files, the new uploads and the new photos. The checks run in
// memory on the two lookups, in batch order, so later registrations see what earlier ones added.
// Returns false when any statement or the commit fails, with every registration marked Failed and
// its token cleared.
bool Store::registerTogether(QList<Registration>& batch)
{
    QSqlDatabase db = QSqlDatabase::database(connection_);
    if (!db.transaction())
        return false;
    auto undo = [&] {
        db.rollback();
        for (Registration& r : batch) {
            r.result = Result::Failed;
            r.token.clear();
        }
        return false;
    };
    // The uploads the batch names that exist already, with their photo counts.
    struct Known {
        qint64 id = 0;
        qint64 accountId = 0;
        QString token;
        int photos = 0;
    };
    // Keyed by check code. photos is the next free position in that upload.
    QHash<QString, Known> uploads;
    QJsonArray codes, names;
    for (const Registration& r : batch) {
        codes.append(r.checkCode);
        for (const Photo& p : r.photos)
            names.append(p.full);
    }
    {
        QSqlQuery& q = prepared(QStringLiteral("SELECT u.check_code, u.id, u.account_id, u.token,"
                                               " (SELECT COUNT(*) FROM photos p WHERE p.upload_id = u.id)"
                                               " FROM uploads u WHERE u.check_code IN (%1)")
                                    .arg(jsonValues()));
        const Finished done {q};
        q.addBindValue(jsonText(codes));
        if (!exec(q, "uploads of a batch"))
            return undo();
        while (q.next())
            uploads.insert(q.value(0).toString(),
                {q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toString(),
                    q.value(4).toInt()});
    }
    // Which upload each named file belongs to already.
    QHash<QString, qint64> owners;
    if (!names.isEmpty()) {
        QSqlQuery& q = prepared(QStringLiteral("SELECT full_name, upload_id FROM photos"
                                               " WHERE full_name IN (%1)")
                                    .arg(jsonValues()));
        const Finished done {q};
        q.addBindValue(jsonText(names));
        if (!exec(q, "photo owners of a batch"))
            return undo();
        while (q.next())
            owners.insert(q.value(0).toString(), q.value(1).toLongLong());
    }
    // Each registration in turn, as if alone: a new upload gets a stand-in
    // id (negative) until it is written; files it adds count as owned by it
    // for the ones after it.
    struct NewPhoto {
        QString code;
        int position;
        const Photo* photo;
    };
    QList<NewPhoto> newPhotos;
    QJsonArray newUploads;
    qint64 nextStandIn = -1;
    for (Registration& r : batch) {
        auto it = uploads.find(r.checkCode);
        // A check code already used by another account refuses only this registration; the rest go
        // on.
        if (it != uploads.end() && it->accountId != r.accountId) {
            r.result = Result::Refused;
            continue;
        }
        const qint64 uploadId = it != uploads.end() ? it->id : nextStandIn;
        bool refused = false;
        for (const Photo& p : r.photos) {
            const auto owner = owners.constFind(p.full);
            if (owner != owners.cend() && *owner != uploadId) {
                refused = true;
                break;
            }
        }
        if (refused) {
            r.result = Result::Refused;
            continue;
        }
        if (it == uploads.end()) {
            it = uploads.insert(r.checkCode, {nextStandIn--, r.accountId, r.newToken, 0});
            // All values are sent as JSON strings and cast back in SQL, since ->> yields text in
            // both databases.
            newUploads.append(QJsonArray {QString::number(r.accountId), QString::number(r.albumId),
                r.checkCode, r.newToken, QString::number(QDateTime::currentSecsSinceEpoch())});
        }
        for (const Photo& p : r.photos) {
            if (owners.contains(p.full))
                continue; // already in this upload: not added twice
            owners.insert(p.full, it->id);
            // Positions continue after the upload's stored photos: with 3 already stored, the new
            // ones get 3, 4 and so on.
            newPhotos.append({r.checkCode, it->photos++, &p});
        }
        r.token = it->token;
        r.result = Result::Done;
    }
    if (!newUploads.isEmpty()) {
        QSqlQuery& q
            = prepared(QStringLiteral("INSERT INTO uploads (account_id, album_id, check_code, token, created)"
                                      " SELECT CAST(e.value->>0 AS BIGINT), CAST(e.value->>1 AS BIGINT),"
                                      " e.value->>2, e.value->>3, CAST(e.value->>4 AS BIGINT) FROM %1"
                                      " RETURNING id, check_code")
                           .arg(jsonRows()));
        const Finished done {q};
        q.addBindValue(jsonText(newUploads));
        if (!exec(q, "uploads"))
            return undo();
        int written = 0;
        while (q.next()) {
            uploads[q.value(1).toString()].id = q.value(0).toLongLong();
            ++written;
        }
        if (written != newUploads.size())
            return undo();
    }
    if (!newPhotos.isEmpty()) {
        QJsonArray rows;
        for (const NewPhoto& n : newPhotos)
            rows.append(QJsonArray {QString::number(uploads.value(n.code).id), QString::number(n.position),
                n.photo->full, n.photo->small});
        QSqlQuery& q
            = prepared(QStringLiteral("INSERT INTO photos (upload_id, position, full_name, small_name)"
                                      " SELECT CAST(e.value->>0 AS BIGINT), CAST(e.value->>1 AS INTEGER),"
                                      " e.value->>2, e.value->>3 FROM %1")
                           .arg(jsonRows()));
        const Finished done {q};
        q.addBindValue(jsonText(rows));
        if (!exec(q, "photos"))
            return undo();
    }
    if (!db.commit()) {
        qWarning("albumd: database: commit of %lld registrations failed: %s", qlonglong(batch.size()),
            qPrintable(db.lastError().text()));
        return undo();
    }
    return true;
}

// The fallback path. Every registration starts as Failed and gets its own savepoint inside one
// transaction, so a failing registration is rolled back alone while the others keep their rows. If
// the final commit fails, results that were Done become Failed, since nothing was written.
void Store::registerEachAlone(QList<Registration>& batch)
{
    QSqlDatabase db = QSqlDatabase::database(connection_);
    for (Registration& r : batch)
        r.result = Result::Failed;
    if (!db.transaction())
        return;
    QSqlQuery q(db);
    for (Registration& r : batch) {
        // A second service racing for the same query code loses the insert
        // of the upload and finds the winner's row on the second round.
        for (int round = 0; round < 2; ++round) {
            // Without a savepoint the registration is not tried and stays Failed.
            if (!q.exec(QStringLiteral("SAVEPOINT registration")))
                break;
            const Step step = registerOne(r);
            if (step == Step::Done) {
                q.exec(QStringLiteral("RELEASE SAVEPOINT registration"));
                r.result = Result::Done;
                break;
            }
            // Rolling back to the savepoint undoes this round's partial rows. Releasing it
            // afterwards lets the next round or registration set a fresh savepoint with the same
            // name.
            q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT registration"));
            q.exec(QStringLiteral("RELEASE SAVEPOINT registration"));
            r.token.clear();
            r.result = step == Step::Refused ? Result::Refused : Result::Failed;
            // Only Retry, from a failed upload insert, gets a second round. If the second round
            // fails too, the result stays Failed.
            if (step != Step::Retry)
                break;
        }
    }
    if (!db.commit()) {
        qWarning("albumd: database: commit of %lld registrations failed: %s", qlonglong(batch.size()),
            qPrintable(db.lastError().text()));
        db.rollback();
        for (Registration& r : batch) {
            if (r.result == Result::Done)
                r.result = Result::Failed;
        }
    }
}

// Returns Done; Refused when the check code belongs to another account or a file belongs to
// another upload; Retry when the upload insert failed, as in a race on the unique check_code; or
// Failed. It runs inside the caller's savepoint, which undoes its partial writes on any result but
// Done.
Store::Step Store::registerOne(Registration& r)
{
    // The upload with its number of photos in one round trip.
    QSqlQuery* q = &prepared(QStringLiteral("SELECT id, account_id, token,"
                                            " (SELECT COUNT(*) FROM photos p WHERE p.upload_id = u.id)"
                                            " FROM uploads u WHERE check_code = ?"));
    const Finished done1 {*q};
    q->addBindValue(r.checkCode);
    if (!exec(*q, "upload"))
        return Step::Failed;
    qint64 uploadId = 0;
    int position = 0;
    // An existing upload keeps its token, and new photos continue after its stored positions.
    if (q->next()) {
        if (q->value(1).toLongLong() != r.accountId)
            return Step::Refused;
        uploadId = q->value(0).toLongLong();
        r.token = q->value(2).toString();
        position = q->value(3).toInt();
    } else {
        q = &prepared(QStringLiteral("INSERT INTO uploads (account_id, album_id, check_code, token, created)"
                                     " VALUES (?, ?, ?, ?, ?) RETURNING id"));
        const Finished done2 {*q};
        q->addBindValue(r.accountId);
        q->addBindValue(r.albumId);
        q->addBindValue(r.checkCode);
        q->addBindValue(r.newToken);
        q->addBindValue(QDateTime::currentSecsSinceEpoch());
        if (!q->exec() || !q->next())
            return Step::Retry;
        uploadId = q->value(0).toLongLong();
        r.token = r.newToken;
    }
    if (r.photos.isEmpty())
        return Step::Done;
    // One query for the owners of all files and one insert for the new ones
    // (a round trip each, which counts with a database server).
    QString marks = QStringLiteral("?");
    // One placeholder per photo; three photos give "?, ?, ?".
    for (qsizetype i = 1; i < r.photos.size(); ++i)
        marks += QStringLiteral(", ?");
    QSqlQuery& owners = prepared(
        QStringLiteral("SELECT full_name, upload_id FROM photos WHERE full_name IN (%1)").arg(marks));
    const Finished done4 {owners};
    for (const Photo& p : r.photos)
        owners.addBindValue(p.full);
    if (!exec(owners, "photo owners"))
        return Step::Failed;
    QSet<QString> known;
    while (owners.next()) {
        // A file owned by another upload refuses the registration. Files already in this upload
        // are skipped rather than added twice.
        if (owners.value(1).toLongLong() != uploadId)
            return Step::Refused;
        known.insert(owners.value(0).toString());
    }
    QList<const Photo*> fresh;
    for (const Photo& p : r.photos) {
        if (!known.contains(p.full)) {
            // Adding the file to known as well drops a file named twice within the same
            // registration.
            known.insert(p.full);
            fresh.append(&p);
        }
    }
    if (fresh.isEmpty())
        return Step::Done;
    QString rows = QStringLiteral("(?, ?, ?, ?)");
    // Four placeholders per new photo, in the order the bind loop below supplies them.
    for (qsizetype i = 1; i < fresh.size(); ++i)
        rows += QStringLiteral(", (?, ?, ?, ?)");
    QSqlQuery& insert
        = prepared(QStringLiteral("INSERT INTO photos (upload_id, position, full_name, small_name) VALUES %1")
                       .arg(rows));
    const Finished done5 {insert};
    for (const Photo* p : fresh) {
        insert.addBindValue(uploadId);
        insert.addBindValue(position++);
        insert.addBindValue(p->full);
        insert.addBindValue(p->small);
    }
    if (!exec(insert, "photos"))
        return Step::Refused;
    return Step::Done;
}

// column is pasted into the SQL text, and each column gets its own cached statement. created is
// stored as seconds since the epoch and returned as a UTC QDateTime.
std::optional<Store::Upload> Store::uploadWhere(const QString& column, const QString& value)
{
    QSqlQuery& q = prepared(QStringLiteral(
        "SELECT u.id, u.account_id, u.album_id, u.check_code, u.token, u.created, a.name, b.name,"
        " (SELECT COUNT(*) FROM photos p WHERE p.upload_id = u.id)"
        " FROM uploads u JOIN accounts a ON a.id = u.account_id"
        " JOIN albums b ON b.id = u.album_id WHERE u.%1 = ?")
                                .arg(column));
    const Finished done {q};
    q.addBindValue(value);
    if (!exec(q, "upload") || !q.next())
        return std::nullopt;
    return Upload {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(),
        q.value(3).toString(), q.value(4).toString(),
        QDateTime::fromSecsSinceEpoch(q.value(5).toLongLong(), Qt::UTC), q.value(6).toString(),
        q.value(7).toString(), q.value(8).toInt()};
}

std::optional<Store::Upload> Store::uploadByCode(const QString& checkCode)
{
    return uploadWhere(QStringLiteral("check_code"), checkCode);
}

std::optional<Store::Upload> Store::uploadByToken(const QString& token)
{
    return uploadWhere(QStringLiteral("token"), token);
}

// Photos come in position order, which is the order they were registered. A database error gives
// an empty list.
QList<Store::Photo> Store::photos(qint64 uploadId)
{
    QList<Photo> list;
    QSqlQuery& q = prepared(
        QStringLiteral("SELECT id, full_name, small_name FROM photos WHERE upload_id = ? ORDER BY position"));
    const Finished done {q};
    q.addBindValue(uploadId);
    if (!exec(q, "photos"))
        return list;
    while (q.next())
        list.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
    return list;
}

// Both ids must match, so a photo id that belongs to another upload gives nullopt.
std::optional<Store::Photo> Store::photo(qint64 uploadId, qint64 photoId)
{
    QSqlQuery& q = prepared(
        QStringLiteral("SELECT id, full_name, small_name FROM photos WHERE upload_id = ? AND id = ?"));
    const Finished done {q};
    q.addBindValue(uploadId);
    q.addBindValue(photoId);
    if (!exec(q, "photo") || !q.next())
        return std::nullopt;
    return Photo {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()};
}

// Uses a one-off statement rather than the cache. Uploads created exactly at since are included
// (>=). Rows are ordered by creation second, then by id for ties within the same second.
QList<Store::Upload> Store::uploadsSince(const QDateTime& since)
{
    QList<Upload> list;
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT u.id, u.account_id, u.album_id, u.check_code, u.token, u.created, a.name, b.name,"
        " (SELECT COUNT(*) FROM photos p WHERE p.upload_id = u.id)"
        " FROM uploads u JOIN accounts a ON a.id = u.account_id"
        " JOIN albums b ON b.id = u.album_id WHERE u.created >= ? ORDER BY u.created, u.id"));
    q.addBindValue(since.toSecsSinceEpoch());
    if (!exec(q, "uploads"))
        return list;
    while (q.next())
        list.append(
            {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toString(),
                q.value(4).toString(), QDateTime::fromSecsSinceEpoch(q.value(5).toLongLong(), Qt::UTC),
                q.value(6).toString(), q.value(7).toString(), q.value(8).toInt()});
    return list;
}

} // namespace albumd
