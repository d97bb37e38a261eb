// The album service under load, as booths and browsers see it: a separate
// albumd process, clients in this process on loopback.
//   Sessions/<db>/cold  200 booths at once, each: sign-in (password checked
//                       with Argon2id), album list, registration of 15
//                       photos, goodbye.
//   Sessions/<db>/warm  the same against a service that saw these sign-ins
//                       a moment ago (the booth signs in twice per upload).
//   UploadPage60        the page of an upload of 60 photos over HTTP.
// Counters: per request latency p50/p99/max in ms, over all requests, over
// all but the sign-in, and per step; sessions completed.
// ALBUMD_BENCH_WRAPPER names a program that runs albumd (strace, perf, ...).
#include "benchmain.h"
#include "photostorage.h"
#include "protocol.h"
#include "secrets.h"
#include "settings.h"
#include "store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

namespace proto = kf::album;
// ALBUMD_BENCH_SESSIONS overrides the number of booths (for looking at one alone).
const int kSessions = qEnvironmentVariableIsSet("ALBUMD_BENCH_SESSIONS")
    ? qEnvironmentVariableIntValue("ALBUMD_BENCH_SESSIONS")
    : 200;
// Photos each session registers per round. The fixture writes kPhotos * kRounds file pairs per
// account, so each round uses its own slice of files.
constexpr int kPhotos = 15;
// Rounds the fixture prepares files for. Sessions runs kRounds - 1 timed iterations, plus one
// untimed round when warm. Round numbers therefore stay within 1..kRounds: warm uses rounds 1 to
// 4, cold uses rounds 1 to 3.
constexpr int kRounds = 4;

// One request's latency. step is the Session step that sent the request, so report can group the
// samples by step.
struct Sample {
    double ms;
    int step; // 1 sign-in, 2 first album, 3 next album, 4 registration, 5 goodbye
};

// One albumd with kSessions accounts, each with 15 photos in its folder.
class Fixture {
public:
    // Builds the settings inside a temporary folder and, if asked, starts PostgreSQL. It then
    // writes the ini that albumd reads and fills the database and storage directly through Store,
    // before any service runs. Ports 0 leave the choice to the service; startService reads the
    // chosen ports back.
    explicit Fixture(bool postgres)
        : postgres_(postgres)
    {
        albumd::initSecrets();
        albumd::Settings s;
        s.storageFolder = dir_.filePath(QStringLiteral("storage"));
        s.dataFolder = dir_.filePath(QStringLiteral("data"));
        s.albumPort = 0;
        s.httpPort = 0;
        s.database.file = dir_.filePath(QStringLiteral("data/albumd.sqlite"));
        if (postgres) {
            state_ = dir_.filePath(QStringLiteral("pg.state"));
            if (QProcess::execute(QStringLiteral(POSTGRES_SCRIPT), {QStringLiteral("start"), state_}) != 0)
                qFatal("cannot start PostgreSQL");
            QFile f(state_);
            f.open(QIODevice::ReadOnly);
            s.database.driver = QStringLiteral("postgresql");
            // The second line of the state file, index 1, is taken as the database port. value(1)
            // yields an empty string when there is no such line, which gives port 0.
            s.database.port = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')).value(1).toInt();
            s.database.user = QStringLiteral("postgres");
            s.database.name = QStringLiteral("postgres");
        }
        settings_ = s;
        QFile ini(dir_.filePath(QStringLiteral("albumd.ini")));
        ini.open(QIODevice::WriteOnly);
        // All booths come from 127.0.0.1 here.
        ini.write(
            (albumd::settingsText(s) + QStringLiteral("\n[limits]\nconnectionsperaddress=1000\n")).toUtf8());
        ini.close();

        albumd::Store store(s.database, QStringLiteral("bench-setup"));
        QString error;
        if (!store.open(&error))
            qFatal("%s", qPrintable(error));
        albumd::PhotoStorage storage(s.storageFolder);
        // Every account gets the same hash, so the costly Argon2id hashing runs once here rather
        // than kSessions times.
        const QByteArray hash = albumd::hashPassword(QStringLiteral("booth1234"));
        for (int i = 0; i < kSessions; ++i) {
            const QString name = QStringLiteral("booth%1").arg(i);
            storage.ensureAccountFolder(name);
            store.createAccount(name, hash);
            // ids_[i] belongs to booth i. runSessions passes it to Session i as the user id.
            ids_.append(store.account(name)->id);
            // A file belongs to one upload: every round sends new ones.
            for (int p = 0; p < kPhotos * kRounds; ++p) {
                // The same two names that Session sends as the full and small file of photo p. For
                // example, p = 3 gives p3a.jpg and p3a3.jpg.
                for (const QString& file :
                    {QStringLiteral("p%1a.jpg").arg(p), QStringLiteral("p%1a%1.jpg").arg(p)}) {
                    QFile f(QStringLiteral("%1/%2/%3").arg(s.storageFolder, name, file));
                    f.open(QIODevice::WriteOnly);
                    f.write("\xff\xd8 bench photo \xff\xd9");
                }
            }
        }
        // One upload of 60 photos for the page benchmark.
        QList<albumd::Store::Photo> photos;
        for (int p = 0; p < 60; ++p) {
            const QString full = QStringLiteral("booth0/page%1a.jpg").arg(p);
            const QString small = QStringLiteral("booth0/page%1a0.jpg").arg(p);
            for (const QString& f : {full, small}) {
                QFile file(s.storageFolder + QLatin1Char('/') + f);
                file.open(QIODevice::WriteOnly);
                file.write("\xff\xd8 page photo \xff\xd9");
            }
            // Full and small paths are relative to the storage folder, as written just above.
            photos.append({0, full, small});
        }
        // Registers the 60 photos into booth0's default album. This fills pageToken_, which
        // UploadPage60 requests as /t/<token>.
        store.registerPhotos(ids_[0], store.account(QStringLiteral("booth0"))->defaultAlbum,
            QStringLiteral("99991231235959") + QString::number(ids_[0]), albumd::newToken(), photos,
            &pageToken_);
    }

    ~Fixture()
    {
        // The service is stopped before the database it connects to.
        stopService();
        if (postgres_)
            QProcess::execute(QStringLiteral(POSTGRES_SCRIPT), {QStringLiteral("stop"), state_});
    }

    void startService()
    {
        // Each call ends any running process first, so the new albumd remembers no earlier
        // sign-ins. Cold Sessions relies on this.
        stopService();
        process_ = std::make_unique<QProcess>();
        // The service's log, for a look after a run.
        process_->setStandardErrorFile(
            QDir::temp().filePath(QStringLiteral("albumd-bench.log")), QIODevice::Append);
        QStringList args {QStringLiteral(ALBUMD_PATH), QStringLiteral("serve"), QStringLiteral("--config"),
            dir_.filePath(QStringLiteral("albumd.ini"))};
        const QString wrapper = qEnvironmentVariable("ALBUMD_BENCH_WRAPPER");
        // With a wrapper, ALBUMD_PATH stays first in args, so the wrapper receives the albumd path
        // followed by its arguments. Without one, the path is taken out and run as the program.
        const QString program = wrapper.isEmpty() ? args.takeFirst() : wrapper;
        process_->start(program, args);
        static const QRegularExpression ports(QStringLiteral("album port (\\d+), web port (\\d+)"));
        QString out;
        // Polls standard output up to 200 times, waiting up to 100 ms each (about 20 s), until one
        // line names both ports the service picked.
        for (int i = 0; i < 200 && !ports.match(out).hasMatch(); ++i) {
            process_->waitForReadyRead(100);
            out += QString::fromUtf8(process_->readAllStandardOutput());
        }
        const auto m = ports.match(out);
        if (!m.hasMatch())
            qFatal("albumd did not start: %s",
                qPrintable(out + QString::fromUtf8(process_->readAllStandardError())));
        albumPort_ = quint16(m.captured(1).toUInt());
        httpPort_ = quint16(m.captured(2).toUInt());
    }

    void stopService()
    {
        // Safe to call when nothing runs. terminate is followed by a wait of up to 5 s before the
        // QProcess is destroyed.
        if (process_) {
            process_->terminate();
            process_->waitForFinished(5000);
            process_.reset();
        }
    }

    quint16 albumPort() const { return albumPort_; }
    quint16 httpPort() const { return httpPort_; }
    const QList<qint64>& ids() const { return ids_; }
    QString pageToken() const { return pageToken_; }

private:
    bool postgres_;
    QTemporaryDir dir_;
    QString state_;
    albumd::Settings settings_;
    std::unique_ptr<QProcess> process_;
    QList<qint64> ids_;
    QString pageToken_;
    quint16 albumPort_ = 0;
    quint16 httpPort_ = 0;
};

// One booth's lock-step session, driven by socket events.
class Session : public QObject {
public:
    // Connects at once, and all further work happens in onReply. The service's greeting triggers
    // the first request, and each later reply triggers the next one, so at most one request is
    // outstanding.
    Session(quint16 port, int index, qint64 userId, int round, QList<Sample>* samples, int* done)
        : index_(index)
        , userId_(QString::number(userId))
        , round_(round)
        , samples_(samples)
        , done_(done)
    {
        connect(&socket_, &QTcpSocket::readyRead, this, &Session::onReply);
        connect(&socket_, &QTcpSocket::disconnected, this, [this] {
            // fail sets step_ to 99 before aborting, so its own abort is not reported here. A
            // normal close after goodbye happens at step 6.
            if (step_ < 5)
                qWarning("session %d: closed by the service at step %d", index_, step_);
        });
        socket_.connectToHost(QHostAddress::LocalHost, port);
    }

private:
    void send(const QString& text)
    {
        // The clock restarts right before the write, so each Sample spans from sending a request
        // to the readyRead of its reply.
        clock_.start();
        socket_.write(proto::encodeMessage(text));
    }

    void onReply()
    {
        // Everything read so far is decoded as one message.
        const QString reply = proto::decodeMessage(socket_.readAll());
        // The greeting, at step 0, answers no timed request and is not sampled.
        if (step_ > 0)
            samples_->append({clock_.nsecsElapsed() / 1e6, step_});
        // step_ is read and then incremented. The case number is the step whose reply just
        // arrived, and the sample above is recorded under that number. Example: the sign-in reply
        // is sampled as 1, then case 1 sends the album request, whose reply is sampled as 2.
        switch (step_++) {
        case 0: // greeting
            return send(
                proto::signInRequest(QStringLiteral("booth%1").arg(index_), QStringLiteral("booth1234")));
        case 1:
            if (proto::replyCode(reply) != QLatin1String("666"))
                return fail(reply);
            // The userBlock from the sign-in reply is needed for the registration in step 3.
            block_ = proto::uploadAccount(reply)->userBlock;
            return send(proto::firstAlbumRequest(userId_));
        // The album replies in steps 2 and 3 are not checked.
        case 2:
            return send(proto::nextAlbumRequest(userId_));
        case 3: {
            QList<proto::SentPhoto> photos;
            // Round r sends photos kPhotos*(r-1) through kPhotos*r-1. Round 2, for example, sends
            // p15 to p29. Only batch [0] of the registration batches is sent.
            for (int p = kPhotos * (round_ - 1); p < kPhotos * round_; ++p)
                photos.append({QStringLiteral("p%1a.jpg").arg(p), QStringLiteral("p%1a%1.jpg").arg(p)});
            // A fixed prefix, then the round padded with zeros to ten digits, then the user id
            // appended below. Each round and booth therefore gets its own stamp.
            const QString stamp = QStringLiteral("2026%1").arg(round_, 10, 10, QLatin1Char('0'));
            return send(proto::registerRequest(stamp + userId_, block_, QStringLiteral("booth%1").arg(index_),
                proto::registrationBatches(photos)[0]));
        }
        case 4:
            if (!reply.startsWith(QLatin1String("200")))
                return fail(reply);
            return send(proto::goodbyeRequest());
        // The reply to goodbye, sampled as step 5. The session counts as done only here.
        default:
            ++*done_;
            socket_.disconnectFromHost();
        }
    }

    void fail(const QString& reply)
    {
        qWarning("session %d: unexpected reply %s", index_, qPrintable(reply.left(40)));
        // step_ 99 keeps the disconnect handler quiet, and the session is never counted as done.
        // runSessions then waits until its 30 s limit.
        step_ = 99;
        socket_.abort();
    }

    QTcpSocket socket_;
    QElapsedTimer clock_;
    int index_;
    QString userId_;
    int round_;
    QList<Sample>* samples_;
    int* done_;
    int step_ = 0;
    QString block_;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// All sessions at once; returns the seconds until the last one ended.
double runSessions(Fixture& f, int round, QList<Sample>* samples, int* done)
{
    // All kSessions sessions are created before any events are processed, so every booth connects
    // at once. Each session lives until the function returns.
    std::vector<std::unique_ptr<Session>> sessions;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < kSessions; ++i)
        sessions.push_back(std::make_unique<Session>(f.albumPort(), i, f.ids()[i], round, samples, done));
    QElapsedTimer limit;
    limit.start();
    // done accumulates across rounds, so the target is set relative to its current value.
    const int expected = *done + kSessions;
    // Stops when every session of this round is done or after 30 s. The returned time includes
    // creating the sessions.
    while (*done < expected && limit.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return wall.nsecsElapsed() / 1e9;
}

void report(benchmark::State& state, const QList<Sample>& samples, int done, int expected)
{
    // Index 0 collects all samples. Indexes 1 to 5 match Sample::step.
    static const char* const kSteps[] = {"all", "signin", "album", "album_end", "register", "bye"};
    std::vector<double> all, others, byStep[6];
    for (const Sample& s : samples) {
        all.push_back(s.ms);
        // Every step except sign-in goes here, for not_signin_p99_ms.
        if (s.step != 1)
            others.push_back(s.ms);
        if (s.step >= 1 && s.step <= 5)
            byStep[s.step].push_back(s.ms);
    }
    byStep[0] = all;
    for (int i = 0; i < 6; ++i) {
        const std::string name = kSteps[i];
        state.counters[name + "_p50_ms"] = percentile(byStep[i], 0.5);
        state.counters[name + "_p99_ms"] = percentile(byStep[i], 0.99);
        state.counters[name + "_max_ms"] = percentile(byStep[i], 1.0);
    }
    state.counters["not_signin_p99_ms"] = percentile(others, 0.99);
    // sessions_done below sessions_expected shows sessions that failed or timed out.
    state.counters["sessions_done"] = done;
    state.counters["sessions_expected"] = expected;
}

void Sessions(benchmark::State& state)
{
    const bool postgres = state.range(0) != 0;
    const bool warm = state.range(1) != 0;
    Fixture f(postgres);
    QList<Sample> samples;
    int done = 0;
    int expected = 0;
    int round = 0;
    f.startService();
    // One untimed round on the same process, using round 1's files, so the timed rounds find these
    // sign-ins already seen.
    if (warm) {
        QList<Sample> ignored;
        int warmDone = 0;
        runSessions(f, ++round, &ignored, &warmDone);
    }
    for (auto _ : state) {
        if (!warm)
            f.startService(); // nothing remembered from an earlier round
        // Manual time: the wall seconds from runSessions, one round per iteration.
        state.SetIterationTime(runSessions(f, ++round, &samples, &done));
        expected += kSessions;
    }
    report(state, samples, done, expected);
}
// Four runs (SQLite or PostgreSQL, cold or warm). kRounds - 1 iterations keep the round numbers
// within the files the fixture wrote.
BENCHMARK(Sessions)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"postgres", "warm"})
    ->UseManualTime()
    ->Iterations(kRounds - 1)
    ->Unit(benchmark::kMillisecond);

void UploadPage60(benchmark::State& state)
{
    // Always SQLite. Each iteration opens a new connection and asks the service to close it after
    // the reply.
    Fixture f(false);
    f.startService();
    std::vector<double> times;
    for (auto _ : state) {
        QTcpSocket socket;
        QElapsedTimer t;
        t.start();
        socket.connectToHost(QHostAddress::LocalHost, f.httpPort());
        socket.waitForConnected(5000);
        socket.write(QStringLiteral("GET /t/%1 HTTP/1.1\r\nHost: bench\r\nConnection: close\r\n\r\n")
                         .arg(f.pageToken())
                         .toLatin1());
        QByteArray page;
        // need stays -1 until the header end and a Content-Length are seen. It then becomes header
        // end + 4 + length; for example, a header ending at 150 with length 20000 gives 20154.
        // Without a Content-Length, reading goes on until 5 s pass with no data.
        qsizetype need = -1;
        while ((need < 0 || page.size() < need) && socket.waitForReadyRead(5000)) {
            page += socket.readAll();
            const qsizetype end = page.indexOf("\r\n\r\n");
            static const QRegularExpression length(
                QStringLiteral("Content-Length: (\\d+)"), QRegularExpression::CaseInsensitiveOption);
            const auto m = length.match(QString::fromLatin1(page.left(end)));
            if (end >= 0 && m.hasMatch())
                need = end + 4 + m.captured(1).toLongLong();
        }
        times.push_back(t.nsecsElapsed() / 1e6);
        // Counts the occurrences of "/small/" in the page; there must be exactly 60.
        if (!page.startsWith("HTTP/1.1 200") || page.count("/small/") != 60) {
            qWarning("%s", page.left(400).constData());
            state.SkipWithError("the page does not show 60 photos");
            break;
        }
        state.SetIterationTime(times.back() / 1000.0);
    }
    state.counters["p50_ms"] = percentile(times, 0.5);
    state.counters["p99_ms"] = percentile(times, 0.99);
}
BENCHMARK(UploadPage60)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The QCoreApplication supplies the event loop that QProcess, QTcpSocket and the sessions
    // depend on.
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
