// The colour sample: measured from a band near the top of a raw frame, or
// set, with its Cb value.
#include "grabcore.h"
#include "pixelformats.h"

#include <mutex>

namespace grab {

double SampleCbOf(ColourSample s)
{
    const int R = s.Red, G = s.Green, B = s.Blue;
    return (128.0 - 0.1482235294117647 * R) - 0.2909921568627451 * G + static_cast<double>(112 * B / 255);
}

HRESULT GrabCore::PixelSample()
{
    const FrameGeometry g = Geometry();
    const std::int32_t W = g.ImageWidth, H = g.ImageHeight;
    // The band: buffer rows H - 35 .. H - 16, columns 40 .. W - 41. A frame
    // without it leaves the sample as it was.
    if (!g.connected || W <= 80 || H < 35)
        return E_FAIL;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(g.ImageSize));
    if (CopyFrame(block.data(), 1, 0) != S_OK)
        return E_FAIL;
    const std::size_t rowBytes = static_cast<std::size_t>(g.CopyRowBytes());
    const int P = BytesPerPixel(g.subType);
    const FrameRoutines& rt = RoutinesFor(g.subType);
    std::int64_t sum[3] = {0, 0, 0}; // Blue, Green, Red
    std::int64_t count = 0;
    for (std::int32_t r = H - 35; r <= H - 16; ++r) {
        const std::uint8_t* row = block.data() + static_cast<std::size_t>(r) * rowBytes;
        for (std::int32_t c = 40; c <= W - 41; ++c) {
            int bgr[3];
            rt.decode(row + static_cast<std::size_t>(c) * static_cast<std::size_t>(P), bgr);
            sum[0] += bgr[0];
            sum[1] += bgr[1];
            sum[2] += bgr[2];
            ++count;
        }
    }
    const ColourSample s {static_cast<std::int16_t>(sum[2] / count),
        static_cast<std::int16_t>(sum[1] / count), static_cast<std::int16_t>(sum[0] / count)};
    std::lock_guard lock(sampleLock_);
    sample_ = s;
    sampleCb_ = SampleCbOf(s);
    return S_OK;
}

HRESULT GrabCore::GetSample(ColourSample* sample)
{
    std::lock_guard lock(sampleLock_);
    if (sample)
        *sample = sample_;
    return S_OK;
}

HRESULT GrabCore::SetSample(ColourSample sample)
{
    std::lock_guard lock(sampleLock_);
    sample_ = sample;
    sampleCb_ = SampleCbOf(sample);
    return S_OK;
}

double GrabCore::SampleCb() const
{
    std::lock_guard lock(sampleLock_);
    return sampleCb_;
}

} // namespace grab
