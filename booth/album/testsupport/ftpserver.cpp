/*
 * Starts pyftpdlib as a child Python process on a free loopback port, serving the temporary folder
 * with the given account and write access ("-w"). It then polls the port for up to 10 seconds, and
 * isRunning is true only once a connection succeeded. The destructor terminates the process and
 * kills it if it does not stop. files lists what the server received.
 */
#include "ftpserver.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace kf::album::test {

FtpServer::FtpServer(QString user, QString password)
    : user_(std::move(user))
    , password_(std::move(password))
{
    {
        // The probe listens on port 0 to learn a free port, then closes at the end of this block
        // so the child process can bind it.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
    }
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The server's standard output is discarded; its errors still reach the test's stderr.
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"), QStringLiteral("127.0.0.1"),
            QStringLiteral("-p"), QString::number(port_), QStringLiteral("-u"), user_, QStringLiteral("-P"),
            password_, QStringLiteral("-d"), dir_.path(), QStringLiteral("-w")});
    if (!process_.waitForStarted(5000))
        return;
    // Ready once it accepts connections.
    QElapsedTimer clock;
    clock.start();
    // Stops early when the process exits, for example when it could not bind the port, leaving
    // running_ false.
    while (clock.elapsed() < 10000 && process_.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port_));
        if (probe.waitForConnected(200)) {
            running_ = true;
            return;
        }
        QThread::msleep(50);
    }
}

FtpServer::~FtpServer()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
}

QStringList FtpServer::files() const
{
    QStringList out;
    QDirIterator it(dir_.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(dir_.path()).relativeFilePath(it.next()));
    // Sorted so the list can be compared directly with a sorted list of registered names.
    out.sort();
    return out;
}

} // namespace kf::album::test
