#pragma once

// The service's database: accounts, albums, uploads and their photos, over
// Qt SQL. SQLite and PostgreSQL go through the same statements; the schema
// is created and brought up to date when the store opens. One Store is one
// database connection and is used on the thread that opened it.

#include "settings.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <optional>

namespace albumd {

class Store {
public:
    struct Account {
        qint64 id = 0;
        QString name;
        QByteArray passwordHash;
        qint64 defaultAlbum = 0;
    };
    struct Album {
        qint64 id = 0;
        qint64 accountId = 0;
        QString name;
        QByteArray passwordHash; // empty: not protected
        bool isDefault = false;
    };
    struct Photo {
        qint64 id = 0;
        QString full; // path below the storage folder
        QString small;
    };
    struct Upload {
        qint64 id = 0;
        qint64 accountId = 0;
        qint64 albumId = 0;
        QString checkCode;
        QString token;
        QDateTime created; // UTC
        QString accountName;
        QString albumName;
        int photoCount = 0;
    };
    enum class Result { Done, Exists, Refused, Failed };

    static constexpr int kSchemaVersion = 1;

    Store(const DatabaseSettings& settings, const QString& connectionName);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Connects and creates or migrates the schema.
    bool open(QString* error);
    bool isPostgres() const { return postgres_; }
    // A random key kept in the database, shared by every process that uses
    // it (signs the album-password cookies).
    QByteArray siteKey() const { return siteKey_; }

    // A new account with its default album "我的大头帖". Exists when the
    // name is taken (letter case ignored).
    Result createAccount(const QString& name, const QByteArray& passwordHash, qint64* id = nullptr);
    std::optional<Account> account(const QString& name);
    // Replaces an account's password hash, unless it changed meanwhile.
    bool replacePasswordHash(qint64 accountId, const QByteArray& oldHash, const QByteArray& newHash);
    std::optional<Account> accountById(qint64 id);
    int uploadCount(qint64 accountId);

    QList<Album> albums(qint64 accountId);
    std::optional<Album> album(qint64 id);
    // The new album's id, or 0 on failure.
    qint64 makeAlbum(qint64 accountId, const QString& name, const QByteArray& passwordHash);

    // Adds photos to the upload with this query code, creating it (with the
    // given token) when it does not exist. Refused when the code belongs to
    // another account or a file already belongs to another upload; a photo
    // already in this upload is not added twice. token gets the upload's
    // token.
    Result registerPhotos(qint64 accountId, qint64 albumId, const QString& checkCode, const QString& newToken,
        const QList<Photo>& photos, QString* token);

    // Several registrations in one transaction (one write to disk for all of
    // them); each succeeds or is undone on its own.
    struct Registration {
        qint64 accountId = 0;
        qint64 albumId = 0;
        QString checkCode;
        QString newToken;
        QList<Photo> photos;
        Result result = Result::Failed; // out
        QString token; // out
    };
    void registerBatch(QList<Registration>& batch);

    std::optional<Upload> uploadByCode(const QString& checkCode);
    std::optional<Upload> uploadByToken(const QString& token);
    QList<Photo> photos(qint64 uploadId);
    std::optional<Photo> photo(qint64 uploadId, qint64 photoId);
    // Uploads made at or after since (UTC), oldest first.
    QList<Upload> uploadsSince(const QDateTime& since);

private:
    bool migrate(QString* error);
    // The prepared statement of this text, prepared once per connection
    // (preparing costs round trips to a database server).
    QSqlQuery& prepared(const QString& sql);
    bool exec(QSqlQuery& q, const char* what);
    std::optional<Upload> uploadWhere(const QString& column, const QString& value);
    enum class Step { Done, Refused, Failed, Retry };
    Step registerOne(Registration& r);
    // The whole batch in a few statements: false (nothing written) when a
    // statement fails, for instance when another service registered one of
    // its files meanwhile.
    bool registerTogether(QList<Registration>& batch);
    // Each registration on its own, behind a savepoint.
    void registerEachAlone(QList<Registration>& batch);
    // The FROM clause that makes rows of a JSON array bound as one value.
    QString jsonRows() const;
    // A subquery of the strings of a JSON array bound as one value.
    QString jsonValues() const;

    DatabaseSettings settings_;
    QString connection_;
    bool postgres_ = false;
    QByteArray siteKey_;
    QHash<QString, QSqlQuery> statements_;
};

} // namespace albumd
