// The pictures loaded from files besides the foreground: the background and
// mask bodies of the keying settings and the taking image.
#include "grabcore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace grab {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file and tells its length; -1 when it cannot be opened or sized.
File OpenForRead(const char* name, long& length)
{
    length = -1;
    if (!name || !*name)
        return nullptr;
    File f(std::fopen(name, "rb"));
    if (!f)
        return nullptr;
    if (std::fseek(f.get(), 0, SEEK_END) == 0) {
        length = std::ftell(f.get());
        if (std::fseek(f.get(), 0, SEEK_SET) != 0)
            length = -1;
    }
    return f;
}

} // namespace

bool GrabCore::LoadBody(const char* fileName, std::vector<std::uint8_t>& target)
{
    long length = -1;
    File f = OpenForRead(fileName, length);
    // A bitmap body starts at byte 54; a shorter file has none.
    if (!f || length < 54 || static_cast<unsigned long>(length - 54) > kMaxPictureFileBytes)
        return false;
    const std::size_t body = static_cast<std::size_t>(length - 54);
    std::vector<std::uint8_t> scratch;
    try {
        scratch.resize(body);
        if (std::fseek(f.get(), 54, SEEK_SET) != 0 || std::fread(scratch.data(), 1, body, f.get()) != body)
            return false;
        bodyBytes_ = static_cast<std::int64_t>(body);
        // Both stores exist after the first load; one smaller than this body grows.
        if (!hasBackground_) {
            background_.assign(body, 0);
            hasBackground_ = true;
        }
        if (!hasMask_) {
            mask_.assign(body, 0);
            hasMask_ = true;
        }
        if (target.size() < body)
            target.resize(body);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::copy(scratch.begin(), scratch.end(), target.begin());
    return true;
}

HRESULT GrabCore::SetBackground(const char* fileName)
{
    std::lock_guard load(loadLock_);
    if (effect_.load() == kEffectMaskMode) {
        effect_.store(kEffectNone);
        isWipe_.store(0);
        if (LoadBody(fileName, background_))
            effect_.store(kEffectMaskMode);
    } else {
        isWipe_.store(0);
        if (LoadBody(fileName, background_))
            isWipe_.store(1);
    }
    return S_OK;
}

HRESULT GrabCore::SetMask(const char* fileName)
{
    std::lock_guard load(loadLock_);
    effect_.store(kEffectNone);
    isWipe_.store(0);
    if (LoadBody(fileName, mask_))
        effect_.store(kEffectMaskMode);
    return S_OK;
}

std::size_t GrabCore::BackgroundStoreBytes() const
{
    std::lock_guard load(loadLock_);
    return hasBackground_ ? background_.size() : 0;
}

std::size_t GrabCore::MaskStoreBytes() const
{
    std::lock_guard load(loadLock_);
    return hasMask_ ? mask_.size() : 0;
}

std::int64_t GrabCore::BodyBytes() const
{
    std::lock_guard load(loadLock_);
    return bodyBytes_;
}

std::vector<std::uint8_t> GrabCore::BackgroundStore() const
{
    std::lock_guard load(loadLock_);
    return background_;
}

std::vector<std::uint8_t> GrabCore::MaskStore() const
{
    std::lock_guard load(loadLock_);
    return mask_;
}

void ToggleTakingImage(std::uint8_t* data, std::size_t size)
{
    // Word i (little-endian) for i < L/4 - 2: the last two whole words and
    // any trailing bytes stay as they are.
    const std::int64_t words = static_cast<std::int64_t>(size / 4) - 2;
    for (std::int64_t i = 0; i < words; ++i) {
        std::uint8_t* p = data + 4 * i;
        const std::uint32_t key = static_cast<std::uint32_t>(i) + kTakingImageSeed;
        for (int b = 0; b < 4; ++b)
            p[b] = static_cast<std::uint8_t>(p[b] ^ ((key >> (8 * b)) & 0xFF));
    }
}

HRESULT GrabCore::SetTakingImage(const char* fileName, std::int32_t isMirror)
{
    std::lock_guard load(loadLock_);
    long length = -1;
    File f = OpenForRead(fileName, length);
    if (!f || length <= 0 || static_cast<unsigned long>(length) > kMaxPictureFileBytes)
        return S_OK;
    const std::size_t L = static_cast<std::size_t>(length);
    const FrameGeometry g = Geometry();
    const std::size_t S = static_cast<std::size_t>(g.Stride);
    const std::size_t frameBytes = S * static_cast<std::size_t>(g.ImageHeight);
    // A file too short for the connected frame is refused.
    if (g.connected && L < frameBytes)
        return S_OK;
    std::vector<std::uint8_t> block;
    try {
        block.resize(L);
    } catch (const std::bad_alloc&) {
        return S_OK;
    }
    if (std::fread(block.data(), 1, L, f.get()) != L)
        return S_OK;
    ToggleTakingImage(block.data(), L);
    if (isMirror && g.connected) {
        // Every row but the top one of the picture is mirrored about its
        // middle column.
        const std::size_t W = static_cast<std::size_t>(g.ImageWidth);
        std::vector<std::uint8_t> row(3 * W);
        for (std::int32_t r = 0; r + 1 < g.ImageHeight; ++r) {
            std::uint8_t* p = block.data() + static_cast<std::size_t>(r) * S;
            std::memcpy(row.data(), p, 3 * W);
            k_.reverse(row.data(), p, W, 3);
        }
    }
    std::lock_guard lock(takingLock_);
    taking_.swap(block);
    hasTaking_ = true;
    return S_OK;
}

bool GrabCore::HasTakingImage() const
{
    std::lock_guard lock(takingLock_);
    return hasTaking_;
}

} // namespace grab
