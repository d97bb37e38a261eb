#pragma once

// One upload of the customer's photos: sign-in on the album connection, FTP
// login and the account's folder, a JPEG and a 120 x 90 JPEG of every bitmap
// in the upload folder (made on all cores in a private work folder that is
// removed afterwards), every file sent under a new random name that is not
// yet on the server, registration of the sent photos in requests of at most
// 15, goodbye. Runs on the event loop; the slow parts run in the background.

#include "albumconnection.h"
#include "albumprompts.h"
#include "backgroundbatch.h"
#include "ftpclient.h"
#include "protocol.h"
#include "serverconfig.h"

#include <QDateTime>
#include <QObject>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

namespace kf::album {

struct UploadRequest {
    QString user; // PGet_User
    QString password; // PGet_Pass
    QString folder; // PGet_Folder: every *.bmp directly in it is sent
    QString albumId; // empty: the account's default album
    QString albumName;
};

class Transfer : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Succeeded, // every photo sent and registered: show the notice
        Failed, // a message said so
        Cancelled
    };

    Transfer(AlbumSettings settings, UploadRequest request, AlbumPrompts& prompts, QObject* parent = nullptr);
    ~Transfer() override;

    // Injected for tests and the benchmark.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    void setWaitMs(int ms) { connection_.setWaitMs(ms); }
    // The random part of remote names (100000..999999); called on a
    // background thread.
    void setRandom(std::function<int()> random) { random_ = std::move(random); }

    void start();
    // Stops within a second; the outcome is Cancelled.
    void cancel();

    bool isRunning() const { return running_; }
    Outcome outcome() const { return outcome_; }
    QString checkCode() const { return checkCode_; }
    // The lookup token the service gave the registered upload; empty when it
    // gave none (older services) or the upload did not succeed.
    QString token() const { return token_; }
    // The album the notice names: the chosen one or the default album.
    QString albumName() const;
    int photosRegistered() const { return registered_; }

signals:
    // activity: 0..100, advances by 10 with every step; sent of total files.
    void progress(int activity, int sent, int total);
    void finished(kf::album::Transfer::Outcome outcome);

private:
    struct Photo {
        QString full;
        QString small;
    };
    void onGreeting(const AlbumConnection::Result& r);
    void onSignIn(const AlbumConnection::Result& r);
    void openFtp();
    void prepareImages();
    void uploadFiles();
    void afterUpload();
    void registerNext();
    // Ends as failed with "上传失败!".
    void fail();
    void end(Outcome outcome);
    bool endIfTcpFailed(const AlbumConnection::Result& r);
    // Runs job on the FTP thread, then done on this object's thread.
    void runFtp(std::function<void()> job, std::function<void()> done);
    void waitForFtp();
    void step();

    AlbumSettings settings_;
    UploadRequest request_;
    AlbumPrompts& prompts_;
    std::function<QDateTime()> clock_;
    std::function<int()> random_;

    AlbumConnection connection_;
    std::unique_ptr<FtpClient> ftp_;
    std::unique_ptr<QTemporaryDir> work_;
    QString remoteDir_;
    QSet<QString> remoteNames_;
    UploadAccount account_;
    QString stamp_;
    QString checkCode_;
    QString token_;
    QList<Photo> photos_;
    QList<SentPhoto> sent_;
    QStringList batches_;
    int batch_ = 0;
    int registered_ = 0;
    bool allRegistered_ = true;
    bool fileFailed_ = false;
    QString conversionError_;
    int activity_ = 0;
    int sentFiles_ = 0;
    bool running_ = false;
    bool ended_ = false;
    bool sayFailed_ = false;
    Outcome outcome_ = Outcome::Failed;
    std::atomic_bool cancel_ {false};
    std::atomic_bool tcpLost_ {false};
    // The FTP commands run on a thread of their own at normal priority: the
    // connection mostly waits, and must not starve behind other work.
    std::unique_ptr<QThread> ftpThread_;
    // Last: destroyed first, so that no background item outlives the
    // members it uses.
    BackgroundBatch background_;
};

} // namespace kf::album
