#pragma once

// The customers' web pages, as a function from a request to a response so
// that tests can call it without a network:
//   /                    query-code form; /lookup?code=... finds an upload
//   /t/<token>           one upload: its small copies as a grid, each opening
//                        the full photo; all.zip for every photo at once;
//                        asks for the album password of a protected album
//   /register            a new account (name, password twice)
//   /1.txt, /software/<file>   the operator's files for the updater
// Lookups by query code are limited per client address (10 misses in 10
// minutes); token links are not. Every text a customer typed is escaped.

#include "photostorage.h"
#include "ratelimit.h"
#include "settings.h"
#include "store.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

namespace albumd {

struct WebRequest {
    QByteArray method = "GET";
    QString path; // decoded path, e.g. "/t/abc"
    QUrlQuery query;
    QByteArray body;
    QByteArray cookies; // the Cookie header
    QHostAddress remote;
};

struct WebResponse {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

QString htmlEscaped(const QString& text);

class WebSite {
public:
    static constexpr int kLookupMisses = 10;
    static constexpr qint64 kLookupWindowMs = 10 * 60 * 1000;
    static constexpr int kRegistrations = 5;
    static constexpr qint64 kRegistrationWindowMs = 60 * 60 * 1000;

    WebSite(const Settings& settings, Store* store, const PhotoStorage* storage,
        std::function<qint64()> clock = {});

    WebResponse handle(const WebRequest& request);

private:
    WebResponse home(const QString& message = {}, int status = 200);
    WebResponse lookup(const WebRequest& request);
    WebResponse upload(const WebRequest& request, const QString& token, const QString& rest);
    WebResponse uploadPage(const Store::Upload& upload);
    WebResponse albumPasswordPage(const QString& token, const QString& message, int status);
    WebResponse registration(const WebRequest& request);
    WebResponse registrationPage(const QString& name, const QString& message, int status);
    WebResponse operatorFile(const QString& relative);
    WebResponse notFound();
    QByteArray albumCookieName(const Store::Album& album) const;
    QByteArray albumCookieValue(const Store::Album& album) const;

    Settings settings_;
    Store* store_;
    const PhotoStorage* storage_;
    RateLimiter lookups_;
    RateLimiter registrations_;
};

} // namespace albumd
