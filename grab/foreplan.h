// The foreground as the per-frame work uses it: the fitted store and its
// plan of spans for frames of 3 or 4 bytes a pixel.
#pragma once

#include "grabcore.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace grab {

// Storage on 64-byte boundaries: the widest kernels load 64 bytes at a time,
// and a load that straddles two cache lines costs nearly twice as much.
inline constexpr std::size_t kPlanAlign = 64;
template <class T> struct PlanAllocator {
    using value_type = T;
    PlanAllocator() = default;
    template <class U> PlanAllocator(const PlanAllocator<U>&) noexcept { }
    T* allocate(std::size_t n)
    {
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(kPlanAlign)));
    }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p, std::align_val_t(kPlanAlign)); }
    template <class U> bool operator==(const PlanAllocator<U>&) const noexcept { return true; }
};

// The fitted foreground and, for frames of 3 or 4 bytes a pixel, its rows
// cut into spans that are skipped (alpha 0, nothing stored), copied (alpha
// 255: the pixels in frame byte order) or blended (the pixels, then one
// alpha byte for each pixel, or beside every byte), packed one after another.
struct GrabCore::ForeState {
    // ForeHeight rows of ForeStride bytes, Red, Green, Blue, Alpha, bottom row
    // first; every byte outside the used rows and columns is 255.
    std::vector<std::uint8_t> store;
    ForePlacement pl;

    enum class SpanKind : std::uint8_t {
        Copy, // alpha 255 throughout: the pixels
        BlendBytes, // the pixels, then their alpha beside every byte
        BlendPixels, // the pixels, then one alpha byte a pixel
    };
    struct Span {
        std::int32_t begin, end; // bytes within the frame row, from column X
        SpanKind kind;
        std::size_t data; // offset of its bytes in plan
    };
    int planPixelBytes = 0; // 0: no plan
    std::vector<std::uint8_t, PlanAllocator<std::uint8_t>> plan; // each span's bytes start on kPlanAlign
    std::vector<Span> spans;
    std::vector<std::uint32_t> rowSpans; // spans of row r: rowSpans[r] .. rowSpans[r + 1]

    // minPixelSpan: the kernels' shortest span for one alpha byte a pixel.
    void BuildPlan(int pixelBytes, std::int32_t minPixelSpan);
};

} // namespace grab
