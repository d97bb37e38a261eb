// Stored templates: unscrambled in memory, then decoded as the booth does.
#include "fuzzsupport.h"
#include "imageio.h"
#include "shell/templatescramble.h"

#include <QString>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kf::fuzz::ensureApplication();
    std::vector<std::uint8_t> plain(data, data + size);
    kf::toggleTemplateBytes(plain.data(), plain.size());
    const QString path = QString::fromStdString(kf::fuzz::writeScratch(plain.data(), plain.size()));
    (void)kf::loadImage(path);
    return 0;
}
