/*
 * Forwards each Camera call unchanged to the hosted Capture control, except that SelectDevice
 * narrows the index to std::int16_t for the control. setEvents keeps the callbacks in one shared
 * holder and connects the control's lost, devicesChanged and running signals to it on the first
 * call only. Later calls replace the callbacks inside that holder, so the existing connections
 * pick up the new ones without being made again.
 */
#include "capturecamera.h"

#include "capturectrl.h"

namespace kf {

int CaptureCamera::GetDeviceNumber()
{
    return c_.GetDeviceNumber();
}

void CaptureCamera::SetIsChangeVideoFormat(bool change)
{
    c_.SetIsChangeVideoFormat(change);
}

void CaptureCamera::SetVideoFormat(int format)
{
    c_.SetVideoFormat(format);
}

void CaptureCamera::SelectDevice(int index)
{
    c_.SelectDevice(static_cast<std::int16_t>(index));
}

bool CaptureCamera::Capture()
{
    return c_.Capture();
}

void CaptureCamera::Run()
{
    c_.Run();
}

void CaptureCamera::Pause()
{
    c_.Pause();
}

void CaptureCamera::ShowFilterPropertyPage()
{
    c_.ShowFilterPropertyPage();
}

bool CaptureCamera::Grab(const QString& path, bool processed)
{
    return c_.Grab(path, processed);
}

bool CaptureCamera::SetFore(const QString& path)
{
    return c_.SetFore(path);
}

void CaptureCamera::SetEnableMergeFore(bool on)
{
    c_.SetEnableMergeFore(on);
}

bool CaptureCamera::EnableMergeFore() const
{
    return c_.EnableMergeFore();
}

void CaptureCamera::setEvents(Events events)
{
    *events_ = std::move(events);
    // Assigning through the shared pointer first means the lambdas wired on an earlier call
    // already see the new callbacks, so returning here is enough.
    if (wired_)
        return;
    wired_ = true;
    // Each lambda holds its own copy of the shared pointer, so the holder lives as long as the
    // connections. The control is also the context object, so the connections end with the
    // control.
    auto e = events_;
    QObject::connect(&c_, &capture::CaptureCtrl::lost, &c_, [e](const QString& reason) {
        // An empty callback is skipped, so a caller may leave any member of Events unset.
        if (e->lost)
            e->lost(reason);
    });
    QObject::connect(&c_, &capture::CaptureCtrl::devicesChanged, &c_, [e] {
        if (e->devicesChanged)
            e->devicesChanged();
    });
    QObject::connect(&c_, &capture::CaptureCtrl::running, &c_, [e] {
        if (e->running)
            e->running();
    });
}

bool CaptureCamera::Reconnect()
{
    return c_.Reconnect();
}

} // namespace kf
