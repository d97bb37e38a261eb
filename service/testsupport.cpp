/*
 * Test helpers. They choose SQLite or PostgreSQL from the environment, give each caller an empty
 * database, build a sandbox folder with service settings, start the service program named by
 * ALBUMD and read its ports from its output, and drive the album protocol over a blocking socket.
 * Setup problems are reported with ADD_FAILURE, so the helper returns and the calling test fails
 * instead of stopping at once.
 */
#include "testsupport.h"

#include "protocol.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

namespace albumd::test {

bool usePostgres()
{
    // Any other value, unset included, selects SQLite.
    return qgetenv("ALBUMD_TEST_DATABASE") == "postgresql";
}

DatabaseSettings freshDatabase(const QString& folder)
{
    DatabaseSettings db;
    if (!usePostgres()) {
        // Only the file path is set, inside a fresh temporary folder.
        db.file = folder + QStringLiteral("/data/albumd.sqlite");
        return db;
    }
    // The state file is split into lines, and only its second line is used, as the port.
    QFile state(QString::fromLocal8Bit(qgetenv("ALBUMD_TEST_PG_STATE")));
    if (!state.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "the PostgreSQL test server is not running (no state file "
                      << state.fileName().toStdString() << ")";
        return db;
    }
    const QStringList lines = QString::fromUtf8(state.readAll()).split(QLatin1Char('\n'));
    db.driver = QStringLiteral("postgresql");
    db.host = QStringLiteral("127.0.0.1");
    // A file with fewer lines gives an empty string and so port 0.
    db.port = lines.value(1).toInt();
    db.user = QStringLiteral("postgres");
    // A random name per call keeps tests apart; Id128 gives bare hex digits, and the leading
    // letter keeps the name a valid unquoted identifier.
    db.name = QStringLiteral("t") + QUuid::createUuid().toString(QUuid::Id128);
    {
        // The test database is created through a connection to the server's postgres database.
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pg-admin"));
        admin.setHostName(db.host);
        admin.setPort(db.port);
        admin.setUserName(db.user);
        admin.setDatabaseName(QStringLiteral("postgres"));
        if (!admin.open())
            ADD_FAILURE() << "cannot reach the PostgreSQL test server: "
                          << admin.lastError().text().toStdString();
        QSqlQuery q(admin);
        if (!q.exec(QStringLiteral("CREATE DATABASE %1").arg(db.name)))
            ADD_FAILURE() << q.lastError().text().toStdString();
        admin.close();
    }
    // Removed only after the block, once the admin handle is gone, so the same connection name can
    // be added again on the next call.
    QSqlDatabase::removeDatabase(QStringLiteral("pg-admin"));
    return db;
}

Sandbox::Sandbox()
{
    const QString root = dir.path();
    settings.address = QHostAddress::LocalHost;
    // Port 0 lets the system pick free ports; start() reads the chosen ones from the service's
    // output.
    settings.albumPort = 0;
    settings.httpPort = 0;
    settings.storageFolder = root + QStringLiteral("/storage");
    settings.dataFolder = root + QStringLiteral("/data");
    settings.siteFolder = root + QStringLiteral("/site");
    settings.siteAddress = QStringLiteral("http://photos.example");
    settings.database = freshDatabase(root);
    QDir().mkpath(settings.storageFolder);
    QDir().mkpath(settings.siteFolder + QStringLiteral("/software"));
    iniPath = root + QStringLiteral("/albumd.ini");
}

void Sandbox::writeIni(const QString& extra)
{
    QFile f(iniPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ADD_FAILURE() << "cannot write " << iniPath.toStdString();
    // Settings come first and extra after them, so a test can add lines to the file.
    f.write((settingsText(settings) + QLatin1Char('\n') + extra).toUtf8());
}

QString Sandbox::putPhoto(const QString& relativePath, int seed) const
{
    // seed makes files written to the same path differ in content.
    const QString path = settings.storageFolder + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A tiny but valid JPEG is not needed by the service; distinct bytes are.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray("\xff\xd8\xff\xe0 photo ") + relativePath.toUtf8() + QByteArray::number(seed)
            + "\xff\xd9");
    return path;
}

QString albumdProgram()
{
    return QString::fromLocal8Bit(qgetenv("ALBUMD"));
}

ServiceProcess::ServiceProcess(Sandbox* sandbox)
    : sandbox_(sandbox)
{
}

ServiceProcess::~ServiceProcess()
{
    stop();
}

bool ServiceProcess::start(const QString& extraIni)
{
    sandbox_->writeIni(extraIni);
    process_.setProgram(albumdProgram());
    process_.setArguments({QStringLiteral("serve"), QStringLiteral("--config"), sandbox_->iniPath});
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
    if (!process_.waitForStarted(5000))
        return false;
    // Waits up to 20 seconds for the line naming both ports, reading output in 200 ms steps, and
    // stops early once the process has exited.
    static const QRegularExpression ports(QStringLiteral("album port (\\d+), web port (\\d+)"));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
        process_.waitForReadyRead(200);
        output_ += QString::fromUtf8(process_.readAllStandardOutput());
        const QRegularExpressionMatch m = ports.match(output_);
        if (m.hasMatch()) {
            albumPort_ = quint16(m.captured(1).toUInt());
            httpPort_ = quint16(m.captured(2).toUInt());
            return true;
        }
        if (process_.state() == QProcess::NotRunning)
            break;
    }
    // On failure, the error output is added to output_ so the test can report it.
    output_ += QString::fromUtf8(process_.readAllStandardError());
    return false;
}

void ServiceProcess::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // The process gets five seconds to exit after terminate before it is killed.
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool BoothClient::connectTo(quint16 port, QString* greeting)
{
    socket_.connectToHost(QHostAddress::LocalHost, port);
    if (!socket_.waitForConnected(5000))
        return false;
    // The server speaks first; getting no greeting within five seconds counts as a failed
    // connection.
    const QByteArray g = readReply(5000);
    if (greeting)
        *greeting = kf::album::decodeMessage(g);
    return !g.isEmpty();
}

QByteArray BoothClient::readReply(int waitMs)
{
    QByteArray bytes;
    // Waits only when nothing is buffered, then keeps reading while more bytes arrive within 30
    // ms, so a reply sent in pieces comes back whole; empty means nothing arrived within waitMs.
    if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(waitMs))
        return bytes;
    bytes += socket_.readAll();
    while (socket_.waitForReadyRead(30))
        bytes += socket_.readAll();
    return bytes;
}

QString BoothClient::request(const QString& text, int waitMs)
{
    return kf::album::decodeMessage(exchange(kf::album::encodeMessage(text), waitMs));
}

QByteArray BoothClient::exchange(const QByteArray& wire, int waitMs)
{
    socket_.write(wire);
    socket_.waitForBytesWritten(1000);
    return readReply(waitMs);
}

bool BoothClient::closedByServer(int waitMs)
{
    if (socket_.state() == QAbstractSocket::UnconnectedState)
        return true;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < waitMs) {
        // Incoming data is read and dropped so that the socket can notice when the server closes
        // it.
        socket_.waitForReadyRead(50);
        socket_.readAll();
        if (socket_.state() == QAbstractSocket::UnconnectedState)
            return true;
    }
    return false;
}

} // namespace albumd::test
