// Frame geometry: what a proposed format gives, and the format in force.
#include "foreplan.h"
#include "grabcore.h"
#include "pixelformats.h"

#include <limits>
#include <mutex>

namespace grab {

namespace {
// Largest width or height accepted, in pixels.
constexpr std::int32_t kMaxSide = 32767;
} // namespace

// A negative biHeight (rows top-down) is taken by its size. Out-of-range sides, or an image over
// INT32_MAX bytes, return a geometry with connected unset. ImageSize uses the type's bit count,
// while Stride is always the 24-bit row length that the taking image uses.
FrameGeometry FrameGeometry::FromFormat(std::int32_t biWidth, std::int32_t biHeight, SubType t)
{
    FrameGeometry g;
    g.subType = t;
    g.BitCount = grab::BitCount(t);
    const std::int64_t w = biWidth;
    const std::int64_t h = biHeight < 0 ? -static_cast<std::int64_t>(biHeight) : biHeight;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return g;
    const std::int64_t size = static_cast<std::int64_t>(RowBytesFor(w, g.BitCount)) * h;
    if (size > std::numeric_limits<std::int32_t>::max())
        return g;
    g.ImageWidth = static_cast<std::int32_t>(w);
    g.ImageHeight = static_cast<std::int32_t>(h);
    g.Stride = RowBytesFor(w, 24);
    g.ImageSize = static_cast<std::int32_t>(size);
    g.connected = true;
    return g;
}

BitmapInfoHeader FrameGeometry::InfoHeader() const
{
    BitmapInfoHeader h {};
    h.biSize = 40;
    h.biWidth = ImageWidth;
    // Always positive here, whatever sign the proposed height had.
    h.biHeight = ImageHeight;
    h.biPlanes = 1;
    h.biBitCount = static_cast<std::uint16_t>(BitCount);
    // 5:6:5 is laid out by colour masks (0xF800, 0x07E0, 0x001F); plain
    // 16-bit pixels are 5:5:5.
    h.biCompression = subType == SubType::Rgb565 ? kBiBitfields : 0;
    h.biSizeImage = static_cast<std::uint32_t>(ImageSize);
    return h;
}

// The geometry is set first, then the routines, then, under foreLock_, the foreground plan is
// rebuilt only if the pixel size changed. A rejected format changes nothing.
bool GrabCore::SetFormat(std::int32_t width, std::int32_t height, SubType t)
{
    const FrameGeometry g = FrameGeometry::FromFormat(width, height, t);
    if (!g.connected)
        return false;
    {
        std::lock_guard lock(geometryLock_);
        geometry_ = g;
    }
    // The per-frame routines of this type, chosen here once.
    routines_.store(&RoutinesFor(t), std::memory_order_release);
    std::lock_guard lock(foreLock_);
    if (fore_ && fore_->planPixelBytes != BytesPerPixel(t))
        fore_->BuildPlan(BytesPerPixel(t), k_.minPixelSpan);
    return true;
}

// Only connected is cleared; sizes from the last format stay in geometry_.
void GrabCore::ClearFormat()
{
    {
        std::lock_guard lock(geometryLock_);
        geometry_.connected = false;
    }
    // No frame of this format will come: requests still pending are dropped,
    // so that no later frame writes into buffers their owners may have freed.
    std::lock_guard lock(copyLock_);
    raw_.buffer.store(nullptr);
    processed_.buffer.store(nullptr);
}

FrameGeometry GrabCore::Geometry() const
{
    std::lock_guard lock(geometryLock_);
    return geometry_;
}

HRESULT GrabCore::GetImageSize(std::int32_t* width, std::int32_t* height, std::int32_t* bitCount)
{
    const FrameGeometry g = Geometry();
    if (!g.connected)
        return E_FAIL;
    if (width)
        *width = g.ImageWidth;
    if (height)
        *height = g.ImageHeight;
    if (bitCount)
        *bitCount = g.BitCount;
    return S_OK;
}

HRESULT GrabCore::GetBufferSize(std::int32_t* size)
{
    // Not checked against connected: after ClearFormat this still reports the last format's size.
    if (size)
        *size = Geometry().ImageSize;
    return S_OK;
}

HRESULT GrabCore::GetBitmapInfoHeader(BitmapInfoHeader* header)
{
    const FrameGeometry g = Geometry();
    if (!g.connected)
        return E_FAIL;
    if (header)
        *header = g.InfoHeader();
    return S_OK;
}

// Gives kRgb16None unless a 16-bit type is in force.
HRESULT GrabCore::GetRgb16Kind(std::int32_t* kind)
{
    const FrameGeometry g = Geometry();
    std::int32_t k = kRgb16None;
    if (g.connected && g.subType == SubType::Rgb565)
        k = kRgb16Kind565;
    else if (g.connected && g.subType == SubType::Rgb555)
        k = kRgb16Kind555;
    if (kind)
        *kind = k;
    return S_OK;
}

} // namespace grab
