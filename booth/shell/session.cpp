#include "session.h"

#include "datafolder.h"

#include <QDir>

namespace kf {

BoothSession BoothSession::forInstallation(const QString& appFolder, const QString& dataFolder)
{
    BoothSession s;
    s.appFolder = appFolder;
    s.dataFolder = dataFolder;
    s.config = OperatorConfig::load(OperatorConfig::defaultPath(appFolder));
    if (QDir(dataFolder).absolutePath() != QDir(appFolder).absolutePath())
        s.config = OperatorConfig::load(OperatorConfig::defaultPath(dataFolder), s.config);
    // A settings file named by the environment overrides both, key by key:
    // the demo start points the booth at a local album service this way.
    const QString extra = qEnvironmentVariable("KINFOLIO_SETTINGS");
    if (!extra.isEmpty())
        s.config = OperatorConfig::load(extra, s.config);
    s.variant = skinVariantOf(s.path(QString::fromLatin1(kMainPicture)));
    return s;
}

BoothSession BoothSession::forInstallation(const QString& appFolder)
{
    return forInstallation(appFolder, dataFolderFor(appFolder));
}

} // namespace kf
