// The album service's address text (as stored, scrambled) and the TLS
// choice from the operator's file.
#include "fuzzsupport.h"
#include "serverconfig.h"

using namespace kf::album;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(kf::fuzz::bytes(data, size));
    for (const QString& stored : {text, ServerConfig::scrambleText(text)}) {
        const ServerConfig config = ServerConfig::fromScrambled(stored);
        (void)config.host();
        (void)config.port();
        (void)config.ftpUser();
        (void)config.ftpPassword();
    }
    (void)AlbumSettings::tlsFromText(text);
    return 0;
}
