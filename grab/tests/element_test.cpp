// The grab element in small pipelines: accepted and refused types, the
// interface it hands out, frame copies, properties and lifetime.
#include "foreplan.h"
#include "grabcore.h"
#include "grabtesting.h"
#include "imagegrabber.h"

#include <chrono>
#include <cstring>
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>

namespace grab {
namespace {

class GstEnvironment : public ::testing::Environment {
public:
    void SetUp() override { gst_init(nullptr, nullptr); }
    void TearDown() override { gst_deinit(); }
};
const auto* const kGstEnvironment = ::testing::AddGlobalTestEnvironment(new GstEnvironment);

// appsrc ! grab ! appsink, the source live so that the pipeline plays at once.
class Pipeline {
public:
    // Builds the pipeline from a launch string, with the caller's grab properties placed inside
    // it. A parse error is reported as a non-fatal failure, so the test goes on. The three
    // elements are then looked up by name, and each lookup returns a reference that the destructor
    // drops.
    explicit Pipeline(const std::string& grabProperties = "")
    {
        GError* error = nullptr;
        // is-live lets the pipeline reach PLAYING without a first frame. sync=false hands frames
        // out without waiting on their timestamps. max-buffers=4 with drop=false queues up to four
        // frames and then blocks upstream instead of losing any.
        const std::string desc = "appsrc name=src is-live=true format=time ! grab name=g " + grabProperties
            + " ! appsink name=sink sync=false max-buffers=4 drop=false";
        pipeline_ = gst_parse_launch(desc.c_str(), &error);
        if (error) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
        }
        src_ = gst_bin_get_by_name(GST_BIN(pipeline_), "src");
        grab_ = gst_bin_get_by_name(GST_BIN(pipeline_), "g");
        sink_ = gst_bin_get_by_name(GST_BIN(pipeline_), "sink");
    }
    ~Pipeline()
    {
        // Going to NULL first stops the streaming threads before the element references are
        // dropped.
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(sink_);
        gst_object_unref(grab_);
        gst_object_unref(src_);
        gst_object_unref(pipeline_);
    }

    GstElement* pipeline() { return pipeline_; }
    GstElement* element() { return grab_; }
    // Reads the interface pointer through the element's property. It is null when the property
    // yields nothing.
    IImageGrabber* Grabber()
    {
        IImageGrabber* g = nullptr;
        g_object_get(grab_, kGrabberProperty, &g, nullptr);
        return g;
    }

    // Keeps the format in info_, which RandomFrame and BottomUp use for the frame size and row
    // stride. It also sets matching 30 fps caps on appsrc, and those caps apply to buffers pushed
    // after this call.
    void SetFormat(const char* format, int width, int height)
    {
        gst_video_info_set_format(&info_, gst_video_format_from_string(format), static_cast<guint>(width),
            static_cast<guint>(height));
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, format, "width",
            G_TYPE_INT, width, "height", G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION, 30, 1, nullptr);
        gst_app_src_set_caps(GST_APP_SRC(src_), caps);
        gst_caps_unref(caps);
    }
    bool Play(GstState state = GST_STATE_PLAYING)
    {
        // Returns true only if the grab element itself reached the requested state within 5
        // seconds. A failed or unfinished change is also recorded as a test failure.
        gst_element_set_state(pipeline_, state);
        GstState now = GST_STATE_NULL;
        // The sink completes its change only with a first frame; the element's own state is what counts.
        const GstStateChangeReturn r = gst_element_get_state(grab_, &now, nullptr, 5 * GST_SECOND);
        if (r == GST_STATE_CHANGE_FAILURE || now != state)
            ADD_FAILURE() << "state change: " << gst_element_state_change_return_get_name(r) << ", now "
                          << gst_element_state_get_name(now);
        return r != GST_STATE_CHANGE_FAILURE && now == state;
    }
    // Pushes one frame of the current format (top-down, GStreamer's strides).
    void Push(const std::vector<std::uint8_t>& bytes)
    {
        // The bytes are copied into a new buffer, so the caller keeps its vector. appsrc takes
        // ownership of the buffer. Timestamps step at 30 fps: the fourth frame pushed gets 3 ×
        // GST_SECOND / 30 = 100 ms.
        GstBuffer* buffer = gst_buffer_new_memdup(bytes.data(), bytes.size());
        GST_BUFFER_PTS(buffer) = frames_ * GST_SECOND / 30;
        ++frames_;
        gst_app_src_push_buffer(GST_APP_SRC(src_), buffer);
    }
    std::vector<std::uint8_t> RandomFrame(unsigned seed)
    {
        // The size includes GStreamer's row padding. A 10-pixel BGR row of 30 bytes has a stride
        // of 32, so a 10 × 9 frame is 288 bytes.
        std::vector<std::uint8_t> f(GST_VIDEO_INFO_SIZE(&info_));
        std::mt19937 rng(seed);
        for (auto& b : f)
            b = static_cast<std::uint8_t>(rng());
        return f;
    }
    // The next frame out of the element, empty when none came.
    std::vector<std::uint8_t> Pull()
    {
        // Waits up to 3 seconds. A null sample, from a timeout or end of stream, becomes an empty
        // vector, which the tests read as "no frame came".
        GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), 3 * GST_SECOND);
        if (!sample)
            return {};
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        std::vector<std::uint8_t> out(gst_buffer_get_size(buffer));
        gst_buffer_extract(buffer, 0, out.data(), out.size());
        gst_sample_unref(sample);
        return out;
    }
    // The first error or warning on the bus within the time, as "message | debug".
    std::string Message(GstMessageType type, GstClockTime timeout = 3 * GST_SECOND)
    {
        GstBus* bus = gst_element_get_bus(pipeline_);
        // Pops the first message matching the type mask and discards any non-matching ones popped
        // before it. An empty string means nothing matched within the timeout.
        GstMessage* msg = gst_bus_timed_pop_filtered(bus, timeout, type);
        gst_object_unref(bus);
        if (!msg)
            return {};
        GError* error = nullptr;
        gchar* debug = nullptr;
        if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR)
            gst_message_parse_error(msg, &error, &debug);
        else
            gst_message_parse_warning(msg, &error, &debug);
        // Either part may be missing, which leaves that side of the " | " empty.
        std::string text = std::string(error ? error->message : "") + " | " + (debug ? debug : "");
        g_clear_error(&error);
        g_free(debug);
        gst_message_unref(msg);
        return text;
    }
    const GstVideoInfo& info() const { return info_; }

    // The top-down frame bytes as a bottom-up bitmap body of rowBytes-long rows.
    std::vector<std::uint8_t> BottomUp(const std::vector<std::uint8_t>& frame, std::size_t rowBytes) const
    {
        // Output row r comes from frame row h-1-r. Only min(rowBytes, stride) bytes are copied, so
        // the rest of a longer output row stays zero.
        const auto h = static_cast<std::size_t>(GST_VIDEO_INFO_HEIGHT(&info_));
        const auto stride = static_cast<std::size_t>(GST_VIDEO_INFO_PLANE_STRIDE(&info_, 0));
        std::vector<std::uint8_t> out(rowBytes * h);
        for (std::size_t r = 0; r < h; ++r)
            std::memcpy(
                out.data() + r * rowBytes, frame.data() + (h - 1 - r) * stride, std::min(rowBytes, stride));
        return out;
    }

private:
    GstElement* pipeline_ = nullptr;
    GstElement* src_ = nullptr;
    GstElement* grab_ = nullptr;
    GstElement* sink_ = nullptr;
    GstVideoInfo info_ {};
    std::uint64_t frames_ = 0;
};

struct TypeCase {
    const char* format;
    bool accepted;
    // bitCount and rgb16Kind are what GetImageSize and GetRgb16Kind must report for an accepted
    // format. In the cases below, rgb16Kind is 0 for 24 and 32 bits, 1 for RGB16 and 2 for RGB15.
    std::int32_t bitCount, rgb16Kind;
};

class ElementTypes : public ::testing::TestWithParam<TypeCase> { };

TEST_P(ElementTypes, AcceptedFormatsPassAndOthersAreNotNegotiated)
{
    const TypeCase& c = GetParam();
    Pipeline p;
    IImageGrabber* g = p.Grabber();
    ASSERT_NE(g, nullptr);
    std::int32_t w = 0, h = 0, bits = 0;
    // Before any caps have arrived, the size query must fail.
    EXPECT_EQ(g->GetImageSize(&w, &h, &bits), E_FAIL);

    p.SetFormat(c.format, 10, 6);
    ASSERT_TRUE(p.Play());
    const std::vector<std::uint8_t> in = p.RandomFrame(1);
    p.Push(in);
    // A refused format shows up only once a frame is pushed, as a not-negotiated error on the bus.
    // The size stays unknown.
    if (!c.accepted) {
        EXPECT_NE(p.Message(GST_MESSAGE_ERROR).find("not-negotiated"), std::string::npos);
        EXPECT_EQ(g->GetImageSize(&w, &h, &bits), E_FAIL);
        return;
    }
    const std::vector<std::uint8_t> out = p.Pull();
    EXPECT_EQ(out, in) << "no effect, no foreground: the frame passes unchanged";
    EXPECT_EQ(g->GetImageSize(&w, &h, &bits), S_OK);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(bits, c.bitCount);
    std::int32_t kind = -1, size = 0;
    g->GetRgb16Kind(&kind);
    EXPECT_EQ(kind, c.rgb16Kind);
    g->GetBufferSize(&size);
    // Bitmap rows are padded to 4 bytes. For 10 pixels at 24 bits: (240 + 31) & ~31 = 256 bits, so
    // 32 bytes, and 192 bytes for 6 rows. At 32 bits a row is 40 bytes; at 16 bits it is 20.
    const std::int32_t row = ((10 * c.bitCount + 31) & ~31) / 8;
    EXPECT_EQ(size, row * 6);
    BitmapInfoHeader header {};
    ASSERT_EQ(g->GetBitmapInfoHeader(&header), S_OK);
    EXPECT_EQ(header.biWidth, 10);
    EXPECT_EQ(header.biHeight, 6);
    EXPECT_EQ(header.biBitCount, c.bitCount);
    EXPECT_EQ(header.biSizeImage, static_cast<std::uint32_t>(size));
}

INSTANTIATE_TEST_SUITE_P(Formats, ElementTypes,
    ::testing::Values(TypeCase {"BGRx", true, 32, 0}, TypeCase {"BGR", true, 24, 0},
        TypeCase {"RGB16", true, 16, 1}, TypeCase {"RGB15", true, 16, 2}, TypeCase {"YUY2", false, 0, 0},
        TypeCase {"RGBA", false, 0, 0}, TypeCase {"I420", false, 0, 0}, TypeCase {"RGB", false, 0, 0}),
    [](const auto& info) { return std::string(info.param.format); });

TEST(Element, ANewFormatIsRefusedUntilStopped)
{
    Pipeline p;
    p.SetFormat("BGR", 8, 6);
    ASSERT_TRUE(p.Play());
    p.Push(p.RandomFrame(2));
    ASSERT_FALSE(p.Pull().empty());
    // New caps while playing, after a frame has passed, must be refused.
    p.SetFormat("BGR", 16, 12);
    p.Push(p.RandomFrame(3));
    EXPECT_NE(p.Message(GST_MESSAGE_ERROR).find("not-negotiated"), std::string::npos);

    // Stopped, the new format is taken.
    ASSERT_TRUE(p.Play(GST_STATE_NULL));
    ASSERT_TRUE(p.Play());
    p.Push(p.RandomFrame(4));
    // 16 BGR pixels make a 48-byte stride with no padding, times 12 rows.
    EXPECT_EQ(p.Pull().size(), 48u * 12u);
    std::int32_t w = 0, h = 0, bits = 0;
    EXPECT_EQ(p.Grabber()->GetImageSize(&w, &h, &bits), S_OK);
    EXPECT_EQ(w, 16);
}

TEST(Element, CopiesComeOutBottomUpRawAndProcessed)
{
    Pipeline p("effect=4");
    p.SetFormat("BGR", 10, 9); // rows of 30 bytes padded to 32
    ASSERT_TRUE(p.Play());
    IImageGrabber* g = p.Grabber();
    std::int32_t size = 0;
    p.Push(p.RandomFrame(5));
    ASSERT_FALSE(p.Pull().empty());
    g->GetBufferSize(&size);
    // A row of 10 BGR pixels is 30 bytes, padded to 32, and there are 9 rows.
    ASSERT_EQ(size, 32 * 9);

    std::vector<std::uint8_t> raw(static_cast<std::size_t>(size)), processed(raw.size());
    // The third argument picks the raw (0) or processed (1) copy, as the comparisons below show.
    // Both requests are made before frame 6 is pushed, and that frame is what they are compared
    // with. IsCopyDone is read after it has passed.
    ASSERT_EQ(g->CopyFrame(raw.data(), 0, 0), S_OK);
    ASSERT_EQ(g->CopyFrame(processed.data(), 0, 1), S_OK);
    const std::vector<std::uint8_t> in = p.RandomFrame(6);
    p.Push(in);
    const std::vector<std::uint8_t> out = p.Pull();
    ASSERT_EQ(out.size(), in.size());
    std::int32_t done = 0;
    g->IsCopyDone(&done);
    EXPECT_EQ(done, 1);

    // Padding bytes of copies are zero.
    auto zeroPadding = [](std::vector<std::uint8_t> v) {
        for (std::size_t r = 0; r < 9; ++r)
            v[r * 32 + 30] = v[r * 32 + 31] = 0;
        return v;
    };
    EXPECT_EQ(raw, zeroPadding(p.BottomUp(in, 32)));
    EXPECT_EQ(processed, zeroPadding(p.BottomUp(out, 32)));
    // The reflection works in the picture's bottom-up terms: the bottom three
    // rows of the picture show the rows above the two-row gap, upside down.
    for (std::size_t t = 0; t < 3; ++t) // picture rows from the top: 6, 7, 8 take 5, 4, 3
        EXPECT_EQ(0, std::memcmp(out.data() + (8 - t) * 32, in.data() + (1 + t) * 32, 30)) << "row " << t;
}

TEST(Element, CopyFrameFailsWhilePausedAndWhenThePipelineStops)
{
    Pipeline p;
    p.SetFormat("BGR", 8, 6);
    ASSERT_TRUE(p.Play(GST_STATE_PAUSED));
    IImageGrabber* g = p.Grabber();
    // The buffer starts as 0xAA, so the final check can tell that a failed waiting copy wrote
    // zeros.
    std::vector<std::uint8_t> buf(24 * 6, 0xAA);
    // A copy called with 1 as its second argument fails at once while paused.
    EXPECT_EQ(g->CopyFrame(buf.data(), 1, 0), E_FAIL);

    ASSERT_TRUE(p.Play());
    p.Push(p.RandomFrame(7));
    ASSERT_FALSE(p.Pull().empty());
    // A waiting copy with no frame coming is released when the pipeline stops.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gst_element_set_state(p.pipeline(), GST_STATE_NULL);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(g->CopyFrame(buf.data(), 1, 1), E_FAIL);
    // Returning well under kFrameWaitLimitMs shows that the stop released the wait rather than the
    // time limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kFrameWaitLimitMs));
    // The thread is joined before the buffer is checked, so the state change has finished.
    stopper.join();
    EXPECT_EQ(buf, std::vector<std::uint8_t>(buf.size(), 0));
}

// Every writable property is a live setting, read afresh by each frame, and
// says so; the interface pointer is read-only.
TEST(Element, WritablePropertiesMayChangeWhilePlaying)
{
    GstElement* e = gst_element_factory_make(kElementFactoryName, nullptr);
    ASSERT_NE(e, nullptr);
    // Takes the floating reference, so the unref at the end frees the element.
    gst_object_ref_sink(e);
    guint n = 0;
    GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(e), &n);
    int writable = 0;
    for (guint i = 0; i < n; ++i) {
        // Only properties declared by the element's own type are checked.
        if (specs[i]->owner_type != G_OBJECT_TYPE(e))
            continue; // name, parent, qos
        SCOPED_TRACE(g_param_spec_get_name(specs[i]));
        const bool writes = (specs[i]->flags & G_PARAM_WRITABLE) != 0;
        writable += writes ? 1 : 0;
        // A property must be mutable while playing exactly when it is writable.
        EXPECT_EQ((specs[i]->flags & GST_PARAM_MUTABLE_PLAYING) != 0, writes);
    }
    g_free(specs);
    // Adding or removing a writable property of the element changes this count.
    EXPECT_EQ(writable, 7);
    gst_object_unref(e);
}

// Frames come from whoever is upstream: the element asks for frames on
// 64-byte boundaries, where its widest kernels read and write whole cache
// lines. Sources that make their own frames (here the test source, and the
// converter behind a camera) give what the element asks for.
TEST(Element, UpstreamIsAskedForFramesOnCacheLineBoundaries)
{
    // Tests both a source that produces BGR directly and one whose frames come through
    // videoconvert.
    for (const char* upstream : {"videotestsrc num-buffers=4 ! video/x-raw,format=BGR,width=640,height=480",
             "videotestsrc num-buffers=4 ! video/x-raw,format=YUY2,width=640,height=480 ! videoconvert ! "
             "video/x-raw,format=BGR"}) {
        SCOPED_TRACE(upstream);
        GError* error = nullptr;
        const std::string desc
            = std::string(upstream) + " ! grab ! appsink name=sink sync=false max-buffers=8 drop=false";
        GstElement* pipeline = gst_parse_launch(desc.c_str(), &error);
        ASSERT_EQ(error, nullptr) << error->message;
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        int frames = 0;
        // The loop ends when the pull returns null, after the four buffers and end of stream, or
        // after a 5-second timeout. Exactly four frames must have arrived.
        while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 5 * GST_SECOND)) {
            GstMapInfo map;
            ASSERT_TRUE(gst_buffer_map(gst_sample_get_buffer(sample), &map, GST_MAP_READ));
            // Each frame handed downstream must start at a multiple of kPlanAlign.
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(map.data) % kPlanAlign, 0u);
            gst_buffer_unmap(gst_sample_get_buffer(sample), &map);
            gst_sample_unref(sample);
            ++frames;
        }
        EXPECT_EQ(frames, 4);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(sink);
        gst_object_unref(pipeline);
    }
}

TEST(Element, AddRefKeepsTheElementAlive)
{
    GstElement* e = gst_element_factory_make(kElementFactoryName, nullptr);
    ASSERT_NE(e, nullptr);
    gst_object_ref_sink(e);
    IImageGrabber* g = nullptr;
    g_object_get(e, kGrabberProperty, &g, nullptr);
    ASSERT_NE(g, nullptr);
    void* q = nullptr;
    // QueryInterface adds a reference of its own.
    ASSERT_EQ(g->QueryInterface(IID_IImageGrabber, &q), S_OK); // adds a reference
    EXPECT_EQ(q, g);
    bool finalized = false;
    // The callback runs when the object is disposed and sets the flag.
    g_object_weak_ref(
        G_OBJECT(e), [](gpointer flag, GObject*) { *static_cast<bool*>(flag) = true; }, &finalized);
    gst_object_unref(e);
    // The element's own last reference is gone, yet the interface's reference keeps the object
    // alive and usable.
    EXPECT_FALSE(finalized);
    std::int32_t kind = -1;
    EXPECT_EQ(g->GetRgb16Kind(&kind), S_OK);
    g->Release();
    // Releasing the interface's reference is what disposes the element.
    EXPECT_TRUE(finalized);
}

TEST(Element, ForegroundNamedBeforeTheFormatIsFittedWhenItArrives)
{
    testing::TempDir dir;
    // An opaque 8 × 6 picture of one colour. The frame's 16 × 12 is 4:3, so the fitted rectangle
    // covers the whole frame.
    std::vector<std::uint8_t> rgba(8 * 6 * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 250;
        rgba[i + 1] = 120;
        rgba[i + 2] = 10;
        rgba[i + 3] = 255;
    }
    testing::WritePng(dir / "f.png", 8, 6, testing::PngKind::Rgba, 8, rgba);
    Pipeline p("merge-fore=true fore-location=" + (dir / "f.png").string());
    p.SetFormat("BGRx", 16, 12);
    ASSERT_TRUE(p.Play());
    p.Push(p.RandomFrame(8));
    const std::vector<std::uint8_t> out = p.Pull();
    ASSERT_EQ(out.size(), 16u * 12u * 4u);
    // The PNG's red, green and blue come out in BGR order. The fourth byte of each BGRx pixel is
    // not checked.
    for (std::size_t i = 0; i < out.size(); i += 4) {
        ASSERT_EQ(out[i], 10);
        ASSERT_EQ(out[i + 1], 120);
        ASSERT_EQ(out[i + 2], 250);
    }
    gboolean merge = FALSE;
    g_object_get(p.element(), "merge-fore", &merge, nullptr);
    EXPECT_TRUE(merge);

    // A file that cannot be used is reported and leaves merging off.
    testing::WriteFile(dir / "bad.png", {1, 2, 3});
    g_object_set(p.element(), "fore-location", (dir / "bad.png").c_str(), nullptr);
    EXPECT_NE(p.Message(GST_MESSAGE_WARNING).find("bad.png"), std::string::npos);
    g_object_get(p.element(), "merge-fore", &merge, nullptr);
    EXPECT_FALSE(merge);
}

TEST(Element, TakingImageProperties)
{
    const int W = 8, H = 4; // 24-byte rows
    testing::TempDir dir;
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(Stride24(W) * H));
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<std::uint8_t>(i);
    // The file holds the picture after ToggleTakingImage, while the output is compared with the
    // picture before it. The pushed random frame is wholly replaced.
    std::vector<std::uint8_t> file = picture;
    ToggleTakingImage(file.data(), file.size());
    testing::WriteFile(dir / "take.dat", file);

    Pipeline p("taking=true taking-mirror=true taking-location=" + (dir / "take.dat").string());
    p.SetFormat("BGR", W, H);
    ASSERT_TRUE(p.Play());
    p.Push(p.RandomFrame(9));
    const std::vector<std::uint8_t> out = p.Pull();
    ASSERT_EQ(out.size(), picture.size());
    // Bottom-up picture rows, each but the top one mirrored; the frame holds them top-down.
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            // With taking-mirror, every picture row except the top one (r = H-1) is mirrored. For
            // example, r = 0, c = 0 takes pixel 7 and lands in top-down frame row 3.
            const int from = r < H - 1 ? W - 1 - c : c;
            ASSERT_EQ(
                0, std::memcmp(out.data() + (H - 1 - r) * 24 + c * 3, picture.data() + r * 24 + from * 3, 3))
                << "(" << r << ", " << c << ")";
        }
}

} // namespace
} // namespace grab
