// The frame copies: a host's request (CopyFrame) and the frame that serves
// it, with the waiting, cancelling and withdrawing between them.
#include "grabcore.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace grab {

namespace {
// How often WaitWhilePending checks whether the buffer has been taken and whether new frames are
// arriving.
constexpr int kPollMs = 5;
} // namespace

HRESULT GrabCore::SetLineDoubling(std::int32_t on)
{
    lineDoubling_.store(on);
    return S_OK;
}

// Posts the buffer in the raw or processed slot under a fresh ticket. With wait zero it returns at
// once and a later frame fills it; otherwise it returns S_OK only if a frame served this ticket.
HRESULT GrabCore::CopyFrame(std::uint8_t* buffer, std::int32_t wait, std::int32_t processed)
{
    const FrameGeometry g = Geometry();
    if (!buffer)
        return E_FAIL;
    if (!g.connected || !running_.load()) {
        std::memset(buffer, 0, static_cast<std::size_t>(g.ImageSize));
        return E_FAIL;
    }
    CopySlot& slot = processed ? processed_ : raw_;
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(copyLock_);
        // A newer request on the same slot replaces this ticket, so only the latest buffer is
        // served, and the check below tells the two requests apart.
        ticket = ++nextTicket_;
        slot.ticket = ticket;
        slot.size = g.ImageSize;
        slot.rows = g.ImageHeight;
        slot.buffer.store(buffer, std::memory_order_release);
    }
    if (!wait)
        return S_OK;
    // Both slots are waited on, whichever one this request used; each wait ends when the buffer is
    // taken, running stops, taking starts or frames stop.
    WaitWhilePending(processed_);
    WaitWhilePending(raw_);
    {
        std::lock_guard lock(copyLock_);
        if (slot.served == ticket)
            return S_OK;
        // Not served: withdraw the request so that no later frame writes
        // into a buffer its owner has given up.
        if (slot.ticket == ticket)
            slot.buffer.store(nullptr);
    }
    std::memset(buffer, 0, static_cast<std::size_t>(g.ImageSize));
    return E_FAIL;
}

void GrabCore::WaitWhilePending(const CopySlot& slot)
{
    using Clock = std::chrono::steady_clock;
    std::uint64_t seen = frames_.load();
    Clock::time_point lastFrame = Clock::now();
    while (slot.buffer.load() != nullptr && running_.load() && !isTaking_.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        const std::uint64_t now = frames_.load();
        if (now != seen) {
            seen = now;
            lastFrame = Clock::now();
        } else if (Clock::now() - lastFrame >= std::chrono::milliseconds(frameWaitLimitMs_)) {
            break; // frames have stopped arriving
        }
    }
}

// Only the processed slot is reported: 1 once no buffer is pending, whether it was served or
// cancelled.
HRESULT GrabCore::IsCopyDone(std::int32_t* done)
{
    if (done)
        *done = processed_.buffer.load() == nullptr ? 1 : 0;
    return S_OK;
}

HRESULT GrabCore::CancelCopy()
{
    std::lock_guard lock(copyLock_);
    processed_.buffer.store(nullptr);
    return S_OK;
}

void GrabCore::ServeCopy(CopySlot& slot, const FrameView& frame)
{
    std::lock_guard lock(copyLock_);
    std::uint8_t* out = slot.buffer.load();
    if (!out)
        return;
    const std::int32_t rows = std::max<std::int32_t>(1, slot.rows);
    // The row width comes from the request. For example, size 1200 over 10 rows gives 120 bytes;
    // longer frame rows are cut and shorter ones are zero-padded.
    const std::size_t rowBytes = static_cast<std::size_t>(slot.size) / static_cast<std::size_t>(rows);
    const std::size_t have = std::min(rowBytes, frame.RowBytes());
    for (std::int32_t r = 0; r < rows; ++r) {
        std::uint8_t* dst = out + static_cast<std::size_t>(r) * rowBytes;
        std::size_t n = 0;
        if (r < frame.height) {
            n = have;
            std::memcpy(dst, frame.Row(r), n);
        }
        std::memset(dst + n, 0, rowBytes - n);
    }
    if (lineDoubling_.load(std::memory_order_relaxed) && rows > 360)
        for (std::int32_t k = 0; k < rows / 2; ++k)
            std::memcpy(out + static_cast<std::size_t>(2 * k + 1) * rowBytes,
                out + static_cast<std::size_t>(2 * k) * rowBytes, rowBytes);
    // Recording the ticket before clearing the buffer lets a waiting CopyFrame tell a serve from a
    // withdrawal.
    slot.served = slot.ticket;
    slot.buffer.store(nullptr, std::memory_order_release);
}

} // namespace grab
