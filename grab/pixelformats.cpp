/*
 * Holds the pixel routines for the four frame types: unpacking one pixel to 8-bit Blue, Green,
 * Red, packing it back, writing rows of 24-bit BGR, and laying RGBA store pixels over a row. Each
 * routine is a template on SubType, so the type is fixed at compile time and the per-pixel loops
 * hold no switch. Routines bundles one type's set, kRoutines keeps one set per type, and
 * RoutinesFor picks the set once per frame.
 */
#include "pixelformats.h"

#include "pixelkernels.h"

#include <cstring>

namespace grab {
namespace {

std::uint16_t Load16(const std::uint8_t* p)
{
    // Little-endian: p[0] is the low byte.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void Store16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

template <SubType T> void Decode(const std::uint8_t* p, int bgr[3])
{
    if constexpr (T == SubType::Rgb32 || T == SubType::Rgb24) {
        bgr[0] = p[0];
        bgr[1] = p[1];
        bgr[2] = p[2];
    } else if constexpr (T == SubType::Rgb565) {
        const unsigned v = Load16(p);
        const unsigned r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        // Five bits are widened by repeating their top bits below them, so 31 becomes 255 and 16
        // becomes 132 (128 | 4).
        bgr[0] = static_cast<int>((b << 3) | (b >> 2));
        bgr[1] = static_cast<int>((g << 2) | (g >> 4));
        bgr[2] = static_cast<int>((r << 3) | (r >> 2));
    } else {
        // Rgb555 takes this branch; bit 15 is ignored.
        const unsigned v = Load16(p);
        const unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        bgr[0] = static_cast<int>((b << 3) | (b >> 2));
        bgr[1] = static_cast<int>((g << 3) | (g >> 2));
        bgr[2] = static_cast<int>((r << 3) | (r >> 2));
    }
}

template <SubType T> void Encode(std::uint8_t* p, unsigned b, unsigned g, unsigned r)
{
    if constexpr (T == SubType::Rgb32 || T == SubType::Rgb24) {
        p[0] = static_cast<std::uint8_t>(b);
        p[1] = static_cast<std::uint8_t>(g);
        p[2] = static_cast<std::uint8_t>(r);
        if constexpr (T == SubType::Rgb32)
            p[3] = 255;
    } else if constexpr (T == SubType::Rgb565) {
        // Keeps only the top bits of each channel, so r = 255 gives 31. Decoding and then encoding
        // a 16-bit pixel gives back the same pixel.
        Store16(p, static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)));
    } else {
        Store16(p, static_cast<std::uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)));
    }
}

template <SubType T> void PutBgr(const std::uint8_t* bgr, std::uint8_t* dst, std::int32_t n)
{
    if constexpr (T == SubType::Rgb24) {
        // Rgb24 already has the input's byte layout.
        std::memcpy(dst, bgr, static_cast<std::size_t>(n) * 3);
    } else {
        for (std::int32_t i = 0; i < n; ++i, bgr += 3, dst += BytesPerPixel(T))
            Encode<T>(dst, bgr[0], bgr[1], bgr[2]);
    }
}

template <SubType T> void BlendRgba(const std::uint8_t* rgba, std::uint8_t* dst, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i, rgba += 4, dst += BytesPerPixel(T)) {
        const unsigned A = rgba[3];
        // This leaves the pixel as it is, including the fourth byte of an Rgb32 pixel, which
        // Encode would set to 255.
        if (A == 0)
            continue;
        int bgr[3];
        Decode<T>(dst, bgr);
        // Store pixels are Red, Green, Blue, Alpha, so rgba[2] is blended with blue and rgba[0]
        // with red.
        Encode<T>(dst, BlendByte(rgba[2], A, static_cast<unsigned>(bgr[0])),
            BlendByte(rgba[1], A, static_cast<unsigned>(bgr[1])),
            BlendByte(rgba[0], A, static_cast<unsigned>(bgr[2])));
    }
}

template <SubType T> constexpr FrameRoutines Routines()
{
    return {T, Decode<T>, PutBgr<T>, BlendRgba<T>};
}

// This order must match the indices in RoutinesFor.
constexpr FrameRoutines kRoutines[] = {Routines<SubType::Rgb32>(), Routines<SubType::Rgb24>(),
    Routines<SubType::Rgb565>(), Routines<SubType::Rgb555>()};

} // namespace

const FrameRoutines& RoutinesFor(SubType t)
{
    switch (t) {
    case SubType::Rgb32:
        return kRoutines[0];
    case SubType::Rgb24:
        return kRoutines[1];
    case SubType::Rgb565:
        return kRoutines[2];
    case SubType::Rgb555:
        return kRoutines[3];
    }
    // A value outside the four types gets the Rgb24 routines.
    return kRoutines[1];
}

} // namespace grab
