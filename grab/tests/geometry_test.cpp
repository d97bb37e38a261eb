// Frame geometry derived from the connected format, and the queries that
// report it.
#include "grabcore.h"

#include <gtest/gtest.h>

namespace grab {
namespace {

// Inputs to FromFormat (width, height, subtype) followed by the expected derived values;
// compression defaults to 0, so only the 5:6:5 row has to name kBiBitfields.
struct GeometryCase {
    std::int32_t width, height;
    SubType type;
    std::int32_t imageWidth, imageHeight, stride, imageSize, bitCount;
    std::uint32_t compression = 0;
};

class GeometryTest : public ::testing::TestWithParam<GeometryCase> { };

TEST_P(GeometryTest, DerivedFromFormat)
{
    const GeometryCase& c = GetParam();
    const FrameGeometry g = FrameGeometry::FromFormat(c.width, c.height, c.type);
    // Stops here on failure, so the header checks never run against a geometry that is not
    // connected.
    ASSERT_TRUE(g.connected);
    EXPECT_EQ(g.ImageWidth, c.imageWidth);
    EXPECT_EQ(g.ImageHeight, c.imageHeight);
    EXPECT_EQ(g.Stride, c.stride);
    EXPECT_EQ(g.ImageSize, c.imageSize);
    EXPECT_EQ(g.BitCount, c.bitCount);

    // The header a bitmap file of the copy carries: bottom-up, plain RGB but
    // for 5:6:5, which is laid out by colour masks.
    const BitmapInfoHeader h = g.InfoHeader();
    // 40 is the byte size of a standard bitmap info header.
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, c.imageWidth);
    EXPECT_EQ(h.biHeight, c.imageHeight);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, c.bitCount);
    EXPECT_EQ(h.biCompression, c.compression);
    EXPECT_EQ(h.biSizeImage, static_cast<std::uint32_t>(c.imageSize));
}

// Traces: a height of -480 is reported as 480. 642 x 3 = 1926 is rounded up to a stride of 1928.
// At 16 bits the stride is still width x 3 (960, 964), while ImageSize uses 2-byte rows padded to
// 4: 321 x 2 = 642 becomes 644. At 32 bits, 640 x 4 x 480 = 1228800.
INSTANTIATE_TEST_SUITE_P(Formats, GeometryTest,
    ::testing::Values(
        // Top-down 640 x -480 at 24 bits.
        GeometryCase {640, -480, SubType::Rgb24, 640, 480, 1920, 921600, 24},
        // Rows padded to 4 bytes: the 24-bit stride, and copies that hold the padding.
        GeometryCase {642, 480, SubType::Rgb24, 642, 480, 1928, 1928 * 480, 24},
        // 16-bit: the stride stays the 24-bit one.
        GeometryCase {320, 240, SubType::Rgb565, 320, 240, 960, 153600, 16, kBiBitfields},
        GeometryCase {321, 240, SubType::Rgb555, 321, 240, 964, 644 * 240, 16},
        GeometryCase {640, 480, SubType::Rgb32, 640, 480, 1920, 1228800, 32}));

TEST(Geometry, EmptyOrOversizedFormatsAreNotConnected)
{
    EXPECT_FALSE(FrameGeometry::FromFormat(0, 480, SubType::Rgb24).connected);
    EXPECT_FALSE(FrameGeometry::FromFormat(640, 0, SubType::Rgb24).connected);
    EXPECT_FALSE(FrameGeometry::FromFormat(-640, 480, SubType::Rgb24).connected);
    // 32767 x 32767 x 4 bytes is about 4.29e9, which is beyond a signed 32-bit size.
    EXPECT_FALSE(FrameGeometry::FromFormat(32767, 32767, SubType::Rgb32).connected);
}

TEST(Geometry, QueriesFollowTheConnection)
{
    GrabCore core;
    std::int32_t w = -1, h = -1, bits = -1, size = -1, kind = -1;
    BitmapInfoHeader header {};
    // With no format set, the size and header queries fail and write nothing, while the 16-bit
    // kind and the buffer size succeed and report none and 0.
    EXPECT_EQ(core.GetImageSize(&w, &h, &bits), E_FAIL);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(core.GetBitmapInfoHeader(&header), E_FAIL);
    EXPECT_EQ(core.GetRgb16Kind(&kind), S_OK);
    EXPECT_EQ(kind, kRgb16None);
    EXPECT_EQ(core.GetBufferSize(&size), S_OK);
    EXPECT_EQ(size, 0);

    ASSERT_TRUE(core.SetFormat(320, 240, SubType::Rgb565));
    EXPECT_EQ(core.GetImageSize(&w, &h, &bits), S_OK);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(core.GetBufferSize(&size), S_OK);
    // 320 x 2 bytes x 240 rows = 153600.
    EXPECT_EQ(size, 153600);
    EXPECT_EQ(core.GetRgb16Kind(&kind), S_OK);
    EXPECT_EQ(kind, kRgb16Kind565);
    ASSERT_TRUE(core.SetFormat(320, 240, SubType::Rgb555));
    EXPECT_EQ(core.GetRgb16Kind(&kind), S_OK);
    EXPECT_EQ(kind, kRgb16Kind555);
    ASSERT_TRUE(core.SetFormat(320, 240, SubType::Rgb24));
    EXPECT_EQ(core.GetRgb16Kind(&kind), S_OK);
    EXPECT_EQ(kind, kRgb16None);

    // ClearFormat makes the size and header queries fail again, as they did before any format was
    // set.
    core.ClearFormat();
    EXPECT_EQ(core.GetImageSize(&w, &h, &bits), E_FAIL);
    EXPECT_EQ(core.GetBitmapInfoHeader(&header), E_FAIL);
}

TEST(Geometry, InterfaceIdentity)
{
    GrabCore core;
    void* p = nullptr;
    EXPECT_EQ(core.QueryInterface(IID_IImageGrabber, &p), S_OK);
    // The returned pointer is the core seen as IImageGrabber, not merely some non-null value.
    EXPECT_EQ(p, static_cast<IImageGrabber*>(&core));
    EXPECT_EQ(core.QueryInterface(IID_IUnknown, &p), S_OK);
    // An unsupported id gives E_NOINTERFACE and sets the out pointer back to null.
    EXPECT_EQ(core.QueryInterface(CLSID_ImageGrabber, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    // A null out pointer is reported as E_POINTER rather than being written through.
    EXPECT_EQ(core.QueryInterface(IID_IImageGrabber, nullptr), E_POINTER);
}

} // namespace
} // namespace grab
