/*
 * Runs one upload as a chain of callbacks on the event loop: greeting, sign-in, FTP open and
 * folder listing, conversion of every bitmap to two JPEGs, FTP upload, and registration in
 * batches, then goodbye. Each stage's completion starts the next, and every exit goes through end,
 * which runs at most once. FTP work runs on one thread at a time via runFtp, and conversions run
 * in background_. cancel_ and tcpLost_ are atomics read by those threads so they can stop between
 * files.
 */
#include "transfer.h"

#include "imageio.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>

namespace kf::album {

namespace {

constexpr int kSaveTypeJpeg = 8;
// Each file gets up to four put attempts, each under a freshly drawn name.
constexpr int kTriesPerFile = 4;
const QSize kSmallSize(120, 90);

bool writeScratch(const QString& path, const QByteArray& bytes)
{
    // Work copies live only for this transfer: a plain write suffices.
    QFile f(path);
    // An empty buffer counts as a failure, so an image that could not be encoded is reported as an
    // error rather than written as an empty file.
    return !bytes.isEmpty() && f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

Transfer::Transfer(AlbumSettings settings, UploadRequest request, AlbumPrompts& prompts, QObject* parent)
    : QObject(parent)
    , settings_(std::move(settings))
    , request_(std::move(request))
    , prompts_(prompts)
    , clock_([] { return QDateTime::currentDateTime(); })
    , random_([] { return int(QRandomGenerator::global()->bounded(100000, 1000000)); })
{
    // Only records the loss; the FTP job checks it between files, and afterUpload fails the upload
    // because of it.
    connect(&connection_, &AlbumConnection::lost, this, [this] { tcpLost_ = true; });
}

Transfer::~Transfer()
{
    // Setting cancel_ first lets the FTP client and the upload loop stop early, so the waits below
    // do not last a whole upload.
    cancel_ = true;
    background_.cancel();
    background_.waitForFinished();
    waitForFtp();
}

void Transfer::runFtp(std::function<void()> job, std::function<void()> done)
{
    // Only one FTP thread exists at a time: the previous one must have finished before reset
    // deletes it.
    waitForFtp();
    ftpThread_.reset(QThread::create(std::move(job)));
    // Queued, so done runs on this object's thread after the job has returned, and results the job
    // wrote are complete.
    connect(ftpThread_.get(), &QThread::finished, this, std::move(done), Qt::QueuedConnection);
    ftpThread_->start();
}

void Transfer::waitForFtp()
{
    if (ftpThread_)
        ftpThread_->wait();
}

QString Transfer::albumName() const
{
    return request_.albumId.isEmpty() ? texts::kDefaultAlbum : request_.albumName;
}

void Transfer::start()
{
    // Checking ended_ as well keeps a finished object from starting again.
    if (running_ || ended_)
        return; // one transfer per object
    running_ = true;
    connection_.open(settings_.server.host(), settings_.server.port(),
        [this](const AlbumConnection::Result& r) { onGreeting(r); });
}

void Transfer::cancel()
{
    if (!running_ || cancel_)
        return;
    qWarning("upload: cancelled by the customer");
    cancel_ = true;
    background_.cancel();
    // Aborting a pending request makes its callback arrive with status Cancelled, which ends the
    // transfer through endIfTcpFailed.
    if (connection_.isBusy())
        connection_.abort();
}

bool Transfer::endIfTcpFailed(const AlbumConnection::Result& r)
{
    // Error shows the connection's own message and ends without the generic failure message.
    // Timeouts and closed connections end through fail, which shows only the generic one.
    switch (r.status) {
    case AlbumConnection::Status::Ok:
        return false;
    case AlbumConnection::Status::Error:
        prompts_.inform(texts::kTcpErrorTitle, r.error);
        end(Outcome::Failed);
        return true;
    case AlbumConnection::Status::Cancelled:
        end(Outcome::Cancelled);
        return true;
    case AlbumConnection::Status::TimedOut:
    case AlbumConnection::Status::Closed:
        break;
    }
    fail();
    return true;
}

void Transfer::onGreeting(const AlbumConnection::Result& r)
{
    if (endIfTcpFailed(r))
        return;
    // The stamp is taken once per upload; every registration's check code is derived from it.
    stamp_ = postStamp(clock_());
    checkCode_.clear();
    connection_.request(signInRequest(request_.user, request_.password),
        [this](const AlbumConnection::Result& r) { onSignIn(r); });
}

void Transfer::onSignIn(const AlbumConnection::Result& r)
{
    if (endIfTcpFailed(r))
        return;
    const QString code = replyCode(r.text);
    const auto account = uploadAccount(r.text);
    // A sign-in that reports success but carries no usable account is also treated as an unknown
    // error.
    if (code != QLatin1String(kSignedIn) || !account) {
        if (code == QLatin1String(kNoSuchUser))
            prompts_.inform(settings_.siteName + QStringLiteral("提示"), texts::kNoSuchUser);
        else if (code == QLatin1String(kWrongPassword))
            prompts_.inform(settings_.siteName + QStringLiteral("提示"), texts::kWrongPassword);
        else
            prompts_.inform({}, texts::kUnknownError);
        connection_.close();
        // Ends through end rather than fail, so the sign-in message is the only one shown.
        end(Outcome::Failed);
        return;
    }
    account_ = *account;
    openFtp();
}

void Transfer::step()
{
    // Cycles 0, 10, …, 100, then back to 0 on the next step. Total is two files per photo, so 3
    // photos give 6.
    activity_ = activity_ <= 90 ? activity_ + 10 : 0;
    emit progress(activity_, sentFiles_, int(photos_.size()) * 2);
}

void Transfer::openFtp()
{
    FtpSettings ftp;
    ftp.host = settings_.server.host();
    ftp.port = settings_.ftpPort;
    ftp.user = settings_.server.ftpUser();
    ftp.password = settings_.server.ftpPassword();
    ftp.tls = settings_.ftpTls;
    ftp_ = std::make_unique<FtpClient>(ftp, &cancel_);
    const QString folder = request_.user;
    // Shared between the job on the FTP thread and the done callback. An empty folder name means
    // the login folder, which is what is used when ensureFolder fails.
    auto dir = std::make_shared<QString>();
    auto names = std::make_shared<QSet<QString>>();
    runFtp(
        [this, folder, dir, names] {
            // On a failed login the job returns early, and done detects it through isOpen.
            if (!ftp_->open())
                return;
            // The account's folder; when it can be neither found nor made the
            // photos go to the login folder.
            if (ftp_->ensureFolder(folder))
                *dir = folder;
            else
                qWarning(
                    "FTP: folder of account %s not available, using the login folder", qPrintable(folder));
            *names = ftp_->list(*dir);
        },
        [this, dir, names] {
            if (cancel_) {
                end(Outcome::Cancelled);
                return;
            }
            if (!ftp_->isOpen()) {
                prompts_.inform(texts::kNetworkErrorTitle, texts::kFtpFailed);
                end(Outcome::Failed);
                return;
            }
            remoteDir_ = *dir;
            // The listing of names already on the server; uploadFiles draws remote names until one
            // is not in it.
            remoteNames_ = *names;
            step();
            prepareImages();
        });
}

void Transfer::prepareImages()
{
    QDir source(request_.folder);
    QStringList files;
    // Takes the .bmp files directly in the folder, any letter case and hidden ones too, sorted by
    // name so the index i given to photoBase is stable.
    for (const QFileInfo& info : source.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (info.suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0)
            files.append(info.fileName());
    }
    if (files.isEmpty()) {
        prompts_.inform(texts::kHintTitle, texts::kNoFiles);
        fail();
        return;
    }
    // Created under QDir::tempPath, which follows TMPDIR; the cancel test relies on that.
    work_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kinfolio-upload-XXXXXX"));
    if (!work_->isValid()) {
        qWarning("upload: no work folder: %s", qPrintable(work_->errorString()));
        fail();
        return;
    }
    QStringList taken;
    photos_.clear();
    QStringList sources;
    for (int i = 0; i < files.size(); ++i) {
        // taken collects the bases already given out, so two source names that would map to the
        // same base still get distinct files.
        const QString base = photoBase(files[i], i, &taken);
        photos_.append({work_->filePath(base + QStringLiteral("a.jpg")),
            work_->filePath(base + QStringLiteral("a") + QString::number(i) + QStringLiteral(".jpg"))});
        sources.append(source.filePath(files[i]));
    }
    emit progress(activity_, 0, int(photos_.size()) * 2);

    auto errors = std::make_shared<QStringList>();
    auto mutex = std::make_shared<QMutex>();
    // Connected before background_.start, so a batch that finishes at once is not missed, and
    // single-shot so a later batch cannot trigger it again.
    connect(
        &background_, &BackgroundBatch::finished, this,
        [this, errors] {
            if (cancel_) {
                end(Outcome::Cancelled);
                return;
            }
            if (!errors->isEmpty()) {
                qWarning("upload: %s", qPrintable(errors->join(QStringLiteral("; "))));
                fail();
                return;
            }
            step();
            uploadFiles();
        },
        Qt::SingleShotConnection);
    // The background items work on this copy and never touch photos_ itself.
    const QList<Photo> photos = photos_;
    background_.start(int(photos.size()), [photos, sources, errors, mutex](int i) {
        QString error;
        const QImage image = loadImage(sources[i], &error);
        bool ok = !image.isNull();
        if (ok) {
            ok = writeScratch(photos[i].full, encodeImage(image, kSaveTypeJpeg, &error))
                && writeScratch(photos[i].small,
                    encodeImage(image.scaled(kSmallSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                        kSaveTypeJpeg, &error));
        }
        if (!ok) {
            // Items run in parallel, so appends to the shared error list are serialised.
            QMutexLocker lock(mutex.get());
            errors->append(sources[i] + QStringLiteral(": ")
                + (error.isEmpty() ? QStringLiteral("not written") : error));
        }
    });
}

void Transfer::uploadFiles()
{
    const QList<Photo> photos = photos_;
    const QString counter = account_.counter;
    auto sent = std::make_shared<QList<SentPhoto>>();
    auto failed = std::make_shared<bool>(false);
    auto job = [this, photos, counter, sent, failed] {
        // Returns false without marking a failure when cancelled or when the album connection was
        // lost; only four failed puts set failed.
        auto putOne = [&](const QString& local, QString* remote) {
            const QString localName = QFileInfo(local).fileName();
            for (int attempt = 0; attempt < kTriesPerFile; ++attempt) {
                if (cancel_ || tcpLost_)
                    return false;
                QString name;
                do {
                    name = remoteName(localName, counter, random_());
                } while (remoteNames_.contains(name));
                QString error;
                if (ftp_->put(local, remoteDir_, name, &error)) {
                    remoteNames_.insert(name);
                    *remote = name;
                    // Queued to this object's thread, so the counter and the progress signal
                    // change only there.
                    QMetaObject::invokeMethod(this, [this] {
                        ++sentFiles_;
                        step();
                    });
                    return true;
                }
                if (cancel_)
                    return false;
                qWarning(
                    "FTP: %s not sent (try %d): %s", qPrintable(localName), attempt + 1, qPrintable(error));
            }
            *failed = true;
            return false;
        };
        for (const Photo& photo : photos) {
            SentPhoto s;
            // The first photo whose full or small copy cannot be sent stops the loop. The photos
            // already in sent are still registered, and a small copy is never sent without its
            // full one.
            if (!putOne(photo.full, &s.full) || !putOne(photo.small, &s.small))
                break;
            sent->append(s);
        }
        ftp_->close();
    };
    runFtp(job, [this, sent, failed] {
        sent_ = *sent;
        fileFailed_ = *failed;
        afterUpload();
    });
}

void Transfer::afterUpload()
{
    if (cancel_) {
        end(Outcome::Cancelled);
        return;
    }
    // Only informs: the photos that did arrive are still registered, and registerNext later fails
    // the upload because fileFailed_ is set.
    if (fileFailed_)
        prompts_.inform(texts::kFileFailedTitle, texts::kFileFailed);
    if (tcpLost_ || !connection_.isConnected()) {
        qWarning("upload: the album connection was lost");
        fail();
        return;
    }
    batches_ = registrationBatches(sent_);
    batch_ = 0;
    registerNext();
}

void Transfer::registerNext()
{
    if (batch_ >= batches_.size()) {
        // Success needs every file sent, every batch accepted, and no photo left out; otherwise
        // the upload fails once the batches are done.
        if (fileFailed_ || !allRegistered_ || sent_.size() < photos_.size())
            fail();
        else
            end(Outcome::Succeeded);
        return;
    }
    const QString block = blockForAlbum(account_.userBlock, request_.albumId);
    // Recomputed for every batch from the same stamp and block, so each request carries the same
    // check code.
    checkCode_ = album::checkCode(stamp_, block);
    const QString text = registerRequest(checkCode_, block, request_.user, batches_[batch_]);
    connection_.request(
        text,
        [this](const AlbumConnection::Result& r) {
            // Counts the batch text's '?' characters as its photos; registered_ grows by this only
            // when the batch is accepted.
            const int photosInBatch = int(batches_[batch_].count(QLatin1Char('?')));
            // Advanced before any branch, so an answered question moves on to the next batch
            // rather than repeating this one.
            ++batch_;
            if (r.status == AlbumConnection::Status::TimedOut) {
                allRegistered_ = false;
                if (!prompts_.askOkCancel(texts::kRegisterTitle, texts::kRegisterTimeout)) {
                    // On Cancel after a timeout the connection is closed first, so end does not
                    // wait for a goodbye on a connection that stopped answering.
                    connection_.close();
                    fail();
                    return;
                }
            } else if (r.status != AlbumConnection::Status::Ok) {
                endIfTcpFailed(r);
                return;
            } else if (replyCode(r.text) == QLatin1String(kRegistrationRefused)) {
                allRegistered_ = false;
                if (!prompts_.askOkCancel(texts::kRegisterTitle, texts::kRegisterRefused)) {
                    fail();
                    return;
                }
            } else {
                // Only the first reply that yields a token sets it; later tokens are ignored.
                registered_ += photosInBatch;
                // Every request of the upload carries the same query code,
                // so the service names the same upload each time.
                if (token_.isEmpty())
                    token_ = registrationToken(r.text);
            }
            step();
            registerNext();
        },
        true);
}

void Transfer::fail()
{
    // Marks that the generic failure message is to be shown; paths that already showed their own
    // message call end directly.
    sayFailed_ = true;
    end(Outcome::Failed);
}

void Transfer::end(Outcome outcome)
{
    if (ended_)
        return;
    ended_ = true;
    // A cancel at any point overrides the outcome a stage reported.
    if (cancel_)
        outcome = Outcome::Cancelled;
    outcome_ = outcome;
    if (outcome != Outcome::Succeeded) {
        // A failed or cancelled upload exposes no check code and no token.
        checkCode_.clear();
        token_.clear();
    }
    auto finish = [this, outcome] {
        work_.reset(); // removes the work folder and everything in it
        if (outcome == Outcome::Failed && sayFailed_)
            prompts_.inform(texts::kHintTitle, texts::kUploadFailed);
        else if (outcome == Outcome::Cancelled)
            prompts_.inform(texts::kHintTitle, texts::kUploadCancelled);
        running_ = false;
        emit finished(outcome);
    };
    // The FTP client is closed by the job that used it; one still open
    // (a failure before the upload) is closed here, off the UI thread.
    background_.cancel();
    // Both waits come before closing the FTP client, so no job or conversion is still using it or
    // the work folder.
    background_.waitForFinished();
    waitForFtp();
    if (ftp_)
        ftp_->close();
    // Goodbye is sent only over a live connection and without a cancel; finish then runs from its
    // callback.
    if (cancel_ || !connection_.isConnected()) {
        connection_.close();
        finish();
    } else {
        connection_.goodbye(finish);
    }
}

} // namespace kf::album
