// Renovo's HTTP handling end to end: the updater fetches the version text,
// the signature and the setup program from a server in this process that
// answers each request with the next of the input's raw HTTP responses
// (status line, headers, body; separated by a line "%%"), then closes the
// connection. The server is every request's proxy, so a redirect to any
// address comes back here too. Nothing is ever started; the download lands
// in a temporary folder of this process.
#include "fuzzsupport.h"
#include "setupcheck.h"
#include "updater.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>

namespace {

const QString kPublicKey = QStringLiteral("RWQBAgMEBQYHCAABAgMEBQYHCAkKCwwNDg8QERITFBUWFxgZGhscHR4f");

class Server : public QObject {
public:
    Server()
    {
        if (!server_.listen(QHostAddress::LocalHost, 0))
            std::abort();
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRequest(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                if (socket->bytesAvailable() > 0)
                    onRequest(socket);
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }
    void setResponses(QList<QByteArray> responses) { responses_ = std::move(responses); }

private:
    void onRequest(QTcpSocket* socket)
    {
        QByteArray& request = requests_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        requests_.remove(socket);
        socket->disconnect(this);
        if (!responses_.isEmpty())
            socket->write(responses_.takeFirst());
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QList<QByteArray> responses_;
    QHash<QTcpSocket*, QByteArray> requests_;
};

struct Fixture {
    Fixture()
    {
        if (!dir.isValid())
            std::abort();
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server.port()));
    }
    // The server's sockets need the application's event loop: made first.
    bool app = (kf::fuzz::ensureApplication(), true);
    // The download is committed with fsync: in memory where there is a
    // memory file system, that costs nothing.
    QTemporaryDir dir {QFileInfo(QStringLiteral("/dev/shm")).isWritable()
            ? QStringLiteral("/dev/shm/kf-fuzz-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/kf-fuzz-XXXXXX")};
    Server server;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    const QByteArray input = kf::fuzz::bytes(data, size);
    QList<QByteArray> responses;
    for (qsizetype from = 0;;) {
        const qsizetype at = input.indexOf("\n%%\n", from);
        responses.append(input.mid(from, at < 0 ? -1 : at - from));
        if (at < 0)
            break;
        from = at + 4;
    }
    fixture.server.setResponses(responses);

    renovo::Updater::Hooks hooks;
    hooks.askToUpdate = [] { return true; };
    hooks.endProgram = [](const QString&) {};
    hooks.startProgram = [](const QString&, const QString&) { return false; };
    renovo::Updater updater(fixture.dir.path(), QStringLiteral("http://updates.example"), kPublicKey,
        {QStringLiteral("Kinfolio"), 1, 2, 5, QStringLiteral("http://updates.example/software/setup_cn.exe")},
        hooks);
    updater.setTransferTimeout(2000);
    QEventLoop loop;
    bool done = false;
    QObject::connect(&updater, &renovo::Updater::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QObject::connect(&updater, &renovo::Updater::progressChanged, &updater, [&] {
        (void)updater.percentText();
        const auto bar = updater.progressBar();
        if (bar.value < 0 || bar.maximum < 0 || (bar.maximum > 0 && bar.value > bar.maximum))
            std::abort();
    });
    // Every answer ends with the connection closed: the updater must come
    // to an end well within its own time-outs.
    QTimer::singleShot(20000, &loop, [] { std::abort(); });
    updater.start();
    if (!done)
        loop.exec();
    if (updater.downloadComplete() && updater.bytesWritten() != updater.expectedBytes()
        && updater.expectedBytes() >= 0)
        std::abort();

    // The signature reader on its own, over the last answer's bytes.
    if (responses.size() >= 2) {
        const std::string path = kf::fuzz::writeScratch(
            reinterpret_cast<const std::uint8_t*>(responses.last().constData()), std::size_t(responses.last().size()));
        (void)renovo::verifySignature(QString::fromStdString(path), responses[1], *renovo::parsePublicKey(kPublicKey));
    }
    return 0;
}
