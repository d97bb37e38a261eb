/*
 * A blocking FTP client built on one libcurl easy handle, created in the constructor and freed by
 * close(). Every command resets the handle in prepare(), adds its own options and calls perform(),
 * which turns a curl failure into text. open() must succeed first: the other commands check open_
 * and fail without it. Cancelling works through the progress callback, which reads the caller's
 * atomic flag during each transfer.
 */
#include "ftpclient.h"

#include <QFile>
#include <QUrl>
#include <curl/curl.h>

namespace kf::album {

namespace {

// curl_ is held as void* in the header, so this cast back is the only place that needs the CURL
// type.
CURL* handle(void* p)
{
    return static_cast<CURL*>(p);
}

// libcurl calls this while a command runs. A non-zero return aborts it with
// CURLE_ABORTED_BY_CALLBACK. A null flag never cancels.
int onProgress(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancel = static_cast<const std::atomic_bool*>(flag);
    return cancel && cancel->load() ? 1 : 0;
}

size_t collect(char* data, size_t size, size_t count, void* out)
{
    // Returning the full byte count keeps libcurl going; returning fewer bytes would make it abort
    // the listing.
    static_cast<QByteArray*>(out)->append(data, qsizetype(size * count));
    return size * count;
}

size_t readFile(char* data, size_t size, size_t count, void* file)
{
    const qint64 n = static_cast<QFile*>(file)->read(data, qint64(size * count));
    // A read error aborts the upload. A return of 0 at end of file tells libcurl the upload is
    // complete.
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

struct GlobalInit {
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

} // namespace

FtpClient::FtpClient(FtpSettings settings, const std::atomic_bool* cancel)
    : settings_(std::move(settings))
    , cancel_(cancel)
{
    // A function-local static, so curl_global_init runs once, when the first client is
    // constructed. C++ makes that first initialisation thread-safe.
    static GlobalInit init;
    // This can yield null. open() checks for it and the other commands fail through open_.
    curl_ = curl_easy_init();
}

FtpClient::~FtpClient()
{
    close();
}

QByteArray FtpClient::url(const QString& folder, const QString& name) const
{
    QString host = settings_.host;
    // A bare IPv6 literal needs brackets in a URL: "::1" becomes "[::1]".
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QByteArray u = "ftp://" + host.toUtf8() + ':' + QByteArray::number(settings_.port) + '/';
    if (!folder.isEmpty())
        u += QUrl::toPercentEncoding(folder) + '/';
    if (!name.isEmpty())
        u += QUrl::toPercentEncoding(name);
    return u;
}

void FtpClient::prepare(const QByteArray& url)
{
    CURL* c = handle(curl_);
    // A reset keeps the connection cache: the next command reuses the
    // logged-in control connection.
    curl_easy_reset(c);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // libcurl copies string options when they are set, so the temporary UTF-8 buffers may die
    // right after this call.
    curl_easy_setopt(c, CURLOPT_USERNAME, settings_.user.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, settings_.password.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 1L);
    // Try asks for TLS but carries on in plain text when the server refuses it. Require fails
    // instead, and Off never asks.
    curl_easy_setopt(c, CURLOPT_USE_SSL,
        settings_.tls == FtpTls::Require   ? long(CURLUSESSL_ALL)
            : settings_.tls == FtpTls::Off ? long(CURLUSESSL_NONE)
                                           : long(CURLUSESSL_TRY));
    // Connecting may take 10 s and each server reply 30 s. A transfer slower than 1 byte/s for 30
    // s is aborted.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 30L);
    // Keeps libcurl from using signals for its timeouts, which matters because the client runs on
    // a background thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // The progress callback, and with it cancelling, only runs when progress reporting is switched
    // on.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, cancel_);
    // Cleared so perform() cannot report an earlier command's message. When curl leaves it empty,
    // perform() falls back to curl_easy_strerror.
    errorBuffer_[0] = 0;
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer_);
}

int FtpClient::perform(QString* error)
{
    const CURLcode rc = curl_easy_perform(handle(curl_));
    if (rc != CURLE_OK) {
        const QString text
            = QStringLiteral("%1 (%2)")
                  .arg(QString::fromUtf8(errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(rc)))
                  .arg(int(rc));
        if (error)
            *error = text;
        // A cancel, the callback's abort, still fills *error but is not logged as a warning.
        if (rc != CURLE_ABORTED_BY_CALLBACK)
            qWarning("FTP: %s", qPrintable(text));
    }
    return rc;
}

bool FtpClient::open(QString* error)
{
    if (!curl_) {
        if (error)
            *error = QStringLiteral("no curl handle");
        return false;
    }
    prepare(url({}));
    // With no body wanted and only the root URL, perform() just connects and logs in.
    curl_easy_setopt(handle(curl_), CURLOPT_NOBODY, 1L);
    open_ = perform(error) == CURLE_OK;
    return open_;
}

bool FtpClient::ensureFolder(const QString& folder)
{
    if (!open_)
        return false;
    prepare(url(folder));
    curl_easy_setopt(handle(curl_), CURLOPT_NOBODY, 1L);
    // Missing folders are created; the RETRY mode tries the change of folder again when creating
    // one fails.
    curl_easy_setopt(handle(curl_), CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    return perform(nullptr) == CURLE_OK;
}

QSet<QString> FtpClient::list(const QString& folder, bool* ok)
{
    QSet<QString> names;
    QByteArray body;
    bool done = false;
    if (open_) {
        prepare(url(folder));
        // Asks for names only (NLST), one per line, collected into body.
        curl_easy_setopt(handle(curl_), CURLOPT_DIRLISTONLY, 1L);
        curl_easy_setopt(handle(curl_), CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(handle(curl_), CURLOPT_WRITEDATA, &body);
        done = perform(nullptr) == CURLE_OK;
    }
    if (done) {
        for (const QByteArray& line : body.split('\n')) {
            const QString name = QString::fromUtf8(line.trimmed());
            if (!name.isEmpty())
                names.insert(name.section(QLatin1Char('/'), -1));
        }
    }
    if (ok)
        *ok = done;
    return names;
}

bool FtpClient::put(const QString& localPath, const QString& folder, const QString& name, QString* error)
{
    if (!open_)
        return false;
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    prepare(url(folder, name));
    CURL* c = handle(curl_);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readFile);
    curl_easy_setopt(c, CURLOPT_READDATA, &file);
    // The local file's size is given in advance for the upload.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    return perform(error) == CURLE_OK;
}

void FtpClient::close()
{
    if (curl_) {
        // Cleaning up the handle sends QUIT on the cached connection.
        curl_easy_cleanup(handle(curl_));
        // Nulling the handle makes a second close(), as from the destructor, harmless. It also
        // means open() on this object fails with "no curl handle" afterwards.
        curl_ = nullptr;
    }
    open_ = false;
}

} // namespace kf::album
