/*
 * Wraps the capture engine returned by core() in a Qt widget: most methods forward to it, and the
 * control adds camera-loss detection. Loss is seen three ways: pipeline errors through the
 * engine's loss handler, a frame watchdog timer that compares framesDelivered between ticks, and a
 * GStreamer device monitor reporting the removal of a device with the camera's display name. All
 * three end in reportLost on the control's thread through queued calls, which emits lost at most
 * once per build. Reconnect resets the engine, refreshes the device list and builds again,
 * clearing the lost state only on success.
 */
#include "capturectrl.h"

#include "camerasettingsdialog.h"

#include <QApplication>
#include <QMessageBox>
#include <algorithm>

namespace capture {

CaptureCtrl::CaptureCtrl(QWidget* parent)
    : QWidget(parent)
    , pane_(new VideoPane(this))
{
    // The pane's own size before the host sizes the control: 221 x 181
    // dialog units of the 10-point system font, about 331 x 294 pixels.
    resize(331, 294);
    // The pane always covers the whole control; resizeEvent keeps it so.
    pane_->setGeometry(rect());
    pane_->show();
    // Pipeline errors arrive on a streaming thread; the control handles them
    // on its own.
    core().setLossHandler([this](std::uint64_t build, const std::string& error) {
        // Copied into a QString here, since the error reference is only valid during this call.
        const QString reason = QString::fromStdString(error);
        // Queued, so reportLost runs on the control's thread rather than the streaming thread.
        QMetaObject::invokeMethod(
            this, [this, build, reason] { reportLost(build, reason); }, Qt::QueuedConnection);
    });
    core().setRunningHandler([this](std::uint64_t build) {
        QMetaObject::invokeMethod(
            this,
            [this, build] {
                // A notice from an earlier build, or from a pipeline that has since left playing,
                // emits nothing.
                if (build == core().build() && core().isRunning())
                    emit running();
            },
            Qt::QueuedConnection);
    });
    frameWatch_.setInterval(frameTimeoutMs_);
    connect(&frameWatch_, &QTimer::timeout, this, &CaptureCtrl::watchFrames);
}

CaptureCtrl::~CaptureCtrl()
{
    // Stopped first so its sync handler can no longer queue calls to this control.
    stopDeviceMonitor();
    frameWatch_.stop();
    // The pane goes first: it ends the pipeline while the control is whole.
    delete pane_;
    pane_ = nullptr;
}

void CaptureCtrl::resizeEvent(QResizeEvent*)
{
    pane_->setGeometry(rect());
}

void CaptureCtrl::SetEnableMergeFore(bool value)
{
    enableMergeFore_ = value;
    // The value is forwarded at once and also kept, and the control is marked modified.
    core().SetMergeFore(value);
    modified_ = true;
}

void CaptureCtrl::ShowFilterPropertyPage()
{
    CameraControls* controls = core().controls();
    if (!controls)
        return;
    // The dialog belongs to the active window when there is one, else to the control's own window.
    QWidget* owner = QApplication::activeWindow() ? QApplication::activeWindow() : window();
    CameraSettingsDialog dialog(*controls, QString::fromStdString(core().deviceName()), owner);
    dialog.exec();
}

bool CaptureCtrl::SetImageProperty(std::int32_t Property, std::int32_t lValue, std::int32_t Flags)
{
    return core().SetImageProperty(Property, lValue, Flags);
}

bool CaptureCtrl::GetImageProperty(std::int32_t Property, std::int32_t& lValue, std::int32_t& Flags)
{
    return core().GetImageProperty(Property, lValue, Flags);
}

bool CaptureCtrl::GetImagePropertyRange(std::int32_t Property, std::int32_t& pMin, std::int32_t& pMax,
    std::int32_t& pSteppingDelta, std::int32_t& pDefault, std::int32_t& pCapsFlags)
{
    return core().GetImagePropertyRange(Property, pMin, pMax, pSteppingDelta, pDefault, pCapsFlags);
}

void CaptureCtrl::Run()
{
    core().Run();
    // A picture that was paused owes frames again from now on.
    lastFrames_ = core().framesDelivered();
    // The watchdog restarts only for a live pipeline not yet reported lost.
    if (core().hasPipeline() && !lost_)
        frameWatch_.start();
}

void CaptureCtrl::Pause()
{
    // The watchdog may keep ticking, but watchFrames only reports while the pipeline is running,
    // so a paused picture is never called lost.
    core().Pause();
}

void CaptureCtrl::Stop()
{
    core().Stop();
}

bool CaptureCtrl::SetRGBRange(std::int16_t red, std::int16_t green, std::int16_t blue)
{
    core().SetRGBRange(red, green, blue);
    return true;
}

bool CaptureCtrl::SetCbCrRange(std::int16_t cbMin, std::int16_t cbMax, std::int16_t crMin, std::int16_t crMax)
{
    core().SetCbCrRange(cbMin, cbMax, crMin, crMax);
    return true;
}

void CaptureCtrl::SetSpecialEffect(std::int32_t spe)
{
    core().SetSpecialEffect(spe);
}

void CaptureCtrl::SetBackground(const QString& pFileName)
{
    core().SetBackground(pFileName);
}

void CaptureCtrl::SetMask(const QString& pFileName)
{
    core().SetMask(pFileName);
}

void CaptureCtrl::ReSize(std::int16_t Width, std::int16_t Height)
{
    core().ReSize(Width, Height);
}

void CaptureCtrl::GetImageSize(std::int32_t& Width, std::int32_t& Height, std::int32_t& BitCount)
{
    core().GetImageSize(Width, Height, BitCount);
}

void CaptureCtrl::SetIsCapture(bool IsCapture)
{
    core().SetIsCapture(IsCapture);
}

void CaptureCtrl::SetIsWipe(bool IsWipe)
{
    core().SetIsWipe(IsWipe);
}

void CaptureCtrl::WipeWay(bool IsYcb)
{
    core().WipeWay(IsYcb);
}

bool CaptureCtrl::Grab(const QString& lpSaveFileName, bool IsProcessed, GrabError* error)
{
    const GrabError e = core().Grab(lpSaveFileName, IsProcessed);
    // The error is optional; the result is true only for GrabError::None.
    if (error)
        *error = e;
    return e == GrabError::None;
}

void CaptureCtrl::PixelSample()
{
    core().PixelSample();
}

void CaptureCtrl::SetVideoFormat(std::int32_t VideoFormat)
{
    core().SetVideoFormat(VideoFormat);
}

void CaptureCtrl::SetIsChangeVideoFormat(bool IsChangeVideoFormat)
{
    core().SetIsChangeVideoFormat(IsChangeVideoFormat);
}

bool CaptureCtrl::Capture()
{
    // Started before the build and kept across rebuilds; a second call returns at once.
    startDeviceMonitor();
    const bool built = core().Capture();
    if (built) {
        // The first watchdog tick compares against the count at build time.
        lastFrames_ = core().framesDelivered();
        frameWatch_.start();
    }
    return built;
}

bool CaptureCtrl::Reconnect()
{
    // Stopped so the watchdog cannot report while the pipeline is being replaced.
    frameWatch_.stop();
    core().Reset();
    // Refreshes the device list; with no camera the control stays without a pipeline. The selected
    // index is kept, so a shorter list can make the build fail.
    if (core().GetDeviceNumber() == 0)
        return false;
    if (!Capture()) {
        // Keep nothing half-built: the next attempt starts clean.
        core().Reset();
        return false;
    }
    // lost_ is cleared only after a successful build, so a failed attempt still suppresses further
    // loss reports.
    lost_ = false;
    return true;
}

void CaptureCtrl::setFrameTimeout(int milliseconds)
{
    // Zero or negative timeouts become 1 ms.
    frameTimeoutMs_ = std::max(1, milliseconds);
    frameWatch_.setInterval(frameTimeoutMs_);
}

void CaptureCtrl::reportLost(std::uint64_t build, const QString& reason)
{
    // A report about an earlier pipeline, or a loss already reported.
    if (lost_ || build != core().build() || !core().hasPipeline())
        return;
    // Set before emitting so that the other two detectors report nothing more for this build.
    lost_ = true;
    frameWatch_.stop();
    qWarning("camera %s lost: %s", core().deviceName().c_str(), qPrintable(reason));
    emit lost(reason);
}

void CaptureCtrl::watchFrames()
{
    // With a 1000 ms timeout, two ticks both reading 120 frames while running report "no frame for
    // 1000 ms"; the count is stored at every tick.
    const std::uint64_t frames = core().framesDelivered();
    const bool stale = frames == lastFrames_;
    lastFrames_ = frames;
    // Only a pipeline that should be playing owes frames.
    if (stale && core().isRunning())
        reportLost(core().build(), QStringLiteral("no frame for %1 ms").arg(frameTimeoutMs_));
}

GstBusSyncReply CaptureCtrl::onMonitorMessage(GstBus*, GstMessage* msg, gpointer self)
{
    // Runs on the monitor's thread; only device additions and removals are forwarded, every
    // message is dropped.
    const GstMessageType type = GST_MESSAGE_TYPE(msg);
    if (type == GST_MESSAGE_DEVICE_ADDED || type == GST_MESSAGE_DEVICE_REMOVED) {
        GstDevice* device = nullptr;
        if (type == GST_MESSAGE_DEVICE_ADDED)
            gst_message_parse_device_added(msg, &device);
        else
            gst_message_parse_device_removed(msg, &device);
        QString name;
        // The reference from parsing is released once the display name has been copied into the
        // QString the queued call carries.
        if (device) {
            gchar* n = gst_device_get_display_name(device);
            name = QString::fromUtf8(n ? n : "");
            g_free(n);
            gst_object_unref(device);
        }
        auto* ctrl = static_cast<CaptureCtrl*>(self);
        const bool removed = type == GST_MESSAGE_DEVICE_REMOVED;
        QMetaObject::invokeMethod(
            ctrl, [ctrl, removed, name] { ctrl->deviceEvent(removed, name); }, Qt::QueuedConnection);
    }
    gst_message_unref(msg);
    return GST_BUS_DROP;
}

void CaptureCtrl::startDeviceMonitor()
{
    // At most one monitor exists per control.
    if (monitor_)
        return;
    monitor_ = gst_device_monitor_new();
    if (!monitor_)
        return;
    // Watches video sources only.
    gst_device_monitor_add_filter(monitor_, "Video/Source", nullptr);
    GstBus* bus = gst_device_monitor_get_bus(monitor_);
    gst_bus_set_sync_handler(bus, onMonitorMessage, this, nullptr);
    gst_object_unref(bus);
    // A monitor that fails to start is torn down again at once.
    if (!gst_device_monitor_start(monitor_)) {
        // Nothing to watch: the host's retries alone find a camera again.
        stopDeviceMonitor();
    }
}

void CaptureCtrl::stopDeviceMonitor()
{
    if (!monitor_)
        return;
    GstBus* bus = gst_device_monitor_get_bus(monitor_);
    // The handler is cleared before stopping, so no late message queues a call.
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_device_monitor_stop(monitor_);
    gst_object_unref(monitor_);
    monitor_ = nullptr;
}

void CaptureCtrl::deviceEvent(bool removed, const QString& name)
{
    // Matched by display name, so removing any device with the same name as the camera reports the
    // loss.
    if (removed && !lost_ && core().hasPipeline() && name.toStdString() == core().deviceName())
        reportLost(core().build(), QStringLiteral("device removed"));
    // Every addition or removal lets the host refresh its device list.
    emit devicesChanged();
}

std::int16_t CaptureCtrl::GetDeviceNumber()
{
    return core().GetDeviceNumber();
}

void CaptureCtrl::SelectDevice(std::int16_t DeviceIndex)
{
    core().SelectDevice(DeviceIndex);
}

void CaptureCtrl::GetSample(std::int32_t& red, std::int32_t& green, std::int32_t& blue)
{
    core().GetSample(red, green, blue);
}

void CaptureCtrl::SetSample(std::int16_t red, std::int16_t green, std::int16_t blue)
{
    core().SetSample(red, green, blue);
}

void CaptureCtrl::SetIsTaking(bool IsTaking)
{
    core().SetIsTaking(IsTaking);
}

void CaptureCtrl::SetTakingImage(const QString& lpTakingFileName, bool IsMirror)
{
    core().SetTakingImage(lpTakingFileName, IsMirror);
}

bool CaptureCtrl::SetFore(const QString& lpForeFileName)
{
    return core().SetFore(lpForeFileName);
}

void CaptureCtrl::AboutBox()
{
    QMessageBox::about(this, QString::fromUtf8("关于 Capture"),
        QString::fromUtf8("Capture Control，版本 %1").arg(identity::kControlVersion));
}

bool CaptureCtrl::isRunning() const
{
    return core().isRunning();
}

const CaptureSettings& CaptureCtrl::settings() const
{
    return core().settings();
}

} // namespace capture
