// kf-crash-driver APP SEED ACTIONS [RENAME]: a booth session of ACTIONS
// scripted actions (shots, templates, placements, colour steps, deletes,
// imports) in the installation folder APP, for the crash test to kill at
// any moment. With RENAME the driver kills itself just before the RENAME-th
// rename of a file group (counted from 1): the moment a timed kill hardly
// ever hits.
// Repairs what an earlier, killed session left first, as the booth's start
// does, and prints "ready" when it begins its actions.

#include "scriptedsession.h"
#include "shell/cleanup.h"
#include "shell/session.h"

#include "filecommit.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool seedOk = false, countOk = false;
    const unsigned seed = args.value(2).toUInt(&seedOk);
    const int actions = args.value(3).toInt(&countOk);
    bool renameOk = true;
    const int killAtRename = args.size() > 4 ? args[4].toInt(&renameOk) : 0;
    if (args.size() < 4 || args.size() > 5 || !seedOk || !countOk || !renameOk || actions < 0) {
        std::fprintf(stderr, "usage: kf-crash-driver APP SEED ACTIONS [RENAME]\n");
        return 2;
    }
    if (killAtRename > 0) {
        // Imports commit from worker threads.
        static std::atomic<int> renames {0};
        kf::FileGroup::setRenameForTesting([killAtRename](const QString& from, const QString& to) {
            if (++renames == killAtRename)
                ::kill(::getpid(), SIGKILL);
            return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
        });
    }
    const QString folder = QDir(args[1]).absolutePath();
    const kf::BoothSession installed = kf::BoothSession::forInstallation(folder);
    kf::recoverRunFolders(installed.writablePath(QStringLiteral("PhotoSaved")), installed.uploadFolder());

    kf::test::ScriptedSession session(folder, seed);
    std::printf("ready\n");
    std::fflush(stdout);
    for (int i = 0; i < actions; ++i)
        session.run(session.randomAction());
    return 0;
}
