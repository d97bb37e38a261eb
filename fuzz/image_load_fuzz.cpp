// Picture files as the imaging library loads them: header size, whole
// decode, and the scaled decode the photo strip and browser use.
#include "fuzzsupport.h"
#include "imageio.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kf::fuzz::ensureApplication();
    const QString path = QString::fromStdString(kf::fuzz::writeScratch(data, size));
    (void)kf::imageSize(path);
    const QImage image = kf::loadImage(path);
    if (!image.isNull())
        (void)kf::opaqueImage(image);
    (void)kf::loadScaled(path, QSize(64, 48));
    return 0;
}
