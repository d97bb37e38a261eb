#pragma once

// The upload's FTP connection through libcurl: one control connection kept
// for the whole transfer, passive mode, explicit TLS when offered (or
// required, or never), UTF-8 names. Blocking: it runs on a background
// thread; cancel (an atomic flag the caller sets) aborts the running command
// within a second, also in the middle of a file.

#include "serverconfig.h"

#include <QSet>
#include <QString>
#include <atomic>

namespace kf::album {

struct FtpSettings {
    QString host;
    int port = 21;
    QString user;
    QString password;
    FtpTls tls = FtpTls::Try;
};

class FtpClient {
public:
    FtpClient(FtpSettings settings, const std::atomic_bool* cancel);
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Logs in. False with *error on failure.
    bool open(QString* error = nullptr);
    bool isOpen() const { return open_; }
    // Makes sure folder exists below the login folder (creates it when
    // missing). False when it neither exists nor can be made.
    bool ensureFolder(const QString& folder);
    // Names of the files in folder ("" = the login folder); nothing on
    // failure (*ok false).
    QSet<QString> list(const QString& folder, bool* ok = nullptr);
    // Stores the local file as folder/name. True only when the server
    // confirmed the complete file.
    bool put(const QString& localPath, const QString& folder, const QString& name, QString* error = nullptr);
    // Sends QUIT and drops the connection.
    void close();

    bool cancelled() const { return cancel_ && cancel_->load(); }

private:
    QByteArray url(const QString& folder, const QString& name = {}) const;
    void prepare(const QByteArray& url);
    int perform(QString* error);

    FtpSettings settings_;
    const std::atomic_bool* cancel_;
    void* curl_ = nullptr;
    bool open_ = false;
    char errorBuffer_[256] = {};
};

} // namespace kf::album
