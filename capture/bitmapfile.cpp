/*
 * Assembles a whole bitmap file in one memory buffer: the file header from bitmapFileHeader, the
 * caller's 40-byte info header, the colour masks when given, then the frame. The buffer is handed
 * to kf::commitFile in a single call. put16 and put32 write every multi-byte field little-endian.
 * A failed commit is reported as CannotWrite or CannotCreate according to the state of the
 * target's folder.
 */
#include "bitmapfile.h"

#include "filecommit.h"

#include <QByteArray>
#include <QDebug>
#include <QFileInfo>
#include <cstring>

namespace capture {

namespace {
// Low byte first, so 0x4D42 is stored as the two characters "BM".
void put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
// Byte i takes bits 8i to 8i+7 of the value.
void put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
} // namespace

std::array<std::uint8_t, kBitmapFileHeaderSize> bitmapFileHeader(
    std::uint32_t frameSize, std::uint32_t pixelOffset)
{
    std::array<std::uint8_t, kBitmapFileHeaderSize> h {};
    put16(h.data(), 0x4D42);
    // The file size field: a 921600-byte frame at offset 54 gives 921654.
    put32(h.data() + 2, frameSize + pixelOffset);
    put16(h.data() + 6, 0);
    put16(h.data() + 8, 0);
    put32(h.data() + 10, pixelOffset);
    return h;
}

BitmapWriteResult writeBitmapFile(const QString& path, const std::uint8_t* infoHeader,
    const std::uint8_t* frame, std::size_t frameSize, const BitmapMasks* masks)
{
    const std::size_t maskBytes = masks ? kBitmapMasksSize : 0;
    // The offset is 14 + 40 = 54 without masks, and 66 with the 12 mask bytes.
    const std::size_t offset = kBitmapFileHeaderSize + kBitmapInfoHeaderSize + maskBytes;
    // The file size must fit the 32-bit header field, so frameSize + offset may not pass
    // 0xFFFFFFFF. This check and the empty path and folder checks fail before anything is
    // allocated or written.
    if (path.isEmpty() || frameSize > 0xFFFFFFFFu - offset || QFileInfo(path).isDir())
        return BitmapWriteResult::CannotCreate;
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(offset + frameSize));
    auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());
    const auto header
        = bitmapFileHeader(static_cast<std::uint32_t>(frameSize), static_cast<std::uint32_t>(offset));
    std::memcpy(out, header.data(), header.size());
    std::memcpy(out + kBitmapFileHeaderSize, infoHeader, kBitmapInfoHeaderSize);
    if (masks) {
        // Byte 16 of the info header is biCompression. Only the copy in the buffer is changed,
        // never the caller's header.
        put32(out + kBitmapFileHeaderSize + 16, kBiBitfields); // biCompression
        // The masks directly follow the info header, which pushes the pixels to offset 66.
        std::uint8_t* m = out + kBitmapFileHeaderSize + kBitmapInfoHeaderSize;
        put32(m, masks->red);
        put32(m + 4, masks->green);
        put32(m + 8, masks->blue);
    }
    // A zero-byte frame yields a file that holds only headers.
    if (frameSize)
        std::memcpy(out + offset, frame, frameSize);

    QString error;
    if (kf::commitFile(path, bytes, &error))
        return BitmapWriteResult::Written;
    qWarning("capture: %s", qUtf8Printable(error));
    // A folder that takes no new file could not even hold the temporary one.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    return folder.isDir() && folder.isWritable() ? BitmapWriteResult::CannotWrite
                                                 : BitmapWriteResult::CannotCreate;
}

} // namespace capture
