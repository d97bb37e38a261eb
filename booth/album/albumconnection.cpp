/*
 * Keeps one request in flight on a QTcpSocket. open or request stores the callback in pending_ and
 * starts the wait timer, and incoming bytes go into a ReplyBuffer. finish stops both timers, hands
 * the reply text to the callback and clears the buffer. A reply ends by the sign-in rule, the
 * quiet timer, the server closing or the wait running out. dropSocket marks closes made here so
 * the socket's handlers ignore them, and lost is emitted only for a close or failure while no wait
 * is pending.
 */
#include "albumconnection.h"

#include "albumprompts.h"
#include "protocol.h"

#include <sys/ioctl.h>

namespace kf::album {

ReplyBuffer::State ReplyBuffer::append(const QByteArray& bytes)
{
    // The limit is written as a subtraction so the sum cannot overflow; a piece that would pass it
    // drops the whole reply.
    if (bytes.size() > kMaxBytes - bytes_.size()) {
        clear();
        return State::TooLong;
    }
    // Each piece is unscrambled with its offset in the reply, which is why this runs before bytes_
    // grows.
    const QByteArray plain = scramble(bytes, bytes_.size());
    bytes_ += bytes;
    decoded_ += decoder_.decode(plain);
    return isCompleteSignIn(decoded_) ? State::Whole : State::Partial;
}

QString ReplyBuffer::text() const
{
    // The text handed out is decoded again from all the raw bytes; decoded_ serves only the
    // completeness check.
    return decodeMessage(bytes_);
}

void ReplyBuffer::clear()
{
    bytes_.clear();
    decoded_.clear();
    decoder_.resetState();
}

AlbumConnection::AlbumConnection(QObject* parent)
    : QObject(parent)
{
    wait_.setSingleShot(true);
    quiet_.setSingleShot(true);
    connect(&wait_, &QTimer::timeout, this, [this] {
        qWarning("album server: no %s within %d ms", awaitingConnect_ ? "connection" : "reply", waitMs_);
        if (!keepOnTimeout_)
            dropSocket();
        finish(Status::TimedOut);
    });
    connect(&quiet_, &QTimer::timeout, this, [this] {
        // Bytes that reached the machine while this process was not running
        // belong to the reply: wait for them before taking it as whole.
        if (unreadBytesWaiting()) {
            quiet_.start(quietMs_);
            return;
        }
        finish(Status::Ok);
    });
    connect(&socket_, &QTcpSocket::connected, this, [this] {
        // Once connected, the wait restarts on an empty buffer, now for the greeting.
        awaitingConnect_ = false;
        buffer_.clear();
        startWait();
    });
    connect(&socket_, &QTcpSocket::readyRead, this, &AlbumConnection::onReadyRead);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &AlbumConnection::onError);
    connect(&socket_, &QTcpSocket::disconnected, this, &AlbumConnection::onDisconnected);
}

AlbumConnection::~AlbumConnection()
{
    // The callback is dropped and the socket's signals are cut before abort, so no handler runs
    // during destruction.
    pending_ = nullptr;
    socket_.disconnect(this);
    socket_.abort();
}

void AlbumConnection::dropSocket()
{
    // Closing on purpose is neither a loss nor an error.
    dropping_ = true;
    socket_.abort();
    dropping_ = false;
}

void AlbumConnection::startWait()
{
    wait_.start(waitMs_);
}

void AlbumConnection::open(const QString& host, quint16 port, Callback done)
{
    // An earlier socket is dropped silently; its pending callback, if any, is replaced without
    // being called.
    dropSocket();
    buffer_.clear();
    pending_ = std::move(done);
    awaitingConnect_ = true;
    keepOnTimeout_ = false;
    startWait();
    socket_.connectToHost(host, port);
}

void AlbumConnection::request(const QString& text, Callback done, bool keepOnTimeout)
{
    keepOnTimeout_ = keepOnTimeout;
    // When not connected, the callback gets Closed at once, inside this call.
    if (!isConnected()) {
        pending_ = std::move(done);
        finish(Status::Closed);
        return;
    }
    // Bytes that arrived since the last reply belong to no request.
    if (!buffer_.isEmpty() || socket_.bytesAvailable() > 0) {
        qWarning(
            "album server: %lld stray bytes dropped", qlonglong(buffer_.size() + socket_.bytesAvailable()));
        socket_.readAll();
        buffer_.clear();
    }
    pending_ = std::move(done);
    socket_.write(encodeMessage(text));
    startWait();
}

void AlbumConnection::goodbye(std::function<void()> done)
{
    if (!isConnected()) {
        close();
        if (done)
            done();
        return;
    }
    // Whatever the reply to END, or its failure, the connection closes and then done runs.
    request(goodbyeRequest(), [this, done](const Result&) {
        close();
        if (done)
            done();
    });
}

void AlbumConnection::abort()
{
    dropSocket();
    finish(Status::Cancelled);
}

void AlbumConnection::close()
{
    wait_.stop();
    quiet_.stop();
    // Unlike abort, this drops the pending callback without calling it.
    pending_ = nullptr;
    dropSocket();
}

bool AlbumConnection::unreadBytesWaiting() const
{
    int waiting = 0;
    // bytesAvailable counts only what Qt has already read; FIONREAD asks the system for bytes it
    // still holds unread.
    const qintptr fd = socket_.socketDescriptor();
    return socket_.bytesAvailable() > 0
        || (fd >= 0 && ::ioctl(int(fd), FIONREAD, &waiting) == 0 && waiting > 0);
}

void AlbumConnection::onReadyRead()
{
    switch (buffer_.append(socket_.readAll())) {
    case ReplyBuffer::State::TooLong:
        qWarning("album server: a reply of more than %lld bytes, connection closed",
            qlonglong(ReplyBuffer::kMaxBytes));
        dropSocket();
        // append has already dropped the bytes. A pending wait ends with an error; otherwise the
        // loss is reported through lost.
        if (pending_)
            finish(Status::Error, texts::kReplyTooLong);
        else
            emit lost();
        return;
    case ReplyBuffer::State::Whole:
        if (pending_ && !awaitingConnect_) {
            finish(Status::Ok);
            return;
        }
        break;
    case ReplyBuffer::State::Partial:
        break;
    }
    // Each piece of a partial reply restarts the quiet timer, so the reply ends the quiet time (15
    // ms by default) after its last byte.
    if (pending_ && !awaitingConnect_)
        quiet_.start(quietMs_);
}

void AlbumConnection::onError(QAbstractSocket::SocketError error)
{
    if (dropping_ || error == QAbstractSocket::RemoteHostClosedError)
        return; // handled as disconnected
    const QString text = socket_.errorString();
    qWarning("album server: %s", qPrintable(text));
    dropSocket();
    if (pending_)
        finish(Status::Error, text);
    else
        emit lost();
}

void AlbumConnection::onDisconnected()
{
    if (dropping_)
        return;
    if (!pending_) {
        emit lost();
        return;
    }
    // What arrived before the close is the reply.
    finish(buffer_.isEmpty() ? Status::Closed : Status::Ok);
}

void AlbumConnection::finish(Status status, const QString& error)
{
    wait_.stop();
    quiet_.stop();
    // A wait that ends before the connected signal reports reachedServer false, which lets a
    // caller tell a failed connection from a missing greeting.
    const bool reached = !awaitingConnect_;
    awaitingConnect_ = false;
    // The callback is taken out and the buffer cleared before it runs, so the callback may start
    // the next request on the same connection.
    Callback done = std::move(pending_);
    pending_ = nullptr;
    Result r;
    r.status = status;
    r.error = error;
    r.reachedServer = reached;
    if (status == Status::Ok)
        r.text = buffer_.text();
    buffer_.clear();
    if (done)
        done(r);
}

} // namespace kf::album
