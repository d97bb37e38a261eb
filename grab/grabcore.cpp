// The filter's state, its ownership and the per-frame routine; each job of
// the routine lives in a file of its own (geometry, foreground, copy
// handshake, effects, colour sample, file loaders).
#include "grabcore.h"

#include "foreplan.h"
#include "pixelformats.h"

#include <cstring>
#include <mutex>
#include <thread>

namespace grab {

GrabCore::GrabCore()
    : GrabCore(Options {})
{
}

GrabCore::GrabCore(Options options)
    : k_(options.kernels ? *options.kernels : BestKernels())
    , frameWaitLimitMs_(options.frameWaitLimitMs)
    , forePauseMs_(options.forePauseMs)
    , sleep_(options.sleep ? std::move(options.sleep)
                           : [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); })
{
}

GrabCore::~GrabCore() = default;

void GrabCore::SetOwner(void* owner, void (*ref)(void*), void (*unref)(void*))
{
    owner_ = owner;
    ownerRef_ = ref;
    ownerUnref_ = unref;
}

HRESULT GrabCore::QueryInterface(const Guid& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IImageGrabber || iid == IID_IUnknown) {
        *object = static_cast<IImageGrabber*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t GrabCore::AddRef()
{
    if (ownerRef_)
        ownerRef_(owner_);
    return refs_.fetch_add(1) + 1;
}

std::uint32_t GrabCore::Release()
{
    const std::uint32_t left = refs_.fetch_sub(1) - 1;
    if (ownerUnref_)
        ownerUnref_(owner_); // may destroy this object: touch nothing after it
    return left;
}

void GrabCore::SetRunning(bool running)
{
    running_.store(running);
}

HRESULT GrabCore::SetIsTaking(std::int32_t on)
{
    isTaking_.store(on);
    return S_OK;
}

HRESULT GrabCore::SetMergeFore(std::int32_t on)
{
    mergeFore_.store(on);
    return S_OK;
}

void GrabCore::ProcessFrame(const FrameView& frame)
{
    frames_.fetch_add(1, std::memory_order_relaxed);
    if (frame.base == nullptr || frame.width <= 0 || frame.height <= 0)
        return;
    // The routines of the format in force; a frame of another type (only
    // ever handed in by a caller that skipped SetFormat) gets its own.
    const FrameRoutines* rt = routines_.load(std::memory_order_acquire);
    if (!rt || rt->subType != frame.subType)
        rt = &RoutinesFor(frame.subType);
    if (isTaking_.load(std::memory_order_relaxed)) {
        ApplyTaking(frame, *rt);
        return;
    }
    if (raw_.buffer.load(std::memory_order_acquire))
        ServeCopy(raw_, frame);
    ApplyEffect(frame, effect_.load(std::memory_order_relaxed));
    if (mergeFore_.load(std::memory_order_relaxed))
        ApplyFore(frame, *rt);
    if (processed_.buffer.load(std::memory_order_acquire))
        ServeCopy(processed_, frame);
}

void GrabCore::ApplyTaking(const FrameView& frame, const FrameRoutines& rt)
{
    std::lock_guard lock(takingLock_);
    if (!hasTaking_)
        return;
    const std::size_t S = static_cast<std::size_t>(Stride24(frame.width));
    // A picture of another frame size, or a short file, is not shown.
    if (taking_.size() < S * static_cast<std::size_t>(frame.height))
        return;
    for (std::int32_t r = 0; r < frame.height; ++r)
        rt.putBgr(taking_.data() + static_cast<std::size_t>(r) * S, frame.Row(r), frame.width);
}

} // namespace grab
