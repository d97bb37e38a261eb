#pragma once

// A small album server for tests: speaks the protocol on 127.0.0.1 (a free
// port) with one account, lists and makes albums, accepts registrations;
// every reply can be replaced, split or withheld to make faults happen.

#include "protocol.h"

#include <QList>
#include <QObject>
#include <QTcpServer>
#include <functional>
#include <optional>

class QTcpSocket;

namespace kf::album::test {

class FakeAlbumServer : public QObject {
    Q_OBJECT
public:
    struct Reply {
        QString text;
        bool silent = false; // send nothing
        bool closeAfter = false; // close the connection after the reply
        int splitAt = 0; // > 0: send in two segments, the second after gapMs
        int gapMs = 5;
    };
    // Returns the reply to a request, or nothing for the built-in one.
    using Override = std::function<std::optional<Reply>(const Request& request, const QString& text)>;

    FakeAlbumServer();
    quint16 port() const { return server_.serverPort(); }

    QString user = QStringLiteral("alice");
    QString password = QStringLiteral("secret");
    QString userId = QStringLiteral("1234");
    QString defaultAlbumId = QStringLiteral("77");
    QString counter = QStringLiteral("0007");
    QString greeting = QStringLiteral("Welcome");
    bool sendGreeting = true;
    QList<AlbumEntry> albums;
    Override override;

    // Every request text received, in order, and the registrations.
    QStringList requests;
    QList<Request> registrations;
    int connections = 0;

private:
    void onConnection();
    Reply answer(QTcpSocket* socket, const Request& r);
    void send(QTcpSocket* socket, const Reply& reply);

    QTcpServer server_;
    QHash<QTcpSocket*, int> nextAlbum_;
};

} // namespace kf::album::test
