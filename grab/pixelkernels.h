// The inner loops of the per-frame work, in a scalar form (the reference)
// and in SIMD forms picked once at start from what the processor offers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace grab {

// The foreground blend of one byte: t = f*A + b*(255 - A) + 128, result
// (t + t/256) / 256. It gives b exactly for A = 0 and f exactly for A = 255.
constexpr std::uint8_t BlendByte(std::uint32_t f, std::uint32_t a, std::uint32_t b)
{
    const std::uint32_t t = f * a + b * (255u - a) + 128u;
    return static_cast<std::uint8_t>((t + t / 256u) / 256u);
}

struct PixelKernels {
    const char* name;
    // dst[k] = BlendByte(fore[k], alpha[k], dst[k]) for k < n: the alpha
    // given for every byte (short spans, where this is quickest).
    void (*blendBytes)(const std::uint8_t* fore, const std::uint8_t* alpha, std::uint8_t* dst, std::size_t n);
    // Lays n pixels of pixelBytes bytes (3 or 4) over dst: byte c of pixel j
    // becomes BlendByte(fore[P*j + c], alpha[j], dst[P*j + c]). fore and dst
    // hold n * P bytes, alpha one byte a pixel; no other byte is touched.
    // Long spans: a quarter (or a third) of the alpha bytes to read.
    void (*blendPixels)(const std::uint8_t* fore, const std::uint8_t* alpha, std::uint8_t* dst, std::size_t n,
        int pixelBytes);
    // Blended spans of at least this many pixels go to blendPixels, shorter
    // ones to blendBytes; 0: all to blendBytes (the pixel form would not pay).
    std::int32_t minPixelSpan;
    // Pixel j of src (pixelBytes bytes each, 2 to 4) goes to pixel n - 1 - j of
    // dst, for j < n. src and dst must not overlap.
    void (*reverse)(const std::uint8_t* src, std::uint8_t* dst, std::size_t n, int pixelBytes);
};

const PixelKernels& ScalarKernels();
// The fastest kernels this processor runs.
const PixelKernels& BestKernels();
// Every set of kernels this processor runs, the scalar reference first and
// the fastest last: a booth PC without the newest instructions runs one of
// the earlier ones, so each is tested here.
std::vector<const PixelKernels*> SupportedKernels();

} // namespace grab
