#pragma once

// A real FTP server for tests: pyftpdlib on 127.0.0.1 and a free port,
// serving a temporary folder with one writable account. Stopped with the
// object.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kf::album::test {

class FtpServer {
public:
    FtpServer(QString user = QStringLiteral("booth01"), QString password = QStringLiteral("changeme10"));
    ~FtpServer();
    bool isRunning() const { return running_; }
    int port() const { return port_; }
    QString root() const { return dir_.path(); }
    QString user() const { return user_; }
    QString password() const { return password_; }
    // Every file below root, as paths relative to it.
    QStringList files() const;

private:
    QString user_;
    QString password_;
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
    bool running_ = false;
};

} // namespace kf::album::test
