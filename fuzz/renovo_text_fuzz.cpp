// Renovo's outside texts: the site's version text, its own command line and
// the setup program's address.
#include "fuzzsupport.h"
#include "renovo_cmdline.h"
#include "updatecheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body = kf::fuzz::bytes(data, size);
    (void)renovo::parseVersionText(body);
    const QString text = QString::fromUtf8(body);
    if (const auto args = renovo::parseUpdaterArguments(text)) {
        (void)renovo::downloadFileName(args->downloadAddress);
        (void)renovo::buildUpdaterArguments(
            args->programName, args->major, args->minor, args->revision, args->downloadAddress);
    }
    (void)renovo::downloadFileName(text);
    (void)renovo::versionTextUrl(text);
    return 0;
}
