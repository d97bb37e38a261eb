#pragma once

#include <QString>

namespace kf {

// The two looks of the booth, chosen at start from the size of
// data/main.jpg: each has its own web address, messenger accounts and the
// site mark drawn into the photos.
enum class SkinVariant { A, B };

// L = size in bytes / 1024, rounded to the nearest integer with halves to
// the even neighbour; variant A for L <= 175 (shorter than 179,712 bytes),
// B otherwise. A missing file gives A.
SkinVariant skinVariantForSize(qint64 bytes);
SkinVariant skinVariantOf(const QString& mainPicturePath);

// Values the operator sets in data/operator.ini (Qt INI format) below the
// application folder; every value has a default, so a missing file or key
// still gives a working booth.
struct OperatorConfig {
    QString siteName = QStringLiteral("Snapolia");

    QString webA = QStringLiteral("http://www.snapolia.example/");
    QString webB = QStringLiteral("http://www.snapolia-photo.example/");
    QString markA = QStringLiteral("Snapolia");
    QString markB = QStringLiteral("Snapolia Photo");
    QString messengerA = QStringLiteral("10001");
    QString messengerB = QStringLiteral("10002");
    QString messengerB2 = QStringLiteral("10003");

    QString updateSite = QStringLiteral("http://www.snapolia.example");
    QString downloadAddress = QStringLiteral("http://www.snapolia.example/software/setup_cn.exe");

    QString albumHost = QStringLiteral("album.snapolia.example");
    int albumPort = 8000;
    QString ftpUser = QStringLiteral("booth01");
    QString ftpPassword = QStringLiteral("changeme10");
    // FTP port of the album host, and whether the upload uses explicit TLS:
    // "try" (when the server offers it), "require" or "off".
    int ftpPort = 21;
    QString ftpTls = QStringLiteral("try");
    // The album service's web site for customers (http:// or https://); the
    // notice after an upload shows a QR code of <site>/t/<token>. Empty: none.
    QString albumSite;

    // Reads the file; keys that are missing keep their values in base (the
    // defaults when none is given).
    static OperatorConfig load(const QString& iniPath, const OperatorConfig& base);
    static OperatorConfig load(const QString& iniPath) { return load(iniPath, OperatorConfig()); }
    // data/operator.ini below the application folder.
    static QString defaultPath(const QString& appFolder);

    QString web(SkinVariant v) const { return v == SkinVariant::A ? webA : webB; }
    QString siteMark(SkinVariant v) const { return v == SkinVariant::A ? markA : markB; }
    QString messenger(SkinVariant v) const { return v == SkinVariant::A ? messengerA : messengerB; }
};

} // namespace kf
