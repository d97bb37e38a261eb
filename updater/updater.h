// Renovo's decision and download steps, without the window: check the
// site's version text, ask, download the setup program into download/,
// end the booth and start the setup. The window only shows the progress
// this class reports and forwards the cancel button to it.
#pragma once

#include "filecommit.h"
#include "renovo_cmdline.h"
#include "setupcheck.h"
#include "updatecheck.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QNetworkReply;

namespace renovo {

class Updater : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        NoUpdate, // the site's version is not newer
        Declined, // the user answered No
        Cancelled, // cancel button or window closed
        Installed, // booth ended, setup started
        Refused, // unusable site or setup address, or newer but no public key; nothing downloaded
        CheckFailed, // version text unreachable, empty or unreadable
        DownloadFailed, // no complete file; nothing was ended or started
        Untrusted, // no valid signature, or not a program; removed, nothing ended or started
        SetupNotStarted // booth ended, but the setup program did not start
    };
    Q_ENUM(Outcome)

    struct Hooks {
        std::function<bool()> askToUpdate; // true: Yes
        std::function<void(const QString& programName)> endProgram; // end the booth by name
        std::function<bool(const QString& path, const QString& workingFolder)> startProgram;
    };

    struct ProgressBar {
        int maximum = 0; // 0: size unknown, busy bar
        int value = 0;
    };

    // publicKey: the operator's minisign public key line; a setup program
    // is started only with a valid signature made with it.
    Updater(QString appFolder, QString site, QString publicKey, UpdaterArguments args, Hooks hooks,
        QObject* parent = nullptr);
    ~Updater() override;

    // No data for this long ends a fetch as failed.
    void setTransferTimeout(int milliseconds) { m_transferTimeout = milliseconds; }
    // Where the setup program is saved; <appFolder>/download unless set.
    void setDownloadFolder(QString folder) { m_downloadFolder = std::move(folder); }

    // Starts the version check; finished() follows once, always queued.
    void start();
    // Ends the check or the download; an older file in download/ stays as it was.
    void cancel();

    QString targetPath() const { return m_targetPath; }
    qint64 bytesWritten() const { return m_written; }
    qint64 expectedBytes() const { return m_expected; } // -1: no Content-Length
    bool downloadComplete() const { return m_complete; }
    QString percentText() const;
    ProgressBar progressBar() const;

    static int exitCode(Outcome outcome);

signals:
    void downloadStarted();
    void progressChanged();
    void finished(renovo::Updater::Outcome outcome);

private:
    QNetworkReply* get(const QUrl& url);
    void onVersionText();
    void fetchSignature();
    void onSignature();
    void startDownload();
    void readLength();
    void onDownloadData();
    void onDownloadFinished();
    bool trusted();
    void install();
    void finish(Outcome outcome);
    void dropReply();

    QString m_appFolder;
    QString m_site;
    QString m_publicKeyLine;
    std::optional<PublicKey> m_publicKey;
    QString m_downloadFolder;
    QByteArray m_signature;
    UpdaterArguments m_args;
    Hooks m_hooks;
    int m_transferTimeout = 30000;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<kf::CommitStream> m_file;
    QString m_targetPath;
    qint64 m_written = 0;
    qint64 m_expected = -1;
    bool m_complete = false;
    bool m_finished = false;
    bool m_installing = false;
};

} // namespace renovo
