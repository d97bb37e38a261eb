#pragma once

// The album service's settings, read from one INI file. Relative folders
// are taken relative to the INI file's folder.

#include <QHostAddress>
#include <QString>

namespace albumd {

struct DatabaseSettings {
    QString driver = QStringLiteral("sqlite"); // sqlite or postgresql
    QString file; // sqlite: the database file (default: <data>/albumd.sqlite)
    QString host = QStringLiteral("127.0.0.1"); // postgresql
    int port = 5432;
    QString name = QStringLiteral("albumd");
    QString user;
    QString password;
};

struct Settings {
    QHostAddress address = QHostAddress::LocalHost; // where both servers listen
    quint16 albumPort = 8000; // the booths' TCP protocol
    quint16 httpPort = 8080; // the customers' web pages
    QString siteAddress; // public address of the web pages, e.g. http://photos.example
    QString storageFolder; // the FTP server's root
    QString dataFolder; // the service's own files (SQLite database)
    QString siteFolder; // operator files served as /1.txt and /software/...
    QString greeting = QStringLiteral("Welcome");
    DatabaseSettings database;

    // Limits of the album protocol.
    int maxRequestBytes = 4096;
    int idleSeconds = 30;
    int maxConnectionsPerAddress = 64;
    int signInPenaltyMs = 1000;
};

// Reads the INI file. False with a message when it cannot be read or holds
// a value that makes no sense (a port outside 1..65535, an unknown driver,
// no storage folder).
bool loadSettings(const QString& iniPath, Settings* settings, QString* error);

// The INI text of the given settings (the README shows its keys).
QString settingsText(const Settings& settings);

} // namespace albumd
