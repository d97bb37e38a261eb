/*
 * Carries out the main window's own buttons: it connects to the window's exit, help, banner and
 * messenger signals and answers them through a Desktop pair of functions that opens addresses and
 * starts the updater. systemDesktop gives the real pair; another pair can be passed in. Exit asks
 * for confirmation, runs the exit clean-up on the run's shoot and upload folders, then closes the
 * window.
 */
#include "shellactions.h"

#include "cleanup.h"
#include "mainwindow.h"
#include "renovo_cmdline.h"

#include <QDesktopServices>
#include <QUrlQuery>

namespace kf {

ShellActions::Desktop ShellActions::systemDesktop()
{
    return {[](const QUrl& url) { return QDesktopServices::openUrl(url); },
        [](const QString& appFolder, const QString& arguments) {
            return renovo::startUpdater(appFolder, arguments);
        }};
}

// Parented to the window, so it is destroyed with it.
ShellActions::ShellActions(MainWindow& window, Desktop desktop)
    : QObject(&window)
    , window_(window)
    , desktop_(std::move(desktop))
{
    connect(&window, &MainWindow::exitPressed, this, &ShellActions::exitPressed);
    connect(&window, &MainWindow::helpPressed, this, &ShellActions::helpPressed);
    connect(&window, &MainWindow::bannerPressed, this, &ShellActions::bannerClicked);
    connect(&window, &MainWindow::messengerPressed, this, &ShellActions::messengerClicked);
}

QString ShellActions::updaterArgumentText(const BoothSession& session)
{
    return renovo::buildUpdaterArguments(renovo::runningProgramName(), KINFOLIO_VERSION_MAJOR,
        KINFOLIO_VERSION_MINOR, KINFOLIO_VERSION_PATCH, session.config.downloadAddress);
}

QUrl ShellActions::messengerUrl(const QString& account)
{
    QUrl url(QStringLiteral("tencent://message/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("uin"), account);
    query.addQueryItem(QStringLiteral("Site"), QStringLiteral("留言"));
    query.addQueryItem(QStringLiteral("Menu"), QStringLiteral("yes"));
    url.setQuery(query);
    return url;
}

void ShellActions::exitPressed()
{
    // Any answer but Yes leaves the folders and the window as they were.
    if (!window_.prompts().askYesNo(QStringLiteral("确认信息"), QStringLiteral("确实要退出吗？")))
        return;
    const BoothSession& s = window_.session();
    exitButtonCleanup(s.shootFolder, s.uploadFolder());
    window_.close();
}

void ShellActions::helpPressed()
{
    // A missing document or viewer fails quietly; the booth goes on.
    desktop_.openUrl(QUrl::fromLocalFile(window_.session().path(QStringLiteral("help.mht"))));
}

void ShellActions::bannerClicked()
{
    const BoothSession& s = window_.session();
    desktop_.openUrl(QUrl(s.config.web(s.variant)));
}

void ShellActions::messengerClicked(bool second)
{
    const BoothSession& s = window_.session();
    // The second link always uses messengerB2, whatever the variant; the first follows the
    // variant.
    desktop_.openUrl(messengerUrl(second ? s.config.messengerB2 : s.config.messenger(s.variant)));
}

void ShellActions::startUpdater()
{
    const QString arguments = updaterArgumentText(window_.session());
    // An empty argument text starts no updater.
    if (!arguments.isEmpty())
        desktop_.startUpdater(window_.session().appFolder, arguments);
}

} // namespace kf
