// Grab's file loaders: the first byte picks the frame format and the loader
// (foreground PNG, keying background or mask, taking image); the rest is the
// file. A frame is then processed so the loaded store meets the frame.
#include "fuzzsupport.h"
#include "forepng.h"
#include "grabcore.h"

#include <string>
#include <vector>

using namespace grab;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t choice = data[0];
    const std::string path = kf::fuzz::writeScratch(data + 1, size - 1);

    static const SubType types[] = {SubType::Rgb24, SubType::Rgb32, SubType::Rgb565, SubType::Rgb555};
    const SubType type = types[(choice >> 2) & 3];
    const std::int32_t width = (choice & 0x10) ? 17 : 8;
    const std::int32_t height = (choice & 0x20) ? 5 : 6;

    GrabCore::Options options;
    options.forePauseMs = 0;
    GrabCore core(options);
    const bool connected = (choice & 0x40) == 0;
    if (connected && !core.SetFormat(width, height, type))
        return 0;
    switch (choice & 3) {
    case 0: {
        PngPicture png;
        std::string error;
        (void)ReadPng(path.c_str(), png, &error);
        (void)core.LoadFore(path.c_str(), false, &error);
        core.SetMergeFore(1);
        break;
    }
    case 1:
        core.SetBackground(path.c_str());
        break;
    case 2:
        core.SetMask(path.c_str());
        break;
    case 3:
        core.SetTakingImage(path.c_str(), choice >> 7);
        core.SetIsTaking(1);
        break;
    }
    if (!connected)
        return 0;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * BytesPerPixel(type);
    std::vector<std::uint8_t> frame(rowBytes * static_cast<std::size_t>(height), 0x80);
    FrameView view;
    view.base = frame.data();
    view.stride = static_cast<std::ptrdiff_t>(rowBytes);
    view.width = width;
    view.height = height;
    view.subType = type;
    core.SetRunning(true);
    core.ProcessFrame(view);
    return 0;
}
