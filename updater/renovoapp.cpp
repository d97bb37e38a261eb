/*
 * Turns the argument text into one update run: the text is parsed, the operator settings are read
 * from the installed and, where different, the data folder's operator.ini, and an Updater is built
 * with hooks for asking, ending the booth and starting the setup. The window is shown only when a
 * download begins, and a local event loop waits for the updater's finished signal, whose outcome
 * becomes the exit code.
 */
#include "renovoapp.h"

#include "datafolder.h"
#include "procutil.h"
#include "updatewindow.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>

namespace renovo {

UpdateSettings readSettings(const QString& appFolder, const QString& dataFolder)
{
    UpdateSettings result;
    // Files are read in order with each value defaulting to what is already set, so a later file
    // overrides per key; missing files are skipped and leave empty strings.
    QStringList files {QDir(appFolder).filePath(QStringLiteral("data/operator.ini"))};
    // Compared as absolute paths so the same file is not read twice.
    if (QDir(dataFolder).absolutePath() != QDir(appFolder).absolutePath())
        files << QDir(dataFolder).filePath(QStringLiteral("data/operator.ini"));
    for (const QString& file : files) {
        if (!QFileInfo(file).isFile())
            continue;
        const QSettings settings(file, QSettings::IniFormat);
        result.site = settings.value(QStringLiteral("update/site"), result.site).toString();
        result.publicKey = settings.value(QStringLiteral("update/publickey"), result.publicKey).toString();
    }
    return result;
}

Updater::Hooks platformHooks()
{
    Updater::Hooks hooks;
    hooks.askToUpdate = [] {
        QMessageBox box(QMessageBox::Question, QStringLiteral("确认信息"),
            QStringLiteral("有新版本，要升级吗？"), QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // Only Yes counts; No or closing the box gives false.
        return box.exec() == QMessageBox::Yes;
    };
    hooks.endProgram = [](const QString& programName) {
        kf::EndProgramsOptions options;
        // The booth gets 5000 ms to end before stronger measures.
        options.grace = std::chrono::milliseconds(5000);
        kf::endProgramsByName(QFile::encodeName(programName).toStdString(), options);
    };
    hooks.startProgram = [](const QString& path, const QString& workingFolder) {
        return QProcess::startDetached(path, {}, workingFolder);
    };
    return hooks;
}

int runUpdater(const QString& appFolder, const QString& argumentText, const Updater::Hooks& hooks)
{
    const auto args = parseUpdaterArguments(argumentText);
    // Bad argument text ends with 1 before any settings are read or requests made.
    if (!args)
        return 1;
    const QString dataFolder = kf::dataFolderFor(appFolder);
    const UpdateSettings settings = readSettings(appFolder, dataFolder);
    Updater updater(appFolder, settings.site, settings.publicKey, *args, hooks);
    updater.setDownloadFolder(QDir(dataFolder).filePath(QStringLiteral("download")));
    UpdateWindow window(updater);
    QEventLoop loop;
    // The window appears only once a download starts, so a run with nothing to update shows none.
    QObject::connect(&updater, &Updater::downloadStarted, &window, [&window] {
        window.show();
        window.activateWindow();
    });
    QObject::connect(&updater, &Updater::finished, &loop,
        [&loop](Updater::Outcome outcome) { loop.exit(Updater::exitCode(outcome)); });
    updater.start();
    return loop.exec();
}

} // namespace renovo
