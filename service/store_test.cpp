// The store against the database named by ALBUMD_TEST_DATABASE (SQLite by
// default, PostgreSQL in its own test run).
#include "secrets.h"
#include "store.h"
#include "testsupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace albumd;

namespace {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(initSecrets());
        settings_ = test::freshDatabase(dir_.path());
        store_ = std::make_unique<Store>(settings_, QStringLiteral("store-test"));
        QString error;
        ASSERT_TRUE(store_->open(&error)) << error.toStdString();
        ASSERT_EQ(store_->isPostgres(), test::usePostgres());
    }

    qint64 newAccount(const QString& name)
    {
        qint64 id = 0;
        EXPECT_EQ(store_->createAccount(name, "$argon2id$stand-in", &id), Store::Result::Done);
        return id;
    }

    QTemporaryDir dir_;
    DatabaseSettings settings_;
    std::unique_ptr<Store> store_;
};

TEST_F(StoreTest, AccountsAreUniqueIgnoringCaseAndGetTheirDefaultAlbum)
{
    const qint64 id = newAccount(QStringLiteral("Alice"));
    EXPECT_EQ(store_->createAccount(QStringLiteral("aLICE"), "x"), Store::Result::Exists);
    EXPECT_EQ(store_->createAccount(QStringLiteral("../etc"), "x"), Store::Result::Refused);
    EXPECT_EQ(store_->createAccount(QStringLiteral("bob"), QByteArray()), Store::Result::Refused);

    const auto account = store_->account(QStringLiteral("alice"));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->id, id);
    EXPECT_EQ(account->name, QStringLiteral("Alice"));
    EXPECT_EQ(account->passwordHash, QByteArray("$argon2id$stand-in"));
    const QList<Store::Album> albums = store_->albums(id);
    ASSERT_EQ(albums.size(), 1);
    EXPECT_EQ(albums[0].id, account->defaultAlbum);
    EXPECT_EQ(albums[0].name, QStringLiteral("我的大头帖"));
    EXPECT_TRUE(albums[0].isDefault);
    EXPECT_FALSE(store_->account(QStringLiteral("nobody")));
}

TEST_F(StoreTest, SqlMetacharactersAreStoredAsText)
{
    const QString name = QStringLiteral("o'b;--x%_");
    const qint64 id = newAccount(name);
    ASSERT_TRUE(store_->account(name));
    EXPECT_FALSE(store_->account(QStringLiteral("o'b;--y%_")));
    const QString caption = QStringLiteral("x'); DROP TABLE albums;-- <b>相册</b>");
    const qint64 album = store_->makeAlbum(id, caption, {});
    ASSERT_GT(album, 0);
    EXPECT_EQ(store_->album(album)->name, caption);
    EXPECT_EQ(store_->albums(id).size(), 2);
    EXPECT_EQ(store_->makeAlbum(id, QStringLiteral("a:b"), {}), 0);
}

TEST_F(StoreTest, RegistrationGrowsOneUploadPerQueryCode)
{
    const qint64 alice = newAccount(QStringLiteral("alice"));
    const qint64 bob = newAccount(QStringLiteral("bob"));
    const qint64 album = store_->account(QStringLiteral("alice"))->defaultAlbum;
    const QString code = QStringLiteral("2612130134291") + QString::number(alice);
    QString token;
    ASSERT_EQ(store_->registerPhotos(alice, album, code, QStringLiteral("tok-one"),
                  {{0, QStringLiteral("alice/a1.jpg"), QStringLiteral("alice/a10.jpg")}}, &token),
        Store::Result::Done);
    EXPECT_EQ(token, QStringLiteral("tok-one"));
    // The next request of the same transfer: same upload, same token; a
    // photo sent again is not doubled.
    ASSERT_EQ(store_->registerPhotos(alice, album, code, QStringLiteral("tok-two"),
                  {{0, QStringLiteral("alice/a1.jpg"), QStringLiteral("alice/a10.jpg")},
                      {0, QStringLiteral("alice/b1.jpg"), QStringLiteral("alice/b11.jpg")}},
                  &token),
        Store::Result::Done);
    EXPECT_EQ(token, QStringLiteral("tok-one"));

    const auto upload = store_->uploadByCode(code);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->token, QStringLiteral("tok-one"));
    EXPECT_EQ(upload->accountName, QStringLiteral("alice"));
    EXPECT_EQ(upload->albumName, QStringLiteral("我的大头帖"));
    EXPECT_EQ(upload->photoCount, 2);
    const QList<Store::Photo> photos = store_->photos(upload->id);
    ASSERT_EQ(photos.size(), 2);
    EXPECT_EQ(photos[0].full, QStringLiteral("alice/a1.jpg"));
    EXPECT_EQ(photos[1].small, QStringLiteral("alice/b11.jpg"));
    EXPECT_EQ(store_->uploadByToken(QStringLiteral("tok-one"))->id, upload->id);
    EXPECT_EQ(store_->uploadCount(alice), 1);

    // Another account cannot add to this code, nor claim a file of it; a
    // refusal leaves nothing behind.
    const qint64 bobAlbum = store_->account(QStringLiteral("bob"))->defaultAlbum;
    EXPECT_EQ(store_->registerPhotos(bob, bobAlbum, code, QStringLiteral("t3"),
                  {{0, QStringLiteral("bob/c.jpg"), QStringLiteral("bob/c0.jpg")}}, &token),
        Store::Result::Refused);
    EXPECT_EQ(store_->registerPhotos(bob, bobAlbum, QStringLiteral("26121301342999"), QStringLiteral("t4"),
                  {{0, QStringLiteral("bob/d.jpg"), QStringLiteral("bob/d0.jpg")},
                      {0, QStringLiteral("alice/a1.jpg"), QStringLiteral("x.jpg")}},
                  &token),
        Store::Result::Refused);
    EXPECT_FALSE(store_->uploadByCode(QStringLiteral("26121301342999")));
    EXPECT_EQ(store_->uploadCount(bob), 0);
    EXPECT_EQ(store_->photos(upload->id).size(), 2);
}

TEST_F(StoreTest, ListsUploadsSinceATime)
{
    const qint64 alice = newAccount(QStringLiteral("alice"));
    const qint64 album = store_->account(QStringLiteral("alice"))->defaultAlbum;
    QString token;
    ASSERT_EQ(store_->registerPhotos(alice, album, QStringLiteral("261213013429") + QString::number(alice),
                  QStringLiteral("tk"), {{0, QStringLiteral("p.jpg"), QStringLiteral("p0.jpg")}}, &token),
        Store::Result::Done);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ASSERT_EQ(store_->uploadsSince(now.addSecs(-60)).size(), 1);
    EXPECT_EQ(store_->uploadsSince(now.addSecs(-60))[0].photoCount, 1);
    EXPECT_TRUE(store_->uploadsSince(now.addSecs(60)).isEmpty());
}

TEST_F(StoreTest, ReopeningKeepsDataAndSiteKey)
{
    newAccount(QStringLiteral("alice"));
    const QByteArray key = store_->siteKey();
    EXPECT_EQ(key.size(), 64);
    store_.reset();
    Store again(settings_, QStringLiteral("store-test-2"));
    QString error;
    ASSERT_TRUE(again.open(&error)) << error.toStdString();
    EXPECT_TRUE(again.account(QStringLiteral("alice")));
    EXPECT_EQ(again.siteKey(), key);
}

TEST(StoreOpen, ADatabaseOfANewerServiceIsNotTouched)
{
    if (test::usePostgres())
        GTEST_SKIP() << "covered by the SQLite run";
    QTemporaryDir dir;
    const DatabaseSettings settings = test::freshDatabase(dir.path());
    {
        Store store(settings, QStringLiteral("newer"));
        QString error;
        ASSERT_TRUE(store.open(&error));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("poke"));
        db.setDatabaseName(settings.file);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("UPDATE meta SET value = '99' WHERE key = 'schema'"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("poke"));
    Store store(settings, QStringLiteral("newer-2"));
    QString error;
    EXPECT_FALSE(store.open(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("newer"))) << error.toStdString();
}

} // namespace
