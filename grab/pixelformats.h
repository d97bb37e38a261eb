// The four frame types pixel by pixel, and the routines of a frame type that
// the per-frame work uses, chosen once when the format is set.
#pragma once

#include "frameview.h"

#include <cstddef>
#include <cstdint>

namespace grab {

// Bytes of a row of `width` pixels of `bits` bits, padded to 4.
constexpr std::int32_t RowBytesFor(std::int64_t width, int bits)
{
    return static_cast<std::int32_t>(((width * bits + 31) & ~std::int64_t {31}) / 8);
}

struct FrameRoutines {
    SubType subType;
    // Pixel p (in the frame's type) as Blue, Green, Red, 8 bits each.
    void (*decode)(const std::uint8_t* p, int bgr[3]);
    // n pixels of 24-bit Blue, Green, Red written over n pixels of the type.
    void (*putBgr)(const std::uint8_t* bgr, std::uint8_t* dst, std::int32_t n);
    // n store pixels (Red, Green, Blue, Alpha) laid over n pixels of the type.
    void (*blendRgba)(const std::uint8_t* rgba, std::uint8_t* dst, std::int32_t n);
};

// The routines of a type: a switch per frame, not per pixel.
const FrameRoutines& RoutinesFor(SubType t);

} // namespace grab
