// The album settings the booth takes from the operator's data/operator.ini:
// the file as the operator may have written it, read as the booth reads it
// and turned into the album service's settings. What the operator set must
// come back unchanged from the stored form (host and FTP user have no
// blanks; the password may hold any).
#include "fuzzsupport.h"
#include "serverconfig.h"
#include "shell/operatorconfig.h"

#include <cstdlib>

using namespace kf::album;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kf::fuzz::ensureApplication();
    const std::string path = kf::fuzz::writeScratch(data, size);
    const kf::OperatorConfig config = kf::OperatorConfig::load(QString::fromStdString(path));
    const AlbumSettings s = AlbumSettings::fromOperator(config);
    if (s.ftpPort < 1 || s.ftpPort > 65535 || config.albumPort < 1 || config.albumPort > 65535)
        std::abort();
    const bool plain = !config.albumHost.contains(QLatin1Char(' ')) && !config.ftpUser.contains(QLatin1Char(' '));
    if (plain
        && (s.server.host() != config.albumHost || s.server.port() != config.albumPort
            || s.server.ftpUser() != config.ftpUser || s.server.ftpPassword() != config.ftpPassword))
        std::abort();
    return 0;
}
