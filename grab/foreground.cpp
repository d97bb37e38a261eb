// The foreground: fitting a picture to the frame, its plan of spans, and
// laying it over every frame.
#include "foreplan.h"
#include "forepng.h"
#include "grabcore.h"
#include "pixelformats.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace grab {

// Fits an a×b picture into a W×H frame. The aspect ratios are compared by cross-multiplying in 64
// bits, so no division or overflow is involved. Example: 600×800 in 640×480 gives 3·800 = 4·600,
// the portrait case, so the width is 360 and X = (640−360)/2 = 140. Sides of zero or less return
// the placement as default-constructed. X or Y comes out negative when the frame is narrower than
// the fitted picture, and ApplyFore clips that.
ForePlacement FitFore(std::int32_t a, std::int32_t b, std::int32_t W, std::int32_t H)
{
    ForePlacement p;
    if (a <= 0 || b <= 0)
        return p;
    const std::int64_t A = a, B = b;
    if (3 * B == 4 * A) { // portrait 3:4
        p.ForeWidth = 3 * H / 4;
        p.ForeHeight = H;
        p.X = (W - p.ForeWidth) / 2;
    } else if (4 * B == 3 * A) { // landscape 4:3
        // An exact 4:3 picture fills the whole frame, stretched to W×H even if the frame is not
        // 4:3.
        p.ForeWidth = W;
        p.ForeHeight = H;
    } else if (4 * B > 3 * A) { // narrower than 4:3
        // Full height, width scaled to match. Example: 500×1000 with H=480 gives a width of 240
        // and X=(640−240)/2=200.
        p.ForeWidth = static_cast<std::int32_t>(A * H / B);
        p.ForeHeight = H;
        p.X = (W - p.ForeWidth) / 2;
    } else { // wider than 4:3
        p.ForeWidth = W;
        // Full width, height scaled to match. Example: 1600×900 with W=640 gives a height of 360
        // and Y=(480−360)/2=60.
        p.ForeHeight = static_cast<std::int32_t>(B * W / A);
        p.Y = (H - p.ForeHeight) / 2;
    }
    p.ForeStride = RowBytesFor(p.ForeWidth, 32);
    return p;
}

// Reads the store as 4-byte RGBA pixels and writes frame-order spans. Everything is cleared first,
// so an unsupported pixel size leaves planPixelBytes at 0, and ApplyFore then blends from the
// store pixel by pixel.
void GrabCore::ForeState::BuildPlan(int pixelBytes, std::int32_t minPixelSpan)
{
    planPixelBytes = 0;
    plan.clear();
    spans.clear();
    rowSpans.clear();
    if (pixelBytes != 3 && pixelBytes != 4)
        return;
    // Runs of skipped or copied pixels shorter than this are blended: the
    // blend gives the same bytes, and short spans cost more than they save.
    constexpr std::int32_t kMinRun = 8;
    constexpr std::int32_t kMinBlend = 16;
    const std::int32_t P = pixelBytes;
    const std::int32_t w = pl.ForeWidth;
    // One entry for each row plus the closing entry pushed after the loop.
    rowSpans.reserve(static_cast<std::size_t>(pl.ForeHeight) + 1);
    enum class RunKind : std::uint8_t { Skip, Copy, Blend };
    struct Run {
        RunKind kind;
        std::int32_t begin, end; // pixels
    };
    std::vector<Run> runs, merged;
    for (std::int32_t r = 0; r < pl.ForeHeight; ++r) {
        const std::uint8_t* row
            = store.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(pl.ForeStride);
        runs.clear();
        for (std::int32_t i = 0; i < w; ++i) {
            // Alpha is byte 3 of each RGBA store pixel. Same-kind pixels extend the last run, so
            // the runs tile [0, w) without gaps.
            const std::uint8_t alpha = row[4 * i + 3];
            const RunKind kind = alpha == 0 ? RunKind::Skip : alpha == 255 ? RunKind::Copy : RunKind::Blend;
            if (!runs.empty() && runs.back().kind == kind)
                runs.back().end = i + 1;
            else
                runs.push_back({kind, i, i + 1});
        }
        // Example: a copy run of 5 pixels between two blend runs becomes a blend run.
        for (Run& run : runs)
            if (run.kind != RunKind::Blend && run.end - run.begin < kMinRun)
                run.kind = RunKind::Blend;
        // Blended spans are made at least kMinBlend pixels long, taking pixels
        // from their neighbours (the blend is exact at alpha 0 and 255 too),
        // so that the vector kernels run at full width.
        for (std::size_t k = 0; k < runs.size(); ++k) {
            Run& run = runs[k];
            if (run.kind != RunKind::Blend || run.end - run.begin >= kMinBlend)
                continue;
            // Example: with w=100, the run [20,25) widens to [20,36), and [95,98) becomes
            // [84,100). When w is under 16 the run becomes the whole row, [0,w).
            run.end = std::min(w, run.begin + kMinBlend);
            run.begin = std::max(0, run.end - kMinBlend);
            // Later runs start no earlier than the widened end, and earlier runs end no later than
            // its start. A run that is swallowed entirely is left empty (begin equals end).
            for (std::size_t j = k + 1; j < runs.size() && runs[j].begin < run.end; ++j)
                runs[j].begin = std::min(runs[j].end, run.end);
            for (std::size_t j = k; j-- > 0 && runs[j].end > run.begin;)
                runs[j].end = std::max(runs[j].begin, run.begin);
        }
        // Empty runs are dropped here. Runs that trimming made shorter than kMinRun turn into
        // blends, and neighbours of the same kind are joined.
        merged.clear();
        for (Run run : runs) {
            if (run.begin >= run.end)
                continue;
            if (run.kind != RunKind::Blend && run.end - run.begin < kMinRun)
                run.kind = RunKind::Blend;
            if (!merged.empty() && merged.back().kind == run.kind)
                merged.back().end = run.end;
            else
                merged.push_back(run);
        }
        // Index of this row's first span. Skip runs store nothing and get no span.
        rowSpans.push_back(static_cast<std::uint32_t>(spans.size()));
        for (const Run& run : merged) {
            if (run.kind == RunKind::Skip)
                continue;
            const std::size_t pixels = static_cast<std::size_t>(run.end - run.begin);
            const std::size_t len = pixels * static_cast<std::size_t>(P);
            // One alpha byte a pixel is used only when the kernels give a minPixelSpan and the run
            // is at least that long. Example: with minPixelSpan 32, a 20-pixel run is blended by
            // bytes.
            const SpanKind kind = run.kind == RunKind::Copy               ? SpanKind::Copy
                : minPixelSpan > 0 && run.end - run.begin >= minPixelSpan ? SpanKind::BlendPixels
                                                                          : SpanKind::BlendBytes;
            const std::size_t alphaBytes = kind == SpanKind::Copy ? 0
                : kind == SpanKind::BlendPixels                   ? pixels
                                                                  : len;
            // Rounds the offset up to the next kPlanAlign multiple; for example, a plan of 100
            // bytes puts the span at 128. Because PlanAllocator aligns the buffer, every span
            // stays aligned even after resize reallocates.
            const std::size_t at = (plan.size() + kPlanAlign - 1) / kPlanAlign * kPlanAlign;
            plan.resize(at + len + alphaBytes);
            std::uint8_t* f = plan.data() + at;
            std::uint8_t* a = f + len;
            for (std::int32_t i = run.begin; i < run.end; ++i, f += P) {
                const std::uint8_t* s = row + 4 * i;
                // Store order is R, G, B, A. The frame takes B, G, R, plus an opaque fourth byte
                // when pixels are 4 bytes.
                f[0] = s[2];
                f[1] = s[1];
                f[2] = s[0];
                if (P == 4)
                    f[3] = 255;
                if (kind == SpanKind::BlendBytes) {
                    // The alpha is repeated once for each byte of the pixel, so the byte kernel
                    // pairs every frame byte with its own alpha.
                    std::memset(a, s[3], static_cast<std::size_t>(P));
                    a += P;
                } else if (kind == SpanKind::BlendPixels) {
                    *a++ = s[3];
                }
            }
            // Bounds are in bytes: pixels [20,36) at 3 bytes a pixel become [60,108).
            spans.push_back({run.begin * P, run.end * P, kind, at});
        }
    }
    // Closing entry, so that row r's spans always lie in rowSpans[r] up to rowSpans[r+1].
    rowSpans.push_back(static_cast<std::uint32_t>(spans.size()));
    // Set last: a nonzero value is what tells ApplyFore the plan fits its frames.
    planPixelBytes = P;
}

HRESULT GrabCore::SetFore(const char* fileName)
{
    return LoadFore(fileName, true);
}

// Merging is switched off for the whole load and restored only on success. On every failure it
// stays off, so a half-built or missing foreground is never laid over frames.
HRESULT GrabCore::LoadFore(const char* fileName, bool pause, std::string* error)
{
    std::lock_guard load(loadLock_);
    const std::int32_t remembered = mergeFore_.exchange(0);
    // The wait runs through the injected sleep_, and only when pause is set and forePauseMs_ is
    // positive.
    if (pause && forePauseMs_ > 0)
        sleep_(std::chrono::milliseconds(forePauseMs_));
    auto fail = [&](const char* why) {
        if (error && why)
            *error = why;
        return E_FAIL;
    };
    PngPicture png;
    if (!fileName)
        return fail("no file name");
    // ReadPng writes its own reason into error.
    if (!ReadPng(fileName, png, error))
        return E_FAIL;
    const FrameGeometry g = Geometry();
    const ForePlacement pl = FitFore(png.width, png.height, g.ImageWidth, g.ImageHeight);
    // The message tells the two causes apart by whether a frame format is set.
    if (pl.ForeWidth <= 0 || pl.ForeHeight <= 0)
        return fail(g.connected ? "the picture is too narrow for the frame" : "no frame format yet");
    auto st = std::unique_ptr<ForeState>(new (std::nothrow) ForeState);
    if (!st)
        return fail("out of memory");
    try {
        const std::size_t stride = static_cast<std::size_t>(pl.ForeStride);
        const std::size_t used = stride * static_cast<std::size_t>(pl.ForeHeight);
        st->pl = pl;
        // The store holds at least kForeStoreBytes. Filling it with 255 makes every byte outside
        // the copied rows and columns 255.
        st->store.assign(std::max(kForeStoreBytes, used), 255);
        const std::size_t srcRow = static_cast<std::size_t>(png.width) * 4;
        const bool same = png.width == pl.ForeWidth && png.height == pl.ForeHeight;
        // Nearest-neighbour scaling. Example: an 800-pixel-wide picture fitted to 640 gives a
        // ratio of 1.25, and column 639 reads source column 798.
        const float xRatio = static_cast<float>(static_cast<double>(png.width) / pl.ForeWidth);
        const float yRatio = static_cast<float>(static_cast<double>(png.height) / pl.ForeHeight);
        // Destination row i counts from the top; the store holds it upside
        // down, bottom row first, like the frame.
        for (std::int32_t i = 0; i < pl.ForeHeight; ++i) {
            std::uint8_t* dst = st->store.data() + static_cast<std::size_t>(pl.ForeHeight - 1 - i) * stride;
            if (same) {
                std::memcpy(dst, png.pixels.data() + static_cast<std::size_t>(i) * srcRow, srcRow);
                continue;
            }
            // The clamp keeps float rounding from picking a row or column past the picture.
            const auto sy = std::min<std::int64_t>(
                png.height - 1, static_cast<std::int64_t>(i * static_cast<double>(yRatio)));
            const std::uint8_t* src = png.pixels.data() + static_cast<std::size_t>(sy) * srcRow;
            for (std::int32_t j = 0; j < pl.ForeWidth; ++j) {
                const auto sx = std::min<std::int64_t>(
                    png.width - 1, static_cast<std::int64_t>(j * static_cast<double>(xRatio)));
                std::memcpy(dst + 4 * static_cast<std::size_t>(j), src + 4 * static_cast<std::size_t>(sx), 4);
            }
        }
        // A pixel size of 0 when no format is set builds no plan; SetFormat builds it once a
        // format arrives.
        st->BuildPlan(g.connected ? BytesPerPixel(g.subType) : 0, k_.minPixelSpan);
    } catch (const std::bad_alloc&) {
        std::lock_guard lock(foreLock_);
        fore_.reset();
        placement_ = pl;
        return fail("out of memory");
    }
    {
        // The old state moves into st and is freed when the function returns, after foreLock_ is
        // released.
        std::lock_guard lock(foreLock_);
        fore_.swap(st);
        placement_ = pl;
    }
    mergeFore_.store(remembered);
    return S_OK;
}

ForePlacement GrabCore::Placement() const
{
    std::lock_guard lock(foreLock_);
    return placement_;
}

bool GrabCore::HasForeStore() const
{
    std::lock_guard lock(foreLock_);
    return fore_ != nullptr;
}

// foreLock_ is held for the whole frame, so LoadFore and SetFormat wait until the overlay ends.
void GrabCore::ApplyFore(const FrameView& frame, const FrameRoutines& rt)
{
    std::lock_guard lock(foreLock_);
    if (!fore_)
        return;
    const ForeState& st = *fore_;
    const ForePlacement& pl = st.pl;
    const std::int32_t W = frame.width, H = frame.height;
    // Columns of the foreground that lie inside the frame.
    const std::int32_t c0 = std::max(0, -pl.X);
    const std::int32_t c1 = std::min(pl.ForeWidth, W - pl.X);
    if (c1 <= c0)
        return;
    const int P = frame.PixelBytes();
    if (st.planPixelBytes == P) {
        const std::int32_t b0 = c0 * P, b1 = c1 * P;
        // Clipping b to at least b0 keeps row + x0 + b inside the row even when X is negative.
        const std::ptrdiff_t x0 = static_cast<std::ptrdiff_t>(pl.X) * P; // frame byte of span byte 0
        // The rows are walked upwards and downwards on alternate frames: the
        // rows one frame ends with are still in the cache when the next
        // frame starts with them.
        const bool down = (foreSweeps_++ & 1u) != 0;
        for (std::int32_t i = 0; i < pl.ForeHeight; ++i) {
            const std::int32_t r = down ? pl.ForeHeight - 1 - i : i;
            const std::int32_t y = pl.Y + r;
            if (y < 0 || y >= H)
                continue;
            std::uint8_t* row = frame.Row(y);
            for (std::uint32_t k = st.rowSpans[static_cast<std::size_t>(r)];
                 k < st.rowSpans[static_cast<std::size_t>(r) + 1]; ++k) {
                const ForeState::Span& sp = st.spans[k];
                // Each span is clipped to the visible bytes, and its plan data is entered at the
                // same byte offset.
                const std::int32_t b = std::max(sp.begin, b0);
                const std::int32_t e = std::min(sp.end, b1);
                if (b >= e)
                    continue;
                const std::size_t n = static_cast<std::size_t>(e - b);
                const std::uint8_t* f = st.plan.data() + sp.data + static_cast<std::size_t>(b - sp.begin);
                std::uint8_t* d = row + (x0 + b);
                // The alpha block follows the span's len pixel bytes, so f + len lines up with
                // byte b.
                const std::size_t len = static_cast<std::size_t>(sp.end - sp.begin);
                switch (sp.kind) {
                case ForeState::SpanKind::Copy:
                    std::memcpy(d, f, n);
                    break;
                case ForeState::SpanKind::BlendBytes:
                    k_.blendBytes(f, f + len, d, n);
                    break;
                case ForeState::SpanKind::BlendPixels:
                    // b and sp.begin are both multiples of P, so (b − sp.begin)/P is an exact
                    // pixel index into the alpha bytes.
                    k_.blendPixels(f,
                        st.plan.data() + sp.data + len + static_cast<std::size_t>((b - sp.begin) / P), d,
                        n / static_cast<std::size_t>(P), P);
                    break;
                }
            }
        }
        return;
    }
    // Any other layout (16-bit frames): pixel by pixel from the store.
    for (std::int32_t r = 0; r < pl.ForeHeight; ++r) {
        const std::int32_t y = pl.Y + r;
        if (y < 0 || y >= H)
            continue;
        const std::uint8_t* s
            = st.store.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(pl.ForeStride);
        rt.blendRgba(s + 4 * c0, frame.Row(y) + static_cast<std::ptrdiff_t>(pl.X + c0) * P, c1 - c0);
    }
}

} // namespace grab
