// Renovo from its argument text to its end: reads the operator
// configuration, runs the update and shows the window while downloading.
#pragma once

#include "updater.h"

#include <QString>

namespace renovo {

struct UpdateSettings {
    QString site; // update/site: the service's web site
    QString publicKey; // update/publickey: the operator's minisign public key line
};

// The settings from <appFolder>/data/operator.ini; where the data folder is
// another (a read-only installation), its data/operator.ini overrides them
// key by key.
UpdateSettings readSettings(const QString& appFolder, const QString& dataFolder);

// What the real program does: ask with a message box, end the booth by
// name (SIGTERM, SIGKILL after 5 s), start the setup without waiting.
Updater::Hooks platformHooks();

// Runs one update in the event loop and returns the process exit code. The
// setup program goes to download/ below the data folder (kf::dataFolderFor).
int runUpdater(const QString& appFolder, const QString& argumentText, const Updater::Hooks& hooks);

} // namespace renovo
