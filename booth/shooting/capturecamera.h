/*
 * Declares CaptureCamera, the Camera implementation that holds a reference to the Capture control
 * and forwards every call to it.
 */
#pragma once

#include "camera.h"

#include <memory>

namespace capture {
class CaptureCtrl;
}

namespace kf {

// The booth's camera: the Capture control hosted in the main window.
class CaptureCamera : public Camera {
public:
    explicit CaptureCamera(capture::CaptureCtrl& control)
        : c_(control)
    {
    }
    int GetDeviceNumber() override;
    void SetIsChangeVideoFormat(bool change) override;
    void SetVideoFormat(int format) override;
    void SelectDevice(int index) override;
    bool Capture() override;
    void Run() override;
    void Pause() override;
    void ShowFilterPropertyPage() override;
    bool Grab(const QString& path, bool processed) override;
    bool SetFore(const QString& path) override;
    void SetEnableMergeFore(bool on) override;
    bool EnableMergeFore() const override;
    void setEvents(Events events) override;
    bool Reconnect() override;

private:
    // Not owned: the control must outlive this object, since every call goes straight to it.
    capture::CaptureCtrl& c_;
    // Shared with the signal lambdas so that setEvents can swap callbacks after wiring.
    std::shared_ptr<Events> events_ = std::make_shared<Events>();
    // Set by the first setEvents; it keeps the signals from being connected twice.
    bool wired_ = false;
};

} // namespace kf
