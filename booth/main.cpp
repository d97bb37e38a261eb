// Kinfolio: assembles the booth from its parts. The splash runs first and
// creates the run's folder; then the main window opens with the shooting
// controls mounted on it and the start timer opening the camera and
// starting the updater.

#include "album/accountdlg.h"
#include "album/albumui.h"
#include "browser/thumbswindow.h"
#include "shell/appfolder.h"
#include "shell/cleanup.h"
#include "shell/mainwindow.h"
#include "shell/session.h"
#include "shell/shellactions.h"
#include "shell/signalclose.h"
#include "shell/skin.h"
#include "shell/splashwindow.h"
#include "shooting/shootingui.h"

#include <QApplication>
#include <QImageReader>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <memory>

namespace {

// The splash picture of the installation; without it the splash reveals its
// background colour alone.
QImage splashPicture(const kf::BoothSession& session)
{
    const QString path = session.path(QString::fromLatin1(kf::kSplashPicture));
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull())
        qWarning("Kinfolio: no splash picture in %s: %s", qPrintable(path), qPrintable(reader.errorString()));
    return picture;
}

// The album windows behind the photo browser's OK button: sign-in, the
// album chooser and the upload, with the operator's album settings.
class BoothAlbumWindows : public kf::browser::AlbumWindows {
public:
    explicit BoothAlbumWindows(const kf::BoothSession& session)
        : session_(session)
    {
    }

    kf::browser::SignIn signIn(QWidget* owner, const kf::browser::AlbumServer&) override
    {
        kf::album::Accountdlg dialog(context(), owner);
        dialog.exec();
        return {dialog.Succeeded, dialog.User, dialog.Pass, dialog.XpCheSelPic()};
    }

    kf::browser::AlbumChoice chooseAlbum(
        QWidget* owner, const kf::browser::SignIn& account, const kf::browser::AlbumServer&) override
    {
        const kf::album::AlbumChoice choice = kf::album::chooseAlbum(owner, context(), account.user, account.pass);
        return {choice.AlbumChosen, choice.AlbumId, choice.AlbumName};
    }

    bool upload(QWidget* owner, const kf::browser::UploadOrder& order) override
    {
        return kf::album::runUpload(
            owner, context(), {order.user, order.pass, order.folder, order.albumId, order.albumName});
    }

private:
    // Read afresh for each window, so an operator's change of the settings
    // file takes effect at the next upload.
    kf::album::AlbumContext context() const { return kf::album::albumContext(session_); }

    const kf::BoothSession& session_;
};

// The main window while the photo browser is shown: hidden (its live
// picture pauses with it) and shown again when the browser closes.
class MainWindowAsHost : public kf::browser::BrowserHost {
public:
    explicit MainWindowAsHost(QWidget* window)
        : window_(window)
    {
    }
    void hideMain() override { window_->hide(); }
    void showMain() override
    {
        window_->show();
        window_->activateWindow();
    }

private:
    QWidget* window_;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Standard buttons and dialogs speak the booth's language.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QApplication::setApplicationName(QStringLiteral("Kinfolio"));

    kf::BoothSession session = kf::BoothSession::forInstallation(kf::appFolder());
    std::unique_ptr<kf::MainWindow> mainWindow;

    // SIGTERM and SIGINT take the path of the window's close box.
    kf::SignalClose signalClose([&] {
        if (mainWindow && mainWindow->isVisible()) {
            mainWindow->close();
        } else {
            kf::closeCleanup(session.shootFolder, session.uploadFolder());
            QApplication::exit(0);
        }
    });

    bool folderFailed = false;
    kf::SplashWindow splash(splashPicture(session), [&] {
        // A run killed mid-write (power cut, crash) left its files to be put
        // right before anything reads them.
        kf::recoverRunFolders(session.writablePath(QStringLiteral("PhotoSaved")), session.uploadFolder());
        if (const auto folder = kf::createShootFolder(session.dataFolder)) {
            session.shootFolder = *folder;
        } else {
            folderFailed = true;
        }
    });
    QObject::connect(&splash, &kf::SplashWindow::finished, [&] {
        if (folderFailed) {
            // Without a folder for the photos no photo could be kept: say so
            // instead of taking photos that would be lost.
            QMessageBox::critical(nullptr, QStringLiteral("温馨提示"),
                QStringLiteral("无法创建照片文件夹：\n%1\n请检查该文件夹是否可写。")
                    .arg(session.writablePath(QStringLiteral("PhotoSaved"))));
            QApplication::exit(1);
            return;
        }
        mainWindow = std::make_unique<kf::MainWindow>(session);
        kf::MainWindowServices& services = mainWindow->services();
        auto* shooting = new kf::ShootingUi(services);
        auto* actions = new kf::ShellActions(*mainWindow);
        // The start timer: the camera opens, then the updater starts.
        services.addStartTimerStep([shooting] { shooting->shooting().openCamera(); });
        services.addStartTimerStep([actions] { actions->startUpdater(); });
        // The photo browser opens from cmdkeyup over the hidden main window.
        auto albumWindows = std::make_shared<BoothAlbumWindows>(session);
        auto host = std::make_shared<MainWindowAsHost>(mainWindow.get());
        services.setPhotoBrowserAction([&session, &services, albumWindows, host] {
            kf::browser::openPhotoBrowser(services.windowWidget(),
                kf::browser::browserContextOf(session, host.get(), albumWindows.get()));
        });
        mainWindow->startUp();
        mainWindow->show();
    });
    splash.show();
    return QApplication::exec();
}
