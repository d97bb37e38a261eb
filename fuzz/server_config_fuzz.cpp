// The album service's address text (as stored, scrambled), the TLS choice
// and the site address from the operator's file, and the QR code of a link
// on that site.
#include "fuzzsupport.h"
#include "serverconfig.h"
#include "uploadnotice.h"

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
    const QString site = AlbumSettings::siteFromText(text);
    if (!site.isEmpty())
        (void)UploadNotice({}, {}, {}, site, QStringLiteral("t")).qrCode();
    return 0;
}
