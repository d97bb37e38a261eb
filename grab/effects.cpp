// The mirror effects and the keying settings (stored, never applied).
#include "grabcore.h"

#include <cstring>

namespace grab {

void GrabCore::ApplyEffect(const FrameView& frame, std::int32_t effect)
{
    const std::int32_t W = frame.width, H = frame.height;
    const std::size_t P = static_cast<std::size_t>(frame.PixelBytes());
    const std::size_t half = static_cast<std::size_t>(W / 2);
    const std::size_t right = static_cast<std::size_t>(W) - half; // first column of the right half
    switch (effect) {
    case kEffectHalfMirror:
        // Column j goes to column W - 1 - j of its own row; the top row of the
        // picture (buffer row H - 1) is left as it is.
        for (std::int32_t r = 0; r + 1 < H; ++r)
            k_.reverse(frame.Row(r), frame.Row(r) + right * P, half, frame.PixelBytes());
        break;
    case kEffectPointMirror:
        // The left half turned by half a turn over the right half; buffer
        // row 0 is not used as a source.
        for (std::int32_t r = 1; r < H; ++r)
            k_.reverse(frame.Row(r), frame.Row(H - 1 - r) + right * P, half, frame.PixelBytes());
        break;
    case kEffectReflection: {
        const std::int32_t n = H / 3;
        const std::size_t bytes = static_cast<std::size_t>(W) * P;
        for (std::int32_t r = 0; r < n; ++r) {
            const std::int32_t src = 2 * n + 1 - r;
            if (src < H) // only a 3-row frame has no row to reflect
                std::memcpy(frame.Row(r), frame.Row(src), bytes);
        }
        break;
    }
    default:
        break;
    }
}

HRESULT GrabCore::SetSpecialEffect(std::int32_t effect)
{
    effect_.store(effect);
    return S_OK;
}

HRESULT GrabCore::SetIsWipe(std::int32_t on)
{
    isWipe_.store(on);
    return S_OK;
}

HRESULT GrabCore::WipeWay(std::int32_t isYcb)
{
    wipeWay_.store(isYcb);
    return S_OK;
}

HRESULT GrabCore::SetRGBRange(std::int32_t red, std::int32_t green, std::int32_t blue)
{
    redRange_.store(red);
    greenRange_.store(green);
    blueRange_.store(blue);
    return S_OK;
}

HRESULT GrabCore::SetCbCrRange(std::int32_t cbMin, std::int32_t cbMax, std::int32_t crMin, std::int32_t crMax)
{
    cbMin_.store(cbMin);
    cbMax_.store(cbMax);
    crMin_.store(crMin);
    crMax_.store(crMax);
    return S_OK;
}

void GrabCore::RgbRange(std::int32_t out[3]) const
{
    out[0] = redRange_.load();
    out[1] = greenRange_.load();
    out[2] = blueRange_.load();
}

void GrabCore::CbCrRange(std::int32_t out[4]) const
{
    out[0] = cbMin_.load();
    out[1] = cbMax_.load();
    out[2] = crMin_.load();
    out[3] = crMax_.load();
}

} // namespace grab
