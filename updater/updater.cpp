/*
 * Runs one update attempt as a chain of network replies. start fetches the version text, and
 * onVersionText compares it and asks the user. onSignature keeps the .minisig file. The setup
 * program then streams into a commit file, is renamed into place, is checked by trusted and is
 * made executable before install starts it. Only one reply is in flight at a time, held in
 * m_reply; each finished handler takes it, clears m_reply and schedules its deletion. Every path
 * ends in finish, which acts only on its first call, so errors, cancel and late signals report one
 * outcome.
 */
#include "updater.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <limits>

Q_LOGGING_CATEGORY(lcRenovo, "renovo")

namespace renovo {
namespace {

// Byte caps: the progress handlers abort a reply that grows past them, and its finished handler
// then fails it.
constexpr qint64 kMaxVersionText = 64 * 1024;
constexpr qint64 kMaxSignature = 64 * 1024;
constexpr int kMaxRedirects = 10;

int statusOf(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

Updater::Updater(
    QString appFolder, QString site, QString publicKey, UpdaterArguments args, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_appFolder(std::move(appFolder))
    , m_site(std::move(site))
    , m_publicKeyLine(std::move(publicKey))
    , m_downloadFolder(QDir(m_appFolder).filePath(QStringLiteral("download")))
    , m_args(std::move(args))
    , m_hooks(std::move(hooks))
{
}

Updater::~Updater()
{
    dropReply();
}

// Only outcomes where nothing went wrong give 0; Refused, CheckFailed, DownloadFailed, Untrusted
// and SetupNotStarted give 1.
int Updater::exitCode(Outcome outcome)
{
    switch (outcome) {
    case Outcome::NoUpdate:
    case Outcome::Declined:
    case Outcome::Cancelled:
    case Outcome::Installed:
        return 0;
    default:
        return 1;
    }
}

QNetworkReply* Updater::get(const QUrl& url)
{
    QNetworkRequest request(url);
    // Refuses redirects from https to http and allows at most kMaxRedirects hops.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(m_transferTimeout);
    // Bytes as they are sent, so that Content-Length counts what is written.
    request.setRawHeader("Accept-Encoding", "identity");
    return m_network.get(request);
}

void Updater::start()
{
    const QUrl versionUrl = versionTextUrl(m_site);
    const auto fileName = downloadFileName(m_args.downloadAddress);
    // Refused before any network traffic, so a bad configuration never downloads anything.
    if (versionUrl.isEmpty() || !fileName) {
        qCWarning(lcRenovo) << "unusable site or setup address:" << m_site << m_args.downloadAddress;
        finish(Outcome::Refused);
        return;
    }
    m_targetPath = QDir(m_downloadFolder).filePath(*fileName);
    m_reply = get(versionUrl);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > kMaxVersionText && m_reply)
            m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, &Updater::onVersionText);
}

void Updater::onVersionText()
{
    // Each finished handler takes the reply and clears m_reply first, so a second signal or a
    // later cancel finds nothing to act on.
    QNetworkReply* reply = m_reply;
    if (!reply || m_finished)
        return;
    // deleteLater rather than delete, because this runs inside the reply's own signal and the
    // reply is still read below.
    reply->deleteLater();
    m_reply = nullptr;
    if (reply->error() != QNetworkReply::NoError || statusOf(reply) != 200) {
        qCWarning(lcRenovo) << "version text not fetched:" << statusOf(reply) << reply->errorString();
        finish(Outcome::CheckFailed);
        return;
    }
    const auto web = parseVersionText(reply->readAll());
    if (!web) {
        qCWarning(lcRenovo) << "version text unreadable";
        finish(Outcome::CheckFailed);
        return;
    }
    const Version local {m_args.major, m_args.minor, m_args.revision};
    if (!isNewer(*web, local)) {
        finish(Outcome::NoUpdate);
        return;
    }
    // Without the operator's key no download could ever be trusted: ask nothing.
    m_publicKey = parsePublicKey(m_publicKeyLine);
    if (!m_publicKey) {
        qCWarning(lcRenovo) << "a newer version is announced, but there is no usable public key"
                               " (update/publickey) to check it with:"
                            << m_publicKeyLine;
        finish(Outcome::Refused);
        return;
    }
    // A missing question hook counts as No.
    if (!m_hooks.askToUpdate || !m_hooks.askToUpdate()) {
        finish(Outcome::Declined);
        return;
    }
    // If cancel ran while the question was open, the run has already finished and nothing more is
    // fetched.
    if (!m_finished)
        fetchSignature();
}

// The signature first: without one the setup program is not worth fetching.
void Updater::fetchSignature()
{
    // StrictMode leaves a malformed address invalid; the failed reply then ends the run as
    // Untrusted.
    m_reply = get(QUrl(m_args.downloadAddress.trimmed() + QStringLiteral(".minisig"), QUrl::StrictMode));
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > kMaxSignature && m_reply)
            m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, &Updater::onSignature);
}

void Updater::onSignature()
{
    QNetworkReply* reply = m_reply;
    if (!reply || m_finished)
        return;
    reply->deleteLater();
    m_reply = nullptr;
    // An empty body counts as no signature, like an error status.
    m_signature = reply->readAll();
    if (reply->error() != QNetworkReply::NoError || statusOf(reply) != 200 || m_signature.isEmpty()) {
        qCWarning(lcRenovo) << "no signature for the setup program:" << reply->url().toString()
                            << statusOf(reply) << reply->errorString();
        finish(Outcome::Untrusted);
        return;
    }
    startDownload();
}

void Updater::startDownload()
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(m_downloadFolder)) {
        qCWarning(lcRenovo) << "cannot create" << m_downloadFolder;
        finish(Outcome::DownloadFailed);
        return;
    }
    // Written beside the target and renamed over it only when complete.
    m_file = std::make_unique<kf::CommitStream>(m_targetPath);
    QString error;
    if (!m_file->open(&error)) {
        qCWarning(lcRenovo) << error;
        m_file.reset();
        finish(Outcome::DownloadFailed);
        return;
    }
    m_reply = get(QUrl(m_args.downloadAddress.trimmed(), QUrl::StrictMode));
    // Headers arrive before the body, so a known length can size the bar before the first byte.
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        readLength();
        emit progressChanged();
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &Updater::onDownloadData);
    connect(m_reply, &QNetworkReply::finished, this, &Updater::onDownloadFinished);
    emit downloadStarted();
    emit progressChanged();
}

void Updater::readLength()
{
    // Takes the length only once, and only from a 200 response, so headers of redirects or error
    // pages never set it.
    if (m_expected >= 0 || !m_reply || statusOf(m_reply) != 200)
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() >= 0)
        m_expected = length.toLongLong();
}

void Updater::onDownloadData()
{
    if (!m_reply || !m_file)
        return;
    if (statusOf(m_reply) != 200) {
        // The body is drained so the reply does not keep buffering it, and none of it reaches the
        // file.
        m_reply->readAll(); // an error page is no setup program
        return;
    }
    readLength();
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty())
        return;
    QString error;
    if (!m_file->write(data, &error)) {
        qCWarning(lcRenovo) << "write failed:" << error;
        dropReply();
        m_file.reset();
        finish(Outcome::DownloadFailed);
        return;
    }
    m_written += data.size();
    emit progressChanged();
}

void Updater::onDownloadFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply || m_finished)
        return;
    // Data still buffered when the reply finishes is written here; a write failure in that call
    // has already finished the run.
    onDownloadData();
    if (m_finished)
        return;
    reply->deleteLater();
    m_reply = nullptr;
    const int status = statusOf(reply);
    // With a Content-Length the count must match exactly, for example 1000 of 1000; without one
    // any nonzero count passes.
    const bool sizeRight = m_expected >= 0 ? m_written == m_expected : m_written > 0;
    if (reply->error() != QNetworkReply::NoError || status != 200 || !sizeRight || m_written == 0) {
        qCWarning(lcRenovo) << "download incomplete:" << status << reply->errorString() << m_written << "of"
                            << m_expected;
        m_file.reset(); // the partial file goes; an older one stays
        finish(Outcome::DownloadFailed);
        return;
    }
    QString error;
    const bool committed = m_file->commit(&error);
    m_file.reset();
    if (!committed) {
        qCWarning(lcRenovo) << error;
        finish(Outcome::DownloadFailed);
        return;
    }
    // The check reads the committed file at its final path; a rejected file is removed and its
    // folder is synced.
    if (!trusted()) {
        QFile::remove(m_targetPath);
        kf::syncFolderOf(m_targetPath);
        finish(Outcome::Untrusted);
        return;
    }
    QFile target(m_targetPath);
    // Owner execute is always added; group and other get it only where they can read. For example
    // 0644 becomes 0755.
    QFileDevice::Permissions permissions
        = target.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (permissions & QFileDevice::ReadGroup)
        permissions |= QFileDevice::ExeGroup;
    if (permissions & QFileDevice::ReadOther)
        permissions |= QFileDevice::ExeOther;
    if (!target.setPermissions(permissions)) {
        qCWarning(lcRenovo) << "cannot make executable:" << m_targetPath;
        finish(Outcome::DownloadFailed);
        return;
    }
    m_complete = true;
    emit progressChanged();
    install();
}

// The booth is ended only for a signed program this machine can start.
bool Updater::trusted()
{
    QString reason;
    if (!isStartableProgram(m_targetPath, &reason)) {
        qCWarning(lcRenovo) << "the download is no program for this system:" << m_targetPath << reason;
        return false;
    }
    // m_publicKey is always set here, because onVersionText refuses to go on without it.
    switch (verifySignature(m_targetPath, m_signature, *m_publicKey)) {
    case SignatureCheck::Valid:
        return true;
    case SignatureCheck::Malformed:
        qCWarning(lcRenovo) << "the setup program's signature file is unreadable";
        break;
    case SignatureCheck::OtherKey:
        qCWarning(lcRenovo) << "the setup program is signed with another key than update/publickey";
        break;
    case SignatureCheck::Invalid:
        qCWarning(lcRenovo) << "the setup program's signature does not match it";
        break;
    case SignatureCheck::Unreadable:
        qCWarning(lcRenovo) << "cannot read the download to check its signature";
        break;
    }
    return false;
}

void Updater::install()
{
    // From here on cancel is ignored, since the booth is about to be ended.
    m_installing = true;
    // Let the window show the full bar before the booth is ended.
    QCoreApplication::processEvents();
    if (m_hooks.endProgram)
        m_hooks.endProgram(m_args.programName);
    // A missing start hook counts as not started.
    const bool started = m_hooks.startProgram && m_hooks.startProgram(m_targetPath, m_appFolder);
    if (!started)
        qCWarning(lcRenovo) << "setup program did not start:" << m_targetPath;
    finish(started ? Outcome::Installed : Outcome::SetupNotStarted);
}

void Updater::cancel()
{
    if (m_finished || m_installing)
        return;
    dropReply();
    m_file.reset();
    finish(Outcome::Cancelled);
}

void Updater::dropReply()
{
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        // Disconnected before abort, so the finished signal that abort causes reaches no handler.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void Updater::finish(Outcome outcome)
{
    if (m_finished)
        return;
    m_finished = true;
    // Queued, so finished reaches listeners only after the current call returns, even when start
    // fails at once.
    QMetaObject::invokeMethod(
        this, [this, outcome] { emit finished(outcome); }, Qt::QueuedConnection);
}

QString Updater::percentText() const
{
    return renovo::percentText(m_written, m_expected, m_complete);
}

Updater::ProgressBar Updater::progressBar() const
{
    if (m_complete)
        return {1, 1};
    if (m_expected < 0)
        return {0, 0};
    // Scaled down where the size does not fit the bar's range.
    int shift = 0;
    // For example, 5,000,000,000 bytes needs shift 2: the maximum becomes 1,250,000,000 and the
    // value is scaled the same way.
    while ((m_expected >> shift) > std::numeric_limits<int>::max())
        ++shift;
    const auto maximum = static_cast<int>(m_expected >> shift);
    // min keeps the value within the maximum if more bytes arrive than announced.
    return {maximum, static_cast<int>(std::min(m_written, m_expected) >> shift)};
}

} // namespace renovo
