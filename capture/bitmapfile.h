// The bitmap file a still capture writes: a 14-byte file header, the
// connection's 40-byte bitmap info header as the filter reports it, for a
// 5:6:5 frame the three colour masks, then the frame copy byte for byte.
// No palette.
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

namespace capture {

inline constexpr std::size_t kBitmapFileHeaderSize = 14;
inline constexpr std::size_t kBitmapInfoHeaderSize = 40;

// biCompression of a bitmap whose pixels are laid out by colour masks.
inline constexpr std::uint32_t kBiBitfields = 3;

// The red, green and blue masks of a BI_BITFIELDS bitmap, as they follow the
// info header.
struct BitmapMasks {
    std::uint32_t red, green, blue;
};
// 16-bit 5:6:5 pixels (16-bit pixels without masks are 5:5:5).
inline constexpr BitmapMasks kMasks565 {0xF800, 0x07E0, 0x001F};
inline constexpr std::size_t kBitmapMasksSize = 12;

// File header for a frame of `frameSize` bytes whose pixel data start at
// `pixelOffset`: "BM", file size frameSize + pixelOffset, two reserved zero
// words, the offset.
std::array<std::uint8_t, kBitmapFileHeaderSize> bitmapFileHeader(
    std::uint32_t frameSize, std::uint32_t pixelOffset = kBitmapFileHeaderSize + kBitmapInfoHeaderSize);

enum class BitmapWriteResult { Written, CannotCreate, CannotWrite };

// Writes the file at `path`, replacing an existing one, through a temporary
// file beside it that is renamed over it when complete (kf::commitFile). On
// failure nothing is left behind and an existing file keeps its content; an
// existing file is never opened for writing. With `masks` the info header's
// compression is made BI_BITFIELDS and the masks follow it.
BitmapWriteResult writeBitmapFile(const QString& path, const std::uint8_t* infoHeader,
    const std::uint8_t* frame, std::size_t frameSize, const BitmapMasks* masks = nullptr);

} // namespace capture
