#pragma once

// One TCP connection to the album service, in lock-step: one request out,
// one whole reply back. Every wait (connect, greeting, reply) is bounded and
// runs on the event loop, so a window keeps painting and can cancel; the
// outcome arrives through a callback.
//
// A reply has no terminator on the wire. It counts as whole when
//   - it is a sign-in reply holding everything the booth reads from it
//     ("666" ... "Counter=" and 4 characters): at once, or
//   - otherwise, once no further byte has arrived for the quiet time
//     (15 ms) after the last one,
// and the bytes received so far are unscrambled together. A reply longer
// than ReplyBuffer::kMaxBytes is no reply of the service: the connection is
// closed and the wait ends with an error the customer is shown.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

namespace kf::album {

// The bytes of one reply as they arrive, and the rule that says when they
// are whole. Holds no socket, so that any pieces can be fed to it.
class ReplyBuffer {
public:
    // Far above the longest reply the service sends (an album's name and
    // id, or the sign-in fields).
    static constexpr qsizetype kMaxBytes = 64 * 1024;
    enum class State {
        Partial, // more may follow: whole once the quiet time passes
        Whole, // a complete sign-in reply
        TooLong // over kMaxBytes; the bytes were dropped
    };

    State append(const QByteArray& bytes);
    // The reply received so far, unscrambled and decoded.
    QString text() const;
    bool isEmpty() const { return bytes_.isEmpty(); }
    qsizetype size() const { return bytes_.size(); }
    void clear();

private:
    QByteArray bytes_;
    // The text decoded so far (whole characters only), kept up to date
    // piece by piece so that a reply in many pieces is not decoded again
    // for every one.
    QString decoded_;
    QStringDecoder decoder_ {"GB18030"};
};

class AlbumConnection : public QObject {
    Q_OBJECT
public:
    enum class Status {
        Ok, // a whole reply (or the greeting) arrived
        TimedOut, // nothing within the wait; the connection was closed
        Closed, // the server closed the connection; nothing arrived
        Error, // a socket error (refused, unreachable...); error holds its text
        Cancelled // abort() was called
    };
    struct Result {
        Status status = Status::Ok;
        QString text;
        QString error;
        bool reachedServer = false; // the TCP connection had been made
        bool ok() const { return status == Status::Ok; }
    };
    using Callback = std::function<void(const Result&)>;

    static constexpr int kWaitMs = 10000;
    static constexpr int kQuietMs = 15;

    explicit AlbumConnection(QObject* parent = nullptr);
    ~AlbumConnection() override;

    void setWaitMs(int ms) { waitMs_ = ms; }
    void setQuietMs(int ms) { quietMs_ = ms; }

    // Connects and waits for the greeting; done gets the greeting text.
    void open(const QString& host, quint16 port, Callback done);
    // Sends the request text (scrambled, GBK) and waits for its reply. A
    // time-out closes the connection unless keepOnTimeout is set (the
    // registration may go on with its next request).
    void request(const QString& text, Callback done, bool keepOnTimeout = false);
    // Sends "END" when connected, waits for any reply (or the wait), then
    // closes; done runs once closed.
    void goodbye(std::function<void()> done);
    // Closes at once; a pending wait ends with Cancelled.
    void abort();
    void close();

    bool isConnected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    bool isBusy() const { return static_cast<bool>(pending_); }

signals:
    // The server closed the connection or it failed while no wait was
    // pending.
    void lost();

private:
    void finish(Status status, const QString& error = {});
    void onReadyRead();
    bool unreadBytesWaiting() const;
    void onError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void startWait();
    void dropSocket();

    QTcpSocket socket_;
    QTimer wait_;
    QTimer quiet_;
    ReplyBuffer buffer_;
    Callback pending_;
    bool awaitingConnect_ = false;
    bool dropping_ = false;
    bool keepOnTimeout_ = false;
    int waitMs_ = kWaitMs;
    int quietMs_ = kQuietMs;
};

} // namespace kf::album
