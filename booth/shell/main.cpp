/*
 * Starts the booth in a fixed order. The Qt translations are installed first, then the
 * installation's session is built. A signal handler is installed next. The splash work callback
 * creates the run's photo folder. When the splash finishes, the main window is either built with
 * its subsystems and started, or the program quits if no folder could be created. The main window
 * pointer stays empty until then, and the signal handler relies on that.
 */
#include "appfolder.h"
#include "art/splash.h"
#include "cleanup.h"
#include "mainwindow.h"
#include "session.h"
#include "shellactions.h"
#include "shooting/shootingui.h"
#include "signalclose.h"
#include "splashwindow.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <memory>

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
            // With no folder created yet, shootFolder is empty and deleteMatching and
            // removeIfEmpty return without touching it.
            kf::closeCleanup(session.shootFolder, session.uploadFolder());
            QApplication::exit(0);
        }
    });

    bool folderFailed = false;
    kf::SplashWindow splash(kf::art::splashPicture(), [&] {
        // Only sets a flag on failure; the error is shown after the splash has finished, not while
        // it is up.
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
            // exec returns 1, and no main window is ever made, so the signal handler takes its
            // direct clean-up branch.
            QApplication::exit(1);
            return;
        }
        mainWindow = std::make_unique<kf::MainWindow>(session);
        // The returned pointers are not kept here; both are given the main window before startUp,
        // so their steps are registered in time.
        new kf::ShootingUi(*mainWindow);
        new kf::ShellActions(*mainWindow);
        mainWindow->startUp();
        mainWindow->show();
    });
    splash.show();
    return QApplication::exec();
}
