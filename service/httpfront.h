#pragma once

// Qt HTTP Server in front of WebSite: turns each HTTP request into a
// WebRequest and writes the WebResponse back.

#include "website.h"

#include <QAbstractHttpServer>

namespace albumd {

class HttpFront : public QAbstractHttpServer {
public:
    explicit HttpFront(WebSite* site, QObject* parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    WebSite* site_;
};

} // namespace albumd
