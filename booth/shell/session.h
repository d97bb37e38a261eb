#pragma once

#include "appfolder.h"
#include "operatorconfig.h"
#include "phototable.h"
#include "skin.h"

#include <QString>

namespace kf {

// What one run of the booth shares between its windows: where it lives, the
// run's photo folder, the operator's configuration and the skin variant.
// Fixed at start; windows get it by reference.
struct BoothSession {
    QString appFolder; // AppFolder: the folder of the program file
    // Where the booth writes, laid out as below appFolder: appFolder itself,
    // or the user's data folder when appFolder is read-only (datafolder.h).
    QString dataFolder;
    QString shootFolder; // ShootFolder: PhotoSaved/<stamp> of this run, below dataFolder
    OperatorConfig config;
    SkinVariant variant = SkinVariant::A;

    // A path below the application folder, resolved without regard to case:
    // the installation's content.
    QString path(const QString& relative) const { return resolvePath(appFolder, relative); }
    QString dataPath(const QString& name) const { return path(QStringLiteral("data/") + name); }
    // A path below the data folder: what the booth writes (the photo
    // folders, the upload folder, data/data.dat).
    QString writablePath(const QString& relative) const { return resolvePath(dataFolder, relative); }
    QString uploadFolder() const { return writablePath(QString::fromLatin1(kUploadFolder)); }
    QString templateRoot() const { return path(QString::fromLatin1(kTemplateRoot)); }

    // Reads the configuration and the skin variant of the installation at
    // appFolder; shootFolder stays to be set. The operator's data/operator.ini
    // is read below appFolder and then, where dataFolder is another folder,
    // below dataFolder, whose values override key by key.
    static BoothSession forInstallation(const QString& appFolder, const QString& dataFolder);
    // The same with the data folder that belongs to appFolder.
    static BoothSession forInstallation(const QString& appFolder);
};

} // namespace kf
