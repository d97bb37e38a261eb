#include "pixelkernels.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define GRAB_X86 1
#endif

namespace grab {
namespace {

void BlendBytesScalar(const std::uint8_t* f, const std::uint8_t* a, std::uint8_t* d, std::size_t n)
{
    for (std::size_t k = 0; k < n; ++k)
        d[k] = BlendByte(f[k], a[k], d[k]);
}

void BlendScalar(const std::uint8_t* f, const std::uint8_t* a, std::uint8_t* d, std::size_t n, int pixelBytes)
{
    const std::size_t p = static_cast<std::size_t>(pixelBytes);
    for (std::size_t j = 0; j < n; ++j, f += p, d += p)
        for (std::size_t c = 0; c < p; ++c)
            d[c] = BlendByte(f[c], a[j], d[c]);
}

void ReverseScalar(const std::uint8_t* src, std::uint8_t* dst, std::size_t n, int pixelBytes)
{
    const std::size_t p = static_cast<std::size_t>(pixelBytes);
    std::uint8_t* out = dst + (n - 1) * p;
    for (std::size_t j = 0; j < n; ++j, src += p, out -= p)
        std::memcpy(out, src, p);
}

#ifdef GRAB_X86

// The byte blends work in vectors of 16 or 32 bytes, the pixel blends in
// blocks of whole pixels (16 with SSE2 and SSSE3, 32 with AVX2, 64 with
// AVX-512; the wider loops leave what is left over to the narrower ones).
// Where a span of at least one vector or 16-pixel block does not divide into
// them, it ends with one over its last bytes or pixels, computed from the
// bytes as they were before the span was touched (the blend cannot be
// applied twice) and stored last; a shorter span goes through scratch
// vectors, so that no byte outside the span is read or written. The SSE2
// pixel blend is correct but slower than its byte blend (it has no byte
// shuffle to spread the alpha with), so its set sends every span to the byte
// blend.

// 16 lanes of the blend in 16-bit arithmetic: every intermediate fits, and
// (t * 257) >> 16 equals (t + t/256) / 256 for every t below 65536.
__attribute__((target("sse2"))) inline __m128i Blend16(__m128i f, __m128i a, __m128i d)
{
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i c128 = _mm_set1_epi16(128);
    const __m128i t = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(f, a), _mm_mullo_epi16(d, _mm_sub_epi16(c255, a))), c128);
    return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

__attribute__((target("sse2"))) inline __m128i Blend16Bytes(__m128i fv, __m128i av, __m128i dv)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo
        = Blend16(_mm_unpacklo_epi8(fv, zero), _mm_unpacklo_epi8(av, zero), _mm_unpacklo_epi8(dv, zero));
    const __m128i hi
        = Blend16(_mm_unpackhi_epi8(fv, zero), _mm_unpackhi_epi8(av, zero), _mm_unpackhi_epi8(dv, zero));
    return _mm_packus_epi16(lo, hi);
}

__attribute__((target("sse2"))) inline __m128i Load16Bytes(const std::uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Byte spans. Fewer than 16 bytes: through a 16-byte scratch vector, so
// that no byte outside the span is read or written.
__attribute__((target("sse2"))) void BlendBytesShortSse2(
    const std::uint8_t* f, const std::uint8_t* a, std::uint8_t* d, std::size_t n)
{
    alignas(16) std::uint8_t tf[16] = {}, ta[16] = {}, td[16] = {};
    std::memcpy(tf, f, n);
    std::memcpy(ta, a, n);
    std::memcpy(td, d, n);
    _mm_store_si128(
        reinterpret_cast<__m128i*>(td), Blend16Bytes(Load16Bytes(tf), Load16Bytes(ta), Load16Bytes(td)));
    std::memcpy(d, td, n);
}

// Spans of 16 bytes or more end with one vector over their last 16 bytes,
// computed before the span is touched and stored last.
__attribute__((target("sse2"))) void BlendBytesSse2(
    const std::uint8_t* f, const std::uint8_t* a, std::uint8_t* d, std::size_t n)
{
    if (n < 16) {
        BlendBytesShortSse2(f, a, d, n);
        return;
    }
    const std::size_t last = n - 16;
    const __m128i tail = Blend16Bytes(Load16Bytes(f + last), Load16Bytes(a + last), Load16Bytes(d + last));
    for (std::size_t k = 0; k < last; k += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k),
            Blend16Bytes(Load16Bytes(f + k), Load16Bytes(a + k), Load16Bytes(d + k)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + last), tail);
}

// The alpha of 16 pixels, one byte for every byte of the pixels.
template <int P>
__attribute__((target("sse2"))) inline void SpreadAlpha16(const std::uint8_t* a, __m128i out[P])
{
    if constexpr (P == 4) {
        const __m128i v = Load16Bytes(a);
        const __m128i lo = _mm_unpacklo_epi8(v, v), hi = _mm_unpackhi_epi8(v, v);
        out[0] = _mm_unpacklo_epi16(lo, lo);
        out[1] = _mm_unpackhi_epi16(lo, lo);
        out[2] = _mm_unpacklo_epi16(hi, hi);
        out[3] = _mm_unpackhi_epi16(hi, hi);
    } else {
        // SSE2 has no byte shuffle: four bytes stored a pixel apart, each
        // store's last byte overwritten by the next one.
        alignas(16) std::uint8_t spread[16 * P + 1];
        for (int j = 0; j < 16; ++j) {
            const std::uint32_t v = a[j] * 0x01010101u;
            std::memcpy(spread + P * j, &v, 4);
        }
        for (int k = 0; k < P; ++k)
            out[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(spread + 16 * k));
    }
}

template <int P>
__attribute__((target("sse2"))) inline void BlendBlock16(
    const std::uint8_t* f, const std::uint8_t* a, const std::uint8_t* d, __m128i out[P])
{
    __m128i av[P];
    SpreadAlpha16<P>(a, av);
    for (int k = 0; k < P; ++k)
        out[k] = Blend16Bytes(Load16Bytes(f + 16 * k), av[k], Load16Bytes(d + 16 * k));
}

template <int P>
__attribute__((target("sse2"))) void BlendPixelsSse2(
    const std::uint8_t* f, const std::uint8_t* a, std::uint8_t* d, std::size_t n)
{
    __m128i r[P];
    if (n < 16) {
        std::uint8_t tf[16 * P] = {}, ta[16] = {}, td[16 * P] = {};
        std::memcpy(tf, f, n * P);
        std::memcpy(ta, a, n);
        std::memcpy(td, d, n * P);
        BlendBlock16<P>(tf, ta, td, r);
        for (int k = 0; k < P; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(td + 16 * k), r[k]);
        std::memcpy(d, td, n * P);
        return;
    }
    const std::size_t last = n - 16;
    __m128i tail[P];
    BlendBlock16<P>(f + P * last, a + last, d + P * last, tail);
    for (std::size_t j = 0; j < last; j += 16) {
        BlendBlock16<P>(f + P * j, a + j, d + P * j, r);
        for (int k = 0; k < P; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + P * j + 16 * k), r[k]);
    }
    for (int k = 0; k < P; ++k)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + P * last + 16 * k), tail[k]);
}

__attribute__((target("sse2"))) void BlendSse2(
    const std::uint8_t* f, const std::uint8_t* a, std::uint8_t* d, std::size_t n, int pixelBytes)
{
    if (pixelBytes == 3)
        BlendPixelsSse2<3>(f, a, d, n);
    else if (pixelBytes == 4)
        BlendPixelsSse2<4>(f, a, d, n);
    else
        BlendScalar(f, a, d, n, pixelBytes);
}

// With f and b biased to signed bytes (f - 128, b - 128) one multiply-add of
// the pairs (A, 255 - A) and (f - 128, b - 128) gives
// f*A + b*(255 - A) - 128*255, which fits 16 signed bits; adding
// 128*255 + 128 = 32768 (flipping the top bit) makes t of the blend.
__attribute__((target("ssse3"))) inline __m128i Blend16BytesSsse3(__m128i fv, __m128i av, __m128i dv)
{
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i top = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i k257 = _mm_set1_epi16(257);
    fv = _mm_xor_si128(fv, bias);
    dv = _mm_xor_si128(dv, bias);
    const __m128i bv = _mm_sub_epi8(_mm_set1_epi8(static_cast<char>(0xFF)), av);
    __m128i lo = _mm_maddubs_epi16(_mm_unpacklo_epi8(av, bv), _mm_unpacklo_epi8(fv, dv));
    __m128i hi = _mm_maddubs_epi16(_mm_unpackhi_epi8(av, bv), _mm_unpackhi_epi8(fv, dv));
    lo = _mm_mulhi_epu16(_mm_xor_si128(lo, top), k257);
    hi = _mm_mulhi_epu16(_mm_xor_si128(hi, top), k257);
    return _mm_packus_epi16(lo, hi);
}

// Byte shuffle k spreads the alpha of 16 pixels over byte vector k of their
// P * 16 bytes.
struct SpreadMask16 {
    std::uint8_t m[4][16];
};

constexpr SpreadMask16 MakeSpreadMask16(int P)
{
    SpreadMask16 s {};
    for (int k = 0; k < P; ++k)
        for (int b = 0; b < 16; ++b)
            s.m[k][b] = static_cast<std::uint8_t>((16 * k + b) / P);
    return s;
}

constexpr SpreadMask16 kSpread16[2] = {MakeSpreadMask16(3), MakeSpreadMask16(4)};

template <int P>
__attribute__((target("ssse3"))) inline void BlendBlock16Ssse3(
    const std::uint8_t* f, const std::uint8_t* a, const std::uint8_t* d, __m128i out[P])
{
    const __m128i av = Load16Bytes(a);
#pragma GCC unroll 4
    for (int k = 0; k < P; ++k)
        out[k] = Blend16BytesSsse3(Load16Bytes(f + 16 * k),
            _mm_shuffle_epi8(av, Load16Bytes(kSpread16[P - 3].m[k])), Load16Bytes(d + 16 * k));
}

template <int P>
__attribute__((target("ssse3"))) void BlendPixelsSsse3(
    const std::uint8_t* f, const std::uint8_t* a, std::uint8_t* d, std::size_t n)
{
    __m128i r[P];
    if (n < 16) {
        std::uint8_t tf[16 * P] = {}, ta[16] = {}, td[16 * P] = {};
        std::memcpy(tf, f, n * P);
        std::memcpy(ta, a, n);
        std::memcpy(td, d, n * P);
        BlendBlock16Ssse3<P>(tf, ta, td, r);
        for (int k = 0; k < P; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(td + 16 * k), r[k]);
        std::memcpy(d, td, n * P);
        return;
    }
    const std::size_t last = n - 16;
    __m128i tail[P];
    BlendBlock16Ssse3<P>(f + P * last, a + last, d + P * last, tail);
    for (std::size_t j = 0; j < last; j += 16) {
        BlendBlock16Ssse3<P>(f + P * j, a + j, d + P * j, r);
#pragma GCC unroll 4
        for (int k = 0; k < P; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + P * j + 16 * k), r[k]);
    }
#pragma GCC unroll 4
    for (int k = 0; k < P; ++k)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + P * last + 16 * k), tail[k]);
}

__attribute__((target("ssse3"))) void BlendSsse3(
    const std::uint8_t* f, const std::uint8_t* a, std::uint8_t* d, std::size_t n, int pixelBytes)
{
    if (pixelBytes == 3)
        BlendPixelsSsse3<3>(f, a, d, n);
    else if (pixelBytes == 4)
        BlendPixelsSsse3<4>(f, a, d, n);
    else
        BlendScalar(f, a, d, n, pixelBytes);
}

// The same multiply-add over 32 bytes.
__attribute__((target("avx2"))) inline __m256i Blend32Bytes(__m256i fv, __m256i av, __m256i dv)
{
    const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i top = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i k257 = _mm256_set1_epi16(257);
    fv = _mm256_xor_si256(fv, bias);
    dv = _mm256_xor_si256(dv, bias);
    const __m256i bv = _mm256_sub_epi8(_mm256_set1_epi8(static_cast<char>(0xFF)), av);
    // Unpacking and packing both work within 128-bit lanes, so bytes come
    // back in their own order.
    __m256i lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(av, bv), _mm256_unpacklo_epi8(fv, dv));
    __m256i hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(av, bv), _mm256_unpackhi_epi8(fv, dv));
    lo = _mm256_mulhi_epu16(_mm256_xor_si256(lo, top), k257);
    hi = _mm256_mulhi_epu16(_mm256_xor_si256(hi, top), k257);
    return _mm256_packus_epi16(lo, hi);
}

__attribute__((target("avx2"))) inline __m256i Blend32BytesAt(
    const std::uint8_t* f, const std::uint8_t* a, const std::uint8_t* d)
{
    return Blend32Bytes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(f)),
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)),
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d)));
}

__attribute__((target("avx2"))) void BlendBytesAvx2(
    const std::uint8_t* f, const std::uint8_t* a, std::uint8_t* d, std::size_t n)
{
    if (n < 32) {
        BlendBytesSse2(f, a, d, n);
        return;
    }
    const std::size_t last = n - 32;
    const __m256i tail = Blend32BytesAt(f + last, a + last, d + last);
    for (std::size_t k = 0; k < last; k += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), Blend32BytesAt(f + k, a + k, d + k));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + last), tail);
}

// The same multiply-add over 64 bytes.
__attribute__((target("avx512bw"))) inline __m512i Blend64Bytes(__m512i fv, __m512i av, __m512i dv)
{
    const __m512i bias = _mm512_set1_epi8(static_cast<char>(0x80));
    const __m512i top = _mm512_set1_epi16(static_cast<short>(0x8000));
    const __m512i k257 = _mm512_set1_epi16(257);
    fv = _mm512_xor_si512(fv, bias);
    dv = _mm512_xor_si512(dv, bias);
    const __m512i bv = _mm512_sub_epi8(_mm512_set1_epi8(static_cast<char>(0xFF)), av);
    __m512i lo = _mm512_maddubs_epi16(_mm512_unpacklo_epi8(av, bv), _mm512_unpacklo_epi8(fv, dv));
    __m512i hi = _mm512_maddubs_epi16(_mm512_unpackhi_epi8(av, bv), _mm512_unpackhi_epi8(fv, dv));
    lo = _mm512_mulhi_epu16(_mm512_xor_si512(lo, top), k257);
    hi = _mm512_mulhi_epu16(_mm512_xor_si512(hi, top), k257);
    return _mm512_packus_epi16(lo, hi);
}

// Byte shuffles that spread the alpha of 32 pixels over the P vectors of
// their bytes. Each 128-bit lane of a vector draws on a 16-byte window of
// the alpha bytes, the first (pixels 0 .. 15) or the second (16 .. 31):
// with 3 bytes a pixel vector 0 takes the first in both lanes, vector 1 the
// first then the second, vector 2 the second in both; with 4 bytes vectors 0
// and 1 take the first, 2 and 3 the second.
struct SpreadMask {
    std::uint8_t m[32];
};

constexpr SpreadMask MakeSpreadMask(int P, int v)
{
    SpreadMask s {};
    for (int lane = 0; lane < 2; ++lane) {
        const int base = (32 * v + 16 * lane) / P >= 16 ? 16 : 0;
        for (int b = 0; b < 16; ++b)
            s.m[16 * lane + b] = static_cast<std::uint8_t>((32 * v + 16 * lane + b) / P - base);
    }
    return s;
}

constexpr SpreadMask kSpread3[3] = {MakeSpreadMask(3, 0), MakeSpreadMask(3, 1), MakeSpreadMask(3, 2)};
constexpr SpreadMask kSpread4[2] = {MakeSpreadMask(4, 0), MakeSpreadMask(4, 1)};

__attribute__((target("avx2"))) inline __m256i LoadMask(const SpreadMask& s)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.m));
}

template <int P> struct Avx2Block {
    __m256i mask[P == 3 ? 3 : 2];

    __attribute__((target("avx2"))) Avx2Block()
    {
        if constexpr (P == 3) {
            for (int v = 0; v < 3; ++v)
                mask[v] = LoadMask(kSpread3[v]);
        } else {
            for (int v = 0; v < 2; ++v)
                mask[v] = LoadMask(kSpread4[v]);
        }
    }

    // The blend of the 32 pixels at f, a, d, not stored.
    __attribute__((target("avx2"))) inline void Run(
        const std::uint8_t* f, const std::uint8_t* a, const std::uint8_t* d, __m256i out[P]) const
    {
        const __m256i first
            = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)));
        const __m256i second
            = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16)));
        __m256i av[P];
        if constexpr (P == 3) {
            av[0] = _mm256_shuffle_epi8(first, mask[0]);
            av[1] = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)), mask[1]);
            av[2] = _mm256_shuffle_epi8(second, mask[2]);
        } else {
            av[0] = _mm256_shuffle_epi8(first, mask[0]);
            av[1] = _mm256_shuffle_epi8(first, mask[1]);
            av[2] = _mm256_shuffle_epi8(second, mask[0]);
            av[3] = _mm256_shuffle_epi8(second, mask[1]);
        }
#pragma GCC unroll 4
        for (int v = 0; v < P; ++v)
            out[v] = Blend32Bytes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + 32 * v)), av[v],
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 32 * v)));
    }
};

// Whole blocks front to back (the order the memory is read in), then the
// pixels after the last whole block through the 16-pixel loop.
// Flattened, so that the 16-pixel loop is compiled into it with the VEX
// encoding: legacy SSE code after 256-bit code stalls on the upper halves.
template <int P>
__attribute__((target("avx2"), flatten)) void BlendPixelsAvx2(
    const std::uint8_t* f, const std::uint8_t* a, std::uint8_t* d, std::size_t n)
{
    std::size_t j = 0;
    if (n >= 32) {
        const Avx2Block<P> block;
        for (; j + 32 <= n; j += 32) {
            __m256i r[P];
            block.Run(f + P * j, a + j, d + P * j, r);
#pragma GCC unroll 4
            for (int v = 0; v < P; ++v)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + P * j + 32 * v), r[v]);
        }
    }
    if (j < n)
        BlendPixelsSsse3<P>(f + P * j, a + j, d + P * j, n - j);
}

__attribute__((target("avx2"))) void BlendAvx2(
    const std::uint8_t* f, const std::uint8_t* a, std::uint8_t* d, std::size_t n, int pixelBytes)
{
    if (pixelBytes == 3)
        BlendPixelsAvx2<3>(f, a, d, n);
    else if (pixelBytes == 4)
        BlendPixelsAvx2<4>(f, a, d, n);
    else
        BlendScalar(f, a, d, n, pixelBytes);
}

// Blocks of 64 pixels: one byte permutation spreads the 64 alpha bytes
// over each vector of the block's bytes. The pixels after the last whole
// block go through the 32-pixel loop.
struct PermuteIndex {
    std::uint8_t i[64];
};

constexpr PermuteIndex MakePermuteIndex(int P, int v)
{
    PermuteIndex x {};
    for (int b = 0; b < 64; ++b)
        x.i[b] = static_cast<std::uint8_t>((64 * v + b) / P);
    return x;
}

constexpr PermuteIndex kPermute3[3]
    = {MakePermuteIndex(3, 0), MakePermuteIndex(3, 1), MakePermuteIndex(3, 2)};
constexpr PermuteIndex kPermute4[4]
    = {MakePermuteIndex(4, 0), MakePermuteIndex(4, 1), MakePermuteIndex(4, 2), MakePermuteIndex(4, 3)};

template <int P>
__attribute__((target("avx2,avx512bw,avx512vbmi"), flatten)) void BlendPixelsAvx512(
    const std::uint8_t* f, const std::uint8_t* a, std::uint8_t* d, std::size_t n)
{
    if (n < 64) {
        BlendPixelsAvx2<P>(f, a, d, n);
        return;
    }
    __m512i index[P];
    for (int v = 0; v < P; ++v)
        index[v] = _mm512_loadu_si512(P == 3 ? kPermute3[v].i : kPermute4[v].i);
    std::size_t j = 0;
    for (; j + 64 <= n; j += 64) {
        const __m512i alpha = _mm512_loadu_si512(a + j);
        __m512i r[P];
#pragma GCC unroll 4
        for (int v = 0; v < P; ++v)
            // (The masked form: the plain one trips a maybe-uninitialized warning in GCC 12's header.)
            r[v] = Blend64Bytes(_mm512_loadu_si512(f + P * j + 64 * v),
                _mm512_maskz_permutexvar_epi8(~__mmask64 {0}, index[v], alpha),
                _mm512_loadu_si512(d + P * j + 64 * v));
#pragma GCC unroll 4
        for (int v = 0; v < P; ++v)
            _mm512_storeu_si512(d + P * j + 64 * v, r[v]);
    }
    if (j < n)
        BlendPixelsAvx2<P>(f + P * j, a + j, d + P * j, n - j);
}

__attribute__((target("avx2,avx512bw,avx512vbmi"))) void BlendAvx512(
    const std::uint8_t* f, const std::uint8_t* a, std::uint8_t* d, std::size_t n, int pixelBytes)
{
    if (pixelBytes == 3)
        BlendPixelsAvx512<3>(f, a, d, n);
    else if (pixelBytes == 4)
        BlendPixelsAvx512<4>(f, a, d, n);
    else
        BlendScalar(f, a, d, n, pixelBytes);
}

// Shuffle masks that reverse 16 pixels of 3 bytes held in three 16-byte
// vectors: output vector v takes from input vector u the bytes mask[v][u]
// names (0x80 = none).
struct Reverse3Masks {
    std::uint8_t m[3][3][16];
};

constexpr Reverse3Masks MakeReverse3Masks()
{
    Reverse3Masks r {};
    for (int v = 0; v < 3; ++v)
        for (int u = 0; u < 3; ++u)
            for (int b = 0; b < 16; ++b) {
                const int k = 16 * v + b; // output byte
                const int s = (15 - k / 3) * 3 + k % 3; // source byte
                r.m[v][u][b] = static_cast<std::uint8_t>(s / 16 == u ? s % 16 : 0x80);
            }
    return r;
}

constexpr Reverse3Masks kReverse3 = MakeReverse3Masks();

__attribute__((target("ssse3"))) void ReverseSsse3(
    const std::uint8_t* src, std::uint8_t* dst, std::size_t n, int pixelBytes)
{
    std::size_t j = 0;
    if (pixelBytes == 3) {
        __m128i m[3][3];
        for (int v = 0; v < 3; ++v)
            for (int u = 0; u < 3; ++u)
                m[v][u] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kReverse3.m[v][u]));
        for (; j + 16 <= n; j += 16) {
            const std::uint8_t* s = src + 3 * j;
            std::uint8_t* o = dst + 3 * (n - j - 16);
            const __m128i in0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            const __m128i in1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
            const __m128i in2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
            // Output 0 draws on inputs 1 and 2, output 1 on all three, output 2 on 0 and 1.
            const __m128i out0 = _mm_or_si128(_mm_shuffle_epi8(in1, m[0][1]), _mm_shuffle_epi8(in2, m[0][2]));
            const __m128i out1
                = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(in0, m[1][0]), _mm_shuffle_epi8(in1, m[1][1])),
                    _mm_shuffle_epi8(in2, m[1][2]));
            const __m128i out2 = _mm_or_si128(_mm_shuffle_epi8(in0, m[2][0]), _mm_shuffle_epi8(in1, m[2][1]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), out0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), out1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 32), out2);
        }
    } else if (pixelBytes == 4) {
        for (; j + 4 <= n; j += 4) {
            const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * j));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * (n - j - 4)),
                _mm_shuffle_epi32(in, _MM_SHUFFLE(0, 1, 2, 3)));
        }
    } else if (pixelBytes == 2) {
        const __m128i m = _mm_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
        for (; j + 8 <= n; j += 8) {
            const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * j));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * (n - j - 8)), _mm_shuffle_epi8(in, m));
        }
    }
    // The rest: pixels j .. n-1 of src go to pixels n-1-j .. 0 of dst.
    if (j < n)
        ReverseScalar(src + j * static_cast<std::size_t>(pixelBytes), dst, n - j, pixelBytes);
}

#endif // GRAB_X86

const PixelKernels kScalar {"scalar", BlendBytesScalar, BlendScalar, 32, ReverseScalar};
#ifdef GRAB_X86
// Without a byte shuffle, spreading the alpha costs more than reading it.
const PixelKernels kSse2 {"sse2", BlendBytesSse2, BlendSse2, 0, ReverseScalar};
const PixelKernels kSsse3 {"ssse3", BlendBytesSse2, BlendSsse3, 32, ReverseSsse3};
const PixelKernels kAvx2 {"avx2", BlendBytesAvx2, BlendAvx2, 32, ReverseSsse3};
const PixelKernels kAvx512 {"avx512", BlendBytesAvx2, BlendAvx512, 32, ReverseSsse3};
#endif

std::vector<const PixelKernels*> Supported()
{
    std::vector<const PixelKernels*> all {&kScalar};
#ifdef GRAB_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse2"))
        all.push_back(&kSse2);
    if (__builtin_cpu_supports("ssse3"))
        all.push_back(&kSsse3);
    if (__builtin_cpu_supports("ssse3") && __builtin_cpu_supports("avx2"))
        all.push_back(&kAvx2);
    if (__builtin_cpu_supports("ssse3") && __builtin_cpu_supports("avx2")
        && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi"))
        all.push_back(&kAvx512);
#endif
    return all;
}

} // namespace

const PixelKernels& ScalarKernels()
{
    return kScalar;
}

std::vector<const PixelKernels*> SupportedKernels()
{
    static const std::vector<const PixelKernels*> all = Supported();
    return all;
}

const PixelKernels& BestKernels()
{
    static const PixelKernels& best = *SupportedKernels().back();
    return best;
}

} // namespace grab
