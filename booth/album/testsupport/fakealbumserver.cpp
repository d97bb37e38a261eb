/*
 * Plays the album service on a loopback port for tests. Each accepted socket gets an optional
 * greeting. Every readable chunk is then decoded as one request, recorded, parsed and answered
 * either by the test's override or by the built-in answer. That answer checks the sign-in, walks
 * the album list with a cursor per socket and appends new albums. send encodes the reply and can
 * split it, delay the rest, stay silent or close afterwards.
 */
#include "fakealbumserver.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace kf::album::test {

FakeAlbumServer::FakeAlbumServer()
{
    // Port 0 lets the system pick a free port, which tests read through port().
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &FakeAlbumServer::onConnection);
}

void FakeAlbumServer::onConnection()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections;
        // Parenting to the server deletes any socket still open with it; disconnected sockets
        // delete themselves later.
        socket->setParent(this);
        // Segments of a split reply leave when written, as the booth's
        // servers send them (no Nagle delay behind an unacknowledged one).
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // The client writes each request in one piece; on loopback it
            // arrives in one piece.
            const QString text = decodeMessage(socket->readAll());
            requests.append(text);
            const Request r = parseRequest(text);
            std::optional<Reply> reply;
            // A reply from override wins; std::nullopt falls through to the built-in answer.
            if (override)
                reply = override(r, text);
            send(socket, reply ? *reply : answer(socket, r));
        });
        if (sendGreeting)
            send(socket, {greeting});
    }
}

FakeAlbumServer::Reply FakeAlbumServer::answer(QTcpSocket* socket, const Request& r)
{
    switch (r.kind) {
    case Request::Kind::SignIn:
        if (r.user != user)
            return {QStringLiteral("221 no such user")};
        if (r.password != password)
            return {QStringLiteral("223 wrong password")};
        return {signInReply(userId, defaultAlbumId, counter)};
    case Request::Kind::FirstAlbum:
    case Request::Kind::NextAlbum: {
        // operator[] starts an unseen socket's cursor at 0. FirstAlbum rewinds it, so each
        // connection lists from the start.
        int& next = nextAlbum_[socket];
        if (r.kind == Request::Kind::FirstAlbum)
            next = 0;
        // A wrong user id or the end of the list gives the bare end code.
        if (r.userId != userId || next >= albums.size())
            return {QStringLiteral("601")};
        return {albumEntryReply(albums[next++])};
    }
    case Request::Kind::MakeAlbum: {
        // Ids are 900 + the list size before appending, e.g. "913" after 13 albums.
        const QString id = QString::number(900 + albums.size());
        albums.append({r.caption, id});
        return {albumMadeReply(id)};
    }
    case Request::Kind::Register:
        registrations.append(r);
        return {QStringLiteral("200 OK")};
    case Request::Kind::Goodbye:
        return {QStringLiteral("BYE"), false, true};
    case Request::Kind::Unknown:
        break;
    }
    return {QStringLiteral("500 unknown")};
}

void FakeAlbumServer::send(QTcpSocket* socket, const Reply& reply)
{
    if (!reply.silent) {
        const QByteArray wire = encodeMessage(reply.text);
        if (reply.splitAt > 0 && reply.splitAt < wire.size()) {
            socket->write(wire.left(reply.splitAt));
            socket->flush();
            // The socket can disconnect and be deleted during the gap; the QPointer turns that
            // into a skipped write. Closing waits for the second part, so it happens inside the
            // timer.
            QPointer<QTcpSocket> guard(socket);
            const QByteArray rest = wire.mid(reply.splitAt);
            const bool close = reply.closeAfter;
            QTimer::singleShot(reply.gapMs, this, [guard, rest, close] {
                if (!guard)
                    return;
                guard->write(rest);
                guard->flush();
                if (close)
                    guard->disconnectFromHost();
            });
            return;
        }
        socket->write(wire);
        socket->flush();
    }
    if (reply.closeAfter)
        socket->disconnectFromHost();
}

} // namespace kf::album::test
