// The store against the database named by ALBUMD_TEST_DATABASE (SQLite by
// default, PostgreSQL in its own test run).
#include "secrets.h"
#include "store.h"
#include "testsupport.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace albumd;

namespace {

// Each test gets a fresh database and a Store opened on it: a new SQLite file in its own temporary
// folder, or a new PostgreSQL database.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(initSecrets());
        settings_ = test::freshDatabase(dir_.path());
        store_ = std::make_unique<Store>(settings_, QStringLiteral("store-test"));
        QString error;
        ASSERT_TRUE(store_->open(&error)) << error.toStdString();
        // Checks that the store chose the backend this test run asked for, so a PostgreSQL run
        // that fell back to SQLite is caught.
        ASSERT_EQ(store_->isPostgres(), test::usePostgres());
    }

    // Returns the new account's id; a failed creation is recorded, but the test goes on with id 0.
    qint64 newAccount(const QString& name)
    {
        qint64 id = 0;
        EXPECT_EQ(store_->createAccount(name, "$argon2id$stand-in", &id), Store::Result::Done);
        return id;
    }

    // Declared before store_, so it is destroyed after the Store and the database file outlives
    // the connection.
    QTemporaryDir dir_;
    DatabaseSettings settings_;
    std::unique_ptr<Store> store_;
};

TEST_F(StoreTest, AccountsAreUniqueIgnoringCaseAndGetTheirDefaultAlbum)
{
    const qint64 id = newAccount(QStringLiteral("Alice"));
    // The same name in other letter case is Exists; a name with path characters, and an empty
    // hash, are Refused.
    EXPECT_EQ(store_->createAccount(QStringLiteral("aLICE"), "x"), Store::Result::Exists);
    EXPECT_EQ(store_->createAccount(QStringLiteral("../etc"), "x"), Store::Result::Refused);
    EXPECT_EQ(store_->createAccount(QStringLiteral("bob"), QByteArray()), Store::Result::Refused);

    // Lookup also ignores case, while the stored name keeps the case it was created with.
    const auto account = store_->account(QStringLiteral("alice"));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->id, id);
    EXPECT_EQ(account->name, QStringLiteral("Alice"));
    EXPECT_EQ(account->passwordHash, QByteArray("$argon2id$stand-in"));
    const QList<Store::Album> albums = store_->albums(id);
    ASSERT_EQ(albums.size(), 1);
    // The single album is the account's default album, with the fixed default name.
    EXPECT_EQ(albums[0].id, account->defaultAlbum);
    EXPECT_EQ(albums[0].name, QStringLiteral("我的大头帖"));
    EXPECT_TRUE(albums[0].isDefault);
    EXPECT_FALSE(store_->account(QStringLiteral("nobody")));
}

TEST_F(StoreTest, SqlMetacharactersAreStoredAsText)
{
    // Quotes, semicolons, comment dashes and LIKE wildcards must match only themselves: the second
    // lookup differs in one letter and must find nothing.
    const QString name = QStringLiteral("o'b;--x%_");
    const qint64 id = newAccount(name);
    ASSERT_TRUE(store_->account(name));
    EXPECT_FALSE(store_->account(QStringLiteral("o'b;--y%_")));
    const QString caption = QStringLiteral("x'); DROP TABLE albums;-- <b>相册</b>");
    // An empty hash makes an unprotected album.
    const qint64 album = store_->makeAlbum(id, caption, {});
    ASSERT_GT(album, 0);
    EXPECT_EQ(store_->album(album)->name, caption);
    EXPECT_EQ(store_->albums(id).size(), 2);
    // A colon in the name is refused, and 0 reports the failure.
    EXPECT_EQ(store_->makeAlbum(id, QStringLiteral("a:b"), {}), 0);
}

TEST_F(StoreTest, RegistrationGrowsOneUploadPerQueryCode)
{
    const qint64 alice = newAccount(QStringLiteral("alice"));
    const qint64 bob = newAccount(QStringLiteral("bob"));
    const qint64 album = store_->account(QStringLiteral("alice"))->defaultAlbum;
    // The code ends with the account's id.
    const QString code = QStringLiteral("2612130134291") + QString::number(alice);
    QString token;
    // Photos are given as {id, full, small}, with the id left 0.
    ASSERT_EQ(store_->registerPhotos(alice, album, code, QStringLiteral("tok-one"),
                  {{0, QStringLiteral("alice/a1.jpg"), QStringLiteral("alice/a10.jpg")}}, &token),
        Store::Result::Done);
    // A new upload takes the offered token.
    EXPECT_EQ(token, QStringLiteral("tok-one"));
    // The next request of the same transfer: same upload, same token; a
    // photo sent again is not doubled.
    ASSERT_EQ(store_->registerPhotos(alice, album, code, QStringLiteral("tok-two"),
                  {{0, QStringLiteral("alice/a1.jpg"), QStringLiteral("alice/a10.jpg")},
                      {0, QStringLiteral("alice/b1.jpg"), QStringLiteral("alice/b11.jpg")}},
                  &token),
        Store::Result::Done);
    // The upload already exists, so its first token comes back and tok-two is dropped.
    EXPECT_EQ(token, QStringLiteral("tok-one"));

    const auto upload = store_->uploadByCode(code);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->token, QStringLiteral("tok-one"));
    EXPECT_EQ(upload->accountName, QStringLiteral("alice"));
    EXPECT_EQ(upload->albumName, QStringLiteral("我的大头帖"));
    // a1.jpg was sent twice but counts once, which gives 2 photos.
    EXPECT_EQ(upload->photoCount, 2);
    const QList<Store::Photo> photos = store_->photos(upload->id);
    ASSERT_EQ(photos.size(), 2);
    // Photos come back in the order they were first registered.
    EXPECT_EQ(photos[0].full, QStringLiteral("alice/a1.jpg"));
    EXPECT_EQ(photos[1].small, QStringLiteral("alice/b11.jpg"));
    EXPECT_EQ(store_->uploadByToken(QStringLiteral("tok-one"))->id, upload->id);
    // Counts uploads, not photos.
    EXPECT_EQ(store_->uploadCount(alice), 1);

    // Another account cannot add to this code, nor claim a file of it; a
    // refusal leaves nothing behind.
    const qint64 bobAlbum = store_->account(QStringLiteral("bob"))->defaultAlbum;
    // Bob reuses Alice's code.
    EXPECT_EQ(store_->registerPhotos(bob, bobAlbum, code, QStringLiteral("t3"),
                  {{0, QStringLiteral("bob/c.jpg"), QStringLiteral("bob/c0.jpg")}}, &token),
        Store::Result::Refused);
    // A new code for Bob, but alice/a1.jpg already belongs to Alice's upload, so the whole
    // registration is refused, bob/d.jpg included.
    EXPECT_EQ(store_->registerPhotos(bob, bobAlbum, QStringLiteral("26121301342999"), QStringLiteral("t4"),
                  {{0, QStringLiteral("bob/d.jpg"), QStringLiteral("bob/d0.jpg")},
                      {0, QStringLiteral("alice/a1.jpg"), QStringLiteral("x.jpg")}},
                  &token),
        Store::Result::Refused);
    // The refusal created no upload, and Alice's upload keeps its two photos.
    EXPECT_FALSE(store_->uploadByCode(QStringLiteral("26121301342999")));
    EXPECT_EQ(store_->uploadCount(bob), 0);
    EXPECT_EQ(store_->photos(upload->id).size(), 2);
}

// Registrations that arrive together are written together; each still
// stands or falls on its own, whatever the others in its batch do.
TEST_F(StoreTest, ABatchOfRegistrationsIsDecidedOneByOne)
{
    const qint64 alice = newAccount(QStringLiteral("alice"));
    const qint64 bob = newAccount(QStringLiteral("bob"));
    const qint64 aliceAlbum = store_->account(QStringLiteral("alice"))->defaultAlbum;
    const qint64 bobAlbum = store_->account(QStringLiteral("bob"))->defaultAlbum;
    const QString a = QStringLiteral("26121301000000") + QString::number(alice);
    const QString b = QStringLiteral("26121302000000") + QString::number(bob);
    const QString c = QStringLiteral("26121303000000") + QString::number(bob);
    QString token;
    ASSERT_EQ(store_->registerPhotos(alice, aliceAlbum, a, QStringLiteral("tok-a"),
                  {{0, QStringLiteral("alice/1.jpg"), QStringLiteral("alice/10.jpg")}}, &token),
        Store::Result::Done);
    // Each photo's small name is its full name plus ".s".
    auto photo = [](const char* full) {
        return Store::Photo {0, QString::fromLatin1(full), QString::fromLatin1(full) + QStringLiteral(".s")};
    };
    QList<Store::Registration> batch {
        // More photos for an existing upload, one of them sent before.
        {alice, aliceAlbum, a, QStringLiteral("unused"), {photo("alice/1.jpg"), photo("alice/2.jpg")}},
        // A new upload, then more for it in the same batch.
        {bob, bobAlbum, b, QStringLiteral("tok-b"), {photo("bob/1.jpg")}},
        {bob, bobAlbum, b, QStringLiteral("unused-too"), {photo("bob/2.jpg"), photo("bob/1.jpg")}},
        // Another account's code, and a file of another upload, even one
        // made earlier in this batch: refused, and they leave nothing.
        {bob, bobAlbum, a, QStringLiteral("t1"), {photo("bob/3.jpg")}},
        {bob, bobAlbum, c, QStringLiteral("t2"), {photo("bob/4.jpg"), photo("alice/2.jpg")}},
        // Then a fresh code with a file that the refused one named.
        {bob, bobAlbum, c, QStringLiteral("tok-c"), {photo("bob/4.jpg")}},
    };
    store_->registerBatch(batch);
    const Store::Result done = Store::Result::Done, refused = Store::Result::Refused;
    // Entry 0 keeps tok-a. Entry 2 finds the upload created by entry 1 and gets tok-b. Entry 4 is
    // refused because alice/2.jpg was just added to a by entry 0. Entry 5 may then take bob/4.jpg,
    // since entry 4 left nothing.
    const std::vector<std::pair<Store::Result, QString>> expected {{done, QStringLiteral("tok-a")},
        {done, QStringLiteral("tok-b")}, {done, QStringLiteral("tok-b")}, {refused, QString()},
        {refused, QString()}, {done, QStringLiteral("tok-c")}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(batch[qsizetype(i)].result, expected[i].first);
        // Tokens of refused entries are not checked.
        if (expected[i].first == done) {
            EXPECT_EQ(batch[qsizetype(i)].token, expected[i].second);
        }
    }
    // Full paths of a code's photos in stored order; empty when the code has no upload.
    auto names = [&](const QString& code) {
        QStringList out;
        const auto upload = store_->uploadByCode(code);
        if (upload)
            for (const Store::Photo& p : store_->photos(upload->id))
                out << p.full;
        return out;
    };
    EXPECT_EQ(names(a), (QStringList {QStringLiteral("alice/1.jpg"), QStringLiteral("alice/2.jpg")}));
    EXPECT_EQ(names(b), (QStringList {QStringLiteral("bob/1.jpg"), QStringLiteral("bob/2.jpg")}));
    EXPECT_EQ(names(c), (QStringList {QStringLiteral("bob/4.jpg")}));
    // Only b and c: the refused entries made no upload for Bob.
    EXPECT_EQ(store_->uploadCount(bob), 2);

    // A batch whose writing fails part-way (here a rule of the database
    // refuses one file; in service, another service that registered a file
    // a moment before) is written again one registration at a time.
    const QString side = QStringLiteral("store-test-side");
    {
        // A second connection to the same database installs a trigger that aborts any insert of
        // bob/bad.jpg, so the batch's combined write fails part-way.
        QSqlDatabase db = QSqlDatabase::addDatabase(
            test::usePostgres() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), side);
        db.setHostName(settings_.host);
        db.setPort(settings_.port);
        db.setUserName(settings_.user);
        // PostgreSQL is opened by database name, SQLite by file path.
        db.setDatabaseName(test::usePostgres() ? settings_.name : settings_.file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        const QStringList rule = test::usePostgres()
            ? QStringList {QStringLiteral(
                               "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                               " IF NEW.full_name = 'bob/bad.jpg' THEN RAISE EXCEPTION 'refused';"
                               " END IF; RETURN NEW; END $$"),
                QStringLiteral(
                    "CREATE TRIGGER refuse BEFORE INSERT ON photos FOR EACH ROW EXECUTE FUNCTION refuse()")}
            : QStringList {QStringLiteral(
                "CREATE TRIGGER refuse BEFORE INSERT ON photos"
                " WHEN NEW.full_name = 'bob/bad.jpg' BEGIN SELECT RAISE(ABORT, 'refused'); END")};
        for (const QString& sql : rule)
            ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        db.close();
    }
    // Removed after the block, once the handle no longer exists, since Qt warns when a connection
    // still in use is removed.
    QSqlDatabase::removeDatabase(side);
    const QString d = QStringLiteral("26121304000000") + QString::number(bob);
    const QString e = QStringLiteral("26121305000000") + QString::number(alice);
    QList<Store::Registration> second {
        {bob, bobAlbum, d, QStringLiteral("tok-d"), {photo("bob/5.jpg"), photo("bob/bad.jpg")}},
        {alice, aliceAlbum, e, QStringLiteral("tok-e"), {photo("alice/3.jpg")}},
    };
    store_->registerBatch(second);
    // The entry that hits the trigger is Refused on its own, and the other, from the same batch,
    // still gets Done with its token.
    EXPECT_EQ(second[0].result, refused);
    EXPECT_EQ(second[1].result, done);
    EXPECT_EQ(second[1].token, QStringLiteral("tok-e"));
    // Neither bob/5.jpg nor upload d remains.
    EXPECT_TRUE(names(d).isEmpty());
    EXPECT_EQ(names(e), QStringList {QStringLiteral("alice/3.jpg")});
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
    // A window that starts a minute ago includes the upload just made; one that starts a minute
    // ahead does not.
    ASSERT_EQ(store_->uploadsSince(now.addSecs(-60)).size(), 1);
    EXPECT_EQ(store_->uploadsSince(now.addSecs(-60))[0].photoCount, 1);
    EXPECT_TRUE(store_->uploadsSince(now.addSecs(60)).isEmpty());
}

TEST_F(StoreTest, ReopeningKeepsDataAndSiteKey)
{
    newAccount(QStringLiteral("alice"));
    const QByteArray key = store_->siteKey();
    EXPECT_EQ(key.size(), 64);
    // Destroys the first Store before a second one opens the same database under another
    // connection name.
    store_.reset();
    Store again(settings_, QStringLiteral("store-test-2"));
    QString error;
    ASSERT_TRUE(again.open(&error)) << error.toStdString();
    EXPECT_TRUE(again.account(QStringLiteral("alice")));
    // Reopening reads back the stored key rather than making a new one.
    EXPECT_EQ(again.siteKey(), key);
}

TEST(StoreOpen, ADatabaseOfANewerServiceIsNotTouched)
{
    // The test edits the meta table through SQLite directly, so the PostgreSQL run skips it.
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
        // Sets the stored schema version to 99, above kSchemaVersion (1); the result of this
        // statement is not checked.
        QSqlQuery(db).exec(QStringLiteral("UPDATE meta SET value = '99' WHERE key = 'schema'"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("poke"));
    Store store(settings, QStringLiteral("newer-2"));
    QString error;
    EXPECT_FALSE(store.open(&error));
    // open must fail and name the cause in its error text.
    EXPECT_TRUE(error.contains(QStringLiteral("newer"))) << error.toStdString();
}

} // namespace
