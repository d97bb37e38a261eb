/*
 * Puts Qt HTTP Server in front of WebSite. Each request is copied into a WebRequest and handled
 * synchronously, and the WebResponse comes back with status, content type, length and extra
 * headers. Methods other than GET, HEAD and POST reach WebSite as "OTHER".
 */
#include "httpfront.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>

namespace albumd {

HttpFront::HttpFront(WebSite* site, QObject* parent)
    : QAbstractHttpServer(parent)
    , site_(site)
{
}

bool HttpFront::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    WebRequest r;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get:
        r.method = "GET";
        break;
    case QHttpServerRequest::Method::Head:
        r.method = "HEAD";
        break;
    case QHttpServerRequest::Method::Post:
        r.method = "POST";
        break;
    default:
        r.method = "OTHER";
        break;
    }
    // The path is fully percent-decoded before WebSite sees it.
    r.path = request.url().path(QUrl::FullyDecoded);
    r.query = request.query();
    r.body = request.body();
    r.cookies = request.value("cookie");
    r.remote = request.remoteAddress();
    const WebResponse response = site_->handle(r);

    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(QHttpServerResponder::StatusCode(response.status));
    responder.writeHeader("Content-Type", response.contentType);
    // Content-Length gives the body's size for HEAD as well, though HEAD then sends headers only.
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    for (const auto& [name, value] : response.headers)
        responder.writeHeader(name, value);
    if (r.method != "HEAD")
        responder.writeBody(response.body);
    // Returning true marks every request as handled, so missingHandler is not reached from here.
    return true;
}

void HttpFront::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

} // namespace albumd
