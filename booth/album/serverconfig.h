#pragma once

// Where the album service lives: the text "host port user password" (album
// host, its TCP port, the FTP account), kept scrambled in memory and
// unscrambled at each use, plus the FTP port and TLS choice, the site name
// used in message titles and the web site the upload's notice links to.

#include <QString>

namespace kf {
struct OperatorConfig;
}

namespace kf::album {

enum class FtpTls { Try, Require, Off };

class ServerConfig {
public:
    ServerConfig() = default;
    // Host and user must not hold spaces; port 1..65535.
    static ServerConfig fromValues(
        const QString& host, int port, const QString& ftpUser, const QString& ftpPassword);
    // The scrambled text itself (as stored).
    static ServerConfig fromScrambled(const QString& scrambled);

    // Character i XOR (i mod 8); the rule is its own inverse.
    static QString scrambleText(const QString& text);

    QString scrambled() const { return scrambled_; }
    // Fields by position in the unscrambled text: host, port, user and
    // password separated by single spaces; the password, last, is the rest
    // of the text and may hold spaces. Missing fields are empty (port 0).
    QString host() const;
    quint16 port() const;
    QString ftpUser() const;
    QString ftpPassword() const;

private:
    QString field(int index) const;
    QString scrambled_;
};

struct AlbumSettings {
    ServerConfig server;
    int ftpPort = 21;
    FtpTls ftpTls = FtpTls::Try;
    QString siteName = QStringLiteral("Snapolia");
    // The service's web site for customers, without a trailing "/"; empty
    // when not set or not usable.
    QString site;

    static AlbumSettings fromOperator(const OperatorConfig& config);
    static FtpTls tlsFromText(const QString& text);
    // An http:// or https:// address with a host, no query, fragment or
    // white space, at most kMaxSiteLength characters, without its trailing
    // "/"; anything else is empty (and logged unless empty already).
    static constexpr qsizetype kMaxSiteLength = 200;
    static QString siteFromText(const QString& text);
};

} // namespace kf::album
