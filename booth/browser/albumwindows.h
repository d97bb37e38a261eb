#pragma once

// What the photo browser needs from the rest of the booth: the album windows
// behind its OK button and the main window it hides. Both are interfaces, so
// the browser's logic runs in tests with fakes.

#include "shell/operatorconfig.h"

#include <QString>

class QWidget;

namespace kf::browser {

// Where the album service is: host and TCP port, and the FTP account the
// upload uses; built from the operator's album settings.
struct AlbumServer {
    QString host;
    int port = 0;
    QString ftpUser;
    QString ftpPassword;
};

// The album server of the operator's settings (data/operator.ini).
inline AlbumServer albumServerOf(const OperatorConfig& config)
{
    return {config.albumHost, config.albumPort, config.ftpUser, config.ftpPassword};
}

struct SignIn {
    bool succeeded = false;
    QString user;
    QString pass;
    bool chooseAlbum = false; // "选择相册" ticked
};

struct AlbumChoice {
    bool chosen = false;
    QString albumId;
    QString albumName;
};

struct UploadOrder {
    QString user;
    QString pass;
    QString folder; // the upload folder; everything in it is sent
    QString albumId; // empty: the default album
    QString albumName;
    AlbumServer server;
};

// The sign-in, album chooser and upload windows, each shown modally over
// owner.
class AlbumWindows {
public:
    virtual ~AlbumWindows() = default;
    virtual SignIn signIn(QWidget* owner, const AlbumServer& server) = 0;
    virtual AlbumChoice chooseAlbum(QWidget* owner, const SignIn& account, const AlbumServer& server) = 0;
    // True when the upload finished (the browser then closes).
    virtual bool upload(QWidget* owner, const UploadOrder& order) = 0;
};

// The main window while the browser is shown: hidden, its live camera
// paused; shown again and resumed when the browser closes.
class BrowserHost {
public:
    virtual ~BrowserHost() = default;
    virtual void hideMain() = 0;
    virtual void showMain() = 0;
};

} // namespace kf::browser
