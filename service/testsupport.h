#pragma once

// Test helpers: a database for each test (SQLite file, or a fresh database
// on the PostgreSQL server the test fixture started when
// ALBUMD_TEST_DATABASE=postgresql), a running albumd process, and a booth-side
// protocol client that blocks (the server is another process).

#include "settings.h"
#include "store.h"

#include <QByteArray>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

// Readable QStrings in test failures.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace albumd::test {

// Which database the store tests run against.
bool usePostgres();
// Settings for a new, empty database below folder.
DatabaseSettings freshDatabase(const QString& folder);

// Settings with a storage, data and site folder below a temporary folder,
// ports 0.
struct Sandbox {
    Sandbox();
    QTemporaryDir dir;
    Settings settings;
    QString iniPath;
    // Writes the settings as the INI file the process reads.
    void writeIni(const QString& extra = {});
    // Puts a small JPEG of the given colour into the storage folder.
    QString putPhoto(const QString& relativePath, int seed = 0) const;
};

// albumd serve as a child process.
class ServiceProcess {
public:
    explicit ServiceProcess(Sandbox* sandbox);
    ~ServiceProcess();
    bool start(const QString& extraIni = {});
    void stop();
    quint16 albumPort() const { return albumPort_; }
    quint16 httpPort() const { return httpPort_; }
    QString output() const { return output_; }

private:
    Sandbox* sandbox_;
    QProcess process_;
    QString output_;
    quint16 albumPort_ = 0;
    quint16 httpPort_ = 0;
};

// The booth's side of the protocol through the booth's own library.
class BoothClient {
public:
    bool connectTo(quint16 port, QString* greeting = nullptr);
    // Sends a request text and returns the reply text (empty when none came
    // within waitMs; the reply is all bytes that arrive until a short quiet).
    QString request(const QString& text, int waitMs = 5000);
    // Raw bytes out, raw reply bytes back.
    QByteArray exchange(const QByteArray& wire, int waitMs = 5000);
    // True once the server closed the connection (within waitMs).
    bool closedByServer(int waitMs = 5000);
    QTcpSocket& socket() { return socket_; }

private:
    QByteArray readReply(int waitMs);
    QTcpSocket socket_;
};

// The path of the albumd program under test.
QString albumdProgram();

} // namespace albumd::test
