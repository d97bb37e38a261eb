/*
 * Builds and drives a GStreamer pipeline that carries a chosen camera's frames through a format
 * filter, an optional JPEG decoder, a converter and a "grab" element to an appsink, which copies
 * each sample into a QImage for the frame sink. Capture() runs createPipeline, addCamera,
 * addGrabAndRenderer and connectChain in that order, each relying on members the earlier steps
 * set, then asks for the playing state. Bus messages are handled synchronously on streaming
 * threads: errors are stored under errorMutex_ and reported with the current build number, and the
 * pipeline reaching playing notifies the running handler. tearDown raises tearingDown_ to silence
 * those callbacks, waits for calls counted by CallGuard, then removes and releases every element.
 * Camera controls are loaded lazily, at most once per build.
 */
#include "capturecore.h"

#include "bitmapfile.h"
#include "devices.h"
#include "formats.h"
#include "gstsupport.h"

#include <QFile>
#include <chrono>
#include <cstring>
#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

namespace capture {

namespace {

// Bounds how long stateIs waits on gst_element_get_state, so a pipeline still changing state after
// 10 ms counts as in neither state.
constexpr GstClockTime kStateTimeout = 10 * GST_MSECOND;

// Every capability of a caps set, one per format where a structure lists
// several.
std::vector<GstStructure*> expandCapabilities(const GstCaps* caps)
{
    // The caller owns every returned structure and must free each one; null or ANY caps give an
    // empty vector, after which chooseCameraCaps imposes nothing.
    std::vector<GstStructure*> out;
    if (!caps || gst_caps_is_any(caps))
        return out;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure* s = gst_caps_get_structure(caps, i);
        const GValue* format = gst_structure_get_value(s, "format");
        // Only a "format" list is split: a structure with format {YUY2, NV12} becomes two copies,
        // one per format, with its width, height and rate fields left as they were.
        if (format && GST_VALUE_HOLDS_LIST(format)) {
            for (guint j = 0; j < gst_value_list_get_size(format); ++j) {
                GstStructure* c = gst_structure_copy(s);
                gst_structure_set_value(c, "format", gst_value_list_get_value(format, j));
                out.push_back(c);
            }
        } else {
            out.push_back(gst_structure_copy(s));
        }
    }
    return out;
}

Subtype subtypeOfStructure(const GstStructure* s)
{
    // A structure without a format field, such as image/jpeg, passes "" to subtypeOf.
    const char* format = gst_structure_get_string(s, "format");
    return subtypeOf(gst_structure_get_name(s), format ? format : "");
}

GstCaps* capsOf(const GstStructure* s)
{
    // The caps hold a copy, so the caller keeps ownership of `s` and must unref the returned caps.
    GstCaps* c = gst_caps_new_empty();
    gst_caps_append_structure(c, gst_structure_copy(s));
    return c;
}

std::string toString(const GstCaps* caps)
{
    // Null caps give "", which is how cameraCaps() reports that nothing was imposed.
    if (!caps)
        return {};
    gchar* t = gst_caps_to_string(caps);
    std::string s = t;
    g_free(t);
    return s;
}

} // namespace

GstCaps* chooseCameraCaps(const GstCaps* deviceCaps, const CaptureSettings& s, std::string* rgb)
{
    std::vector<GstStructure*> all = expandCapabilities(deviceCaps);
    std::vector<Capability> ranked;
    for (auto* st : all)
        ranked.push_back({subtypeOfStructure(st), true});
    // ranked is built in the same order as all, so a non-negative index selects the matching
    // structure directly; a negative one means the ranking chose nothing.
    const int index = chooseCapability(ranked);
    GstCaps* chosen = nullptr;
    if (index >= 0)
        chosen = capsOf(all[static_cast<std::size_t>(index)]);
    else if (!all.empty())
        chosen = capsOf(all.front()); // the device's own (first-listed) format
    // The chosen caps hold their own copy, so every expanded structure can be freed here.
    for (auto* st : all)
        gst_structure_free(st);
    // rgb is only filled from a ranked choice; the first-listed fallback always yields "".
    if (rgb)
        *rgb = index >= 0 ? rawFormatOf(ranked[static_cast<std::size_t>(index)].subtype) : "";
    // Without IsCapture the chosen format goes out at whatever sizes the camera lists.
    if (!chosen || !s.IsCapture)
        return chosen;
    // Impose the capture size. A camera that cannot deliver it keeps the
    // chosen format at its own size.
    GstCaps* sized = gst_caps_copy(chosen);
    // Fixed ints replace any size range: with settings 640 x 480, a camera offering that size
    // intersects and gets the sized caps, while one offering only 320 x 240 keeps the unsized
    // format.
    gst_caps_set_simple(
        sized, "width", G_TYPE_INT, s.CaptureWidth, "height", G_TYPE_INT, s.CaptureHeight, nullptr);
    if (deviceCaps && gst_caps_can_intersect(sized, deviceCaps)) {
        gst_caps_unref(chosen);
        return sized;
    }
    gst_caps_unref(sized);
    return chosen;
}

CaptureCore::CaptureCore()
{
    // Its result is checked again in createPipeline, which refuses to build when GStreamer cannot
    // be set up.
    ensureGstreamer();
}

CaptureCore::~CaptureCore()
{
    // Waits for calls still waiting on a frame before the elements they use are released.
    tearDown();
}

void CaptureCore::setFrameSink(FrameSink sink)
{
    sink_ = std::move(sink);
}

std::int16_t CaptureCore::GetDeviceNumber()
{
    // The list is made afresh at every call: a camera is counted once.
    auto names = listVideoDevices();
    // A failed listing returns 0 and keeps the previous deviceList as it was.
    if (!names)
        return 0;
    settings_.deviceList = std::move(*names);
    // Clamped to 0x7FFF, the largest value the int16 result can hold.
    return static_cast<std::int16_t>(std::min<std::size_t>(settings_.deviceList.size(), 0x7FFF));
}

void CaptureCore::SelectDevice(std::int16_t index)
{
    // A negative index wraps, e.g. -1 becomes 65535, which addCamera rejects unless the list is
    // longer than that.
    settings_.DeviceIndex = static_cast<std::uint16_t>(index);
}

void CaptureCore::ReSize(std::int16_t width, std::int16_t height)
{
    // Stored only; a build reads the size, and only when IsCapture is set.
    settings_.CaptureWidth = width;
    settings_.CaptureHeight = height;
}

std::string CaptureCore::lastError() const
{
    // The bus handler writes lastError_ from a streaming thread, hence the lock.
    std::lock_guard lock(errorMutex_);
    return lastError_;
}

// ---- build ----

bool CaptureCore::Capture()
{
    // A second build is refused while any pipeline exists, including one left half-built by a
    // failed step, until Reset removes it.
    if (pipeline_)
        return false;
    // Counted before the steps, so a failed build also uses up a number and reports from older
    // pipelines carry smaller numbers.
    build_.fetch_add(1);
    if (!createPipeline() || !addCamera() || !addGrabAndRenderer() || !connectChain())
        return false;
    Run();
    return true;
}

bool CaptureCore::createPipeline()
{
    if (!ensureGstreamer())
        return false;
    pipeline_ = gst_pipeline_new("FilterGraph");
    if (!pipeline_)
        return false;
    // Sinks the floating reference, so pipeline_ holds the one strong reference that tearDown
    // releases.
    gst_object_ref_sink(pipeline_);
    GstBus* bus = gst_element_get_bus(pipeline_);
    // A sync handler runs on whichever thread posts the message, so no main loop is needed to see
    // errors.
    gst_bus_set_sync_handler(bus, &CaptureCore::onBusMessage, this, nullptr);
    gst_object_unref(bus);
    return true;
}

GstBusSyncReply CaptureCore::onBusMessage(GstBus*, GstMessage* msg, gpointer self)
{
    if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR) {
        GError* err = nullptr;
        // The error text is kept even during teardown; only the handlers are suppressed then.
        gst_message_parse_error(msg, &err, nullptr);
        auto* core = static_cast<CaptureCore*>(self);
        std::string text = err ? err->message : "error";
        if (err)
            g_error_free(err);
        {
            std::lock_guard lock(core->errorMutex_);
            core->lastError_ = text;
        }
        if (core->lossHandler_ && !core->tearingDown_.load())
            core->lossHandler_(core->build_.load(), text);
    } else if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_STATE_CHANGED) {
        auto* core = static_cast<CaptureCore*>(self);
        GstState from = GST_STATE_VOID_PENDING, to = GST_STATE_VOID_PENDING;
        gst_message_parse_state_changed(msg, &from, &to, nullptr);
        // Every element posts its own state changes, so only the pipeline's own move to playing
        // notifies the host.
        if (GST_MESSAGE_SRC(msg) == GST_OBJECT(core->pipeline_) && to == GST_STATE_PLAYING
            && core->runningHandler_ && !core->tearingDown_.load())
            core->runningHandler_(core->build_.load());
    }
    // Nobody reads the bus: dropping here keeps messages from piling up.
    gst_message_unref(msg);
    return GST_BUS_DROP;
}

bool CaptureCore::addCamera()
{
    // An index past the list names no device (not a device without a name).
    if (settings_.DeviceIndex >= settings_.deviceList.size())
        return false;
    // camera_ and device_ keep the references opened here until tearDown releases them.
    auto opened = openVideoDevice(settings_.deviceList[settings_.DeviceIndex], "Source Filter");
    if (!opened)
        return false;
    camera_ = opened->element;
    device_ = opened->device;
    deviceName_ = opened->name;
    // The device path is what the analogue standards and the camera controls are read from.
    devicePath_ = v4l2DevicePath(camera_);

    if (settings_.IsChangeVideoFormat) {
        // Only a device with an analogue decoder has standards to choose.
        const std::uint32_t available = v4l2AvailableStandards(devicePath_);
        // With IsChangeVideoFormat on, a device without standards or without a "norm" property
        // fails the whole build rather than skipping the standard.
        if (!available || !g_object_class_find_property(G_OBJECT_GET_CLASS(camera_), "norm"))
            return false;
        // A result of None leaves the device's norm as it was.
        const AnalogStandard std = chooseStandard(settings_.VideoFormat, available);
        if (std != AnalogStandard::None)
            g_object_set(camera_, "norm", static_cast<gint>(v4l2StandardOf(std)), nullptr);
    }
    // The bin takes a reference of its own; camera_ keeps ours.
    return gst_bin_add(GST_BIN(pipeline_), camera_);
}

bool CaptureCore::addGrabAndRenderer()
{
    // The build fails when the grab element's plugin cannot be made available.
    if (!ensureGrabPlugin())
        return false;
    grab_ = gst_element_factory_make("grab", "Grab Filter");
    if (!grab_)
        return false;
    // Sinking gives grab_ its own reference alongside the one the bin takes.
    gst_object_ref_sink(grab_);
    if (!gst_bin_add(GST_BIN(pipeline_), grab_))
        return false;
    // A missing appsink does not fail this step; connectChain refuses the build without a
    // renderer.
    renderer_ = gst_element_factory_make("appsink", "Video Senderer");
    if (renderer_) {
        gst_object_ref_sink(renderer_);
        // Limits the sink to the four RGB layouts that onSample maps to QImage formats.
        GstCaps* caps = gst_caps_from_string("video/x-raw, format={BGR, BGRx, RGB16, RGB15}");
        // sync off shows frames on arrival; max-buffers 1 with drop keeps only the newest sample,
        // so a slow frame sink loses old frames instead of queueing them.
        g_object_set(renderer_, "caps", caps, "sync", FALSE, "max-buffers", 1, "drop", TRUE,
            "enable-last-sample", FALSE, "qos", FALSE, nullptr);
        gst_caps_unref(caps);
        GstAppSinkCallbacks callbacks {};
        // A capture-free lambda converts to the plain function pointer the callback table needs;
        // self is this.
        callbacks.new_sample = [](GstAppSink* s, gpointer self) { return onSample(GST_ELEMENT(s), self); };
        gst_app_sink_set_callbacks(GST_APP_SINK(renderer_), &callbacks, this, nullptr);
        gst_bin_add(GST_BIN(pipeline_), renderer_);
    }
    return true;
}

bool CaptureCore::connectChain()
{
    // The parent check confirms the renderer really was added, since that add's result is not
    // checked.
    if (!pipeline_ || !camera_ || !grab_ || !renderer_
        || !gst_object_has_as_parent(GST_OBJECT(renderer_), GST_OBJECT(pipeline_)))
        return false;
    GstPad* camOut = gst_element_get_static_pad(camera_, "src");
    GstPad* grabIn = gst_element_get_static_pad(grab_, "sink");
    // A grab input that is already linked means this chain was connected before, so the build is
    // refused.
    const bool inputs = camOut && grabIn && !gst_pad_is_linked(grabIn);
    if (camOut)
        gst_object_unref(camOut);
    if (grabIn)
        gst_object_unref(grabIn);
    if (!inputs)
        return false;

    // Camera format, a decoder for compressed cameras, the converter that
    // hands Grab one of its RGB types (the camera's own when it is one).
    GstCaps* deviceCaps = device_ ? gst_device_get_caps(device_) : nullptr;
    std::string rgb;
    GstCaps* camCaps = chooseCameraCaps(deviceCaps, settings_, &rgb);
    if (deviceCaps)
        gst_caps_unref(deviceCaps);
    // Records the caps before camCaps is released below; null gives "".
    cameraCaps_ = toString(camCaps);
    std::vector<GstElement*> chain {camera_};
    // Each element goes into the bin and a second reference into converters_, which tearDown
    // removes and unrefs; a factory that fails is simply left out of the chain.
    auto add = [&](const char* factory, const char* name) -> GstElement* {
        GstElement* e = gst_element_factory_make(factory, name);
        if (!e)
            return nullptr;
        gst_bin_add(GST_BIN(pipeline_), e);
        converters_.push_back(GST_ELEMENT(gst_object_ref(e)));
        chain.push_back(e);
        return e;
    };
    if (camCaps) {
        if (GstElement* f = add("capsfilter", "Camera Format"))
            g_object_set(f, "caps", camCaps, nullptr);
        // Only the first structure is checked; caps from chooseCameraCaps hold a single structure.
        const bool jpeg = gst_structure_has_name(gst_caps_get_structure(camCaps, 0), "image/jpeg");
        gst_caps_unref(camCaps);
        if (jpeg)
            add("jpegdec", "Decoder");
    }
    add("videoconvert", "Converter");
    if (GstElement* f = add("capsfilter", "Grab Format")) {
        // An explicit grabFormat such as "RGB16" wins; otherwise the camera's own RGB type from
        // the chooser, e.g. "BGRx"; otherwise "BGR".
        const std::string format = !settings_.grabFormat.empty() ? settings_.grabFormat
            : rgb.empty()                                        ? std::string("BGR")
                                                                 : rgb;
        GstCaps* c = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, format.c_str(), nullptr);
        g_object_set(f, "caps", c, nullptr);
        gst_caps_unref(c);
    }
    chain.push_back(grab_);
    // Link results are not part of the build's result: a chain that failed to
    // connect still counts as built and shows no picture.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        gst_element_link(chain[i], chain[i + 1]);

    GstPad* grabOut = gst_element_get_static_pad(grab_, "src");
    GstPad* rendIn = gst_element_get_static_pad(renderer_, "sink");
    // The build's result rests on this link alone: both pads must exist and be free.
    const bool outputs = grabOut && rendIn && !gst_pad_is_linked(grabOut) && !gst_pad_is_linked(rendIn);
    if (outputs)
        gst_pad_link(grabOut, rendIn);
    if (grabOut)
        gst_object_unref(grabOut);
    if (rendIn)
        gst_object_unref(rendIn);
    return outputs;
}

GstFlowReturn CaptureCore::onSample(GstElement* element, gpointer self)
{
    auto* core = static_cast<CaptureCore*>(self);
    // A null sample returns OK so that streaming continues.
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(element));
    if (!sample)
        return GST_FLOW_OK;
    GstVideoInfo info;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    // A sample whose caps do not describe video is dropped without being counted.
    if (buffer && caps && gst_video_info_from_caps(&info, caps)) {
        QImage::Format fmt = QImage::Format_Invalid;
        // Maps the four allowed layouts onto QImage formats; BGRx bytes in memory match RGB32 on a
        // little-endian host, and any other format leaves Format_Invalid and drops the frame.
        switch (GST_VIDEO_INFO_FORMAT(&info)) {
        case GST_VIDEO_FORMAT_BGR:
            fmt = QImage::Format_BGR888;
            break;
        case GST_VIDEO_FORMAT_BGRx:
            fmt = QImage::Format_RGB32;
            break;
        case GST_VIDEO_FORMAT_RGB16:
            fmt = QImage::Format_RGB16;
            break;
        case GST_VIDEO_FORMAT_RGB15:
            fmt = QImage::Format_RGB555;
            break;
        default:
            break;
        }
        GstVideoFrame frame;
        if (fmt != QImage::Format_Invalid && gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
            // The one copy a frame gets on its way to the screen; it lets the
            // buffer return to its pool at once.
            QImage image(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info), fmt);
            const auto* src = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
            const int srcStride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
            const qsizetype dstStride = image.bytesPerLine();
            if (!image.isNull()) {
                // Equal strides allow one copy of the whole frame; otherwise each row copies the
                // narrower of the two row lengths so neither buffer is overrun.
                if (srcStride == dstStride) {
                    std::memcpy(image.bits(), src, static_cast<std::size_t>(dstStride) * image.height());
                } else {
                    const auto row = std::min<qsizetype>(dstStride, srcStride);
                    for (int y = 0; y < image.height(); ++y)
                        std::memcpy(image.scanLine(y), src + static_cast<qsizetype>(y) * srcStride,
                            static_cast<std::size_t>(row));
                }
            }
            gst_video_frame_unmap(&frame);
            // Counts every mapped frame, even when the image could not be allocated, which is what
            // the frame watchdog in CaptureCtrl compares.
            core->framesDelivered_.fetch_add(1);
            // The sink runs on the streaming thread and receives the image by move.
            if (core->sink_ && !image.isNull())
                core->sink_(std::move(image));
        }
    }
    gst_sample_unref(sample);
    // Always OK, so a dropped frame never stops the pipeline.
    return GST_FLOW_OK;
}

// ---- run, pause, stop ----

void CaptureCore::setState(GstState target)
{
    if (!pipeline_)
        return;
    GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
    // A zero timeout queries without waiting for an async change to finish.
    gst_element_get_state(pipeline_, &current, &pending, 0);
    // A pending target counts as reached, so calling Run twice while the camera starts issues only
    // one state change.
    const GstState effective = pending != GST_STATE_VOID_PENDING ? pending : current;
    if (effective == target)
        return;
    gst_element_set_state(pipeline_, target);
}

void CaptureCore::Run()
{
    setState(GST_STATE_PLAYING);
}

void CaptureCore::Pause()
{
    setState(GST_STATE_PAUSED);
}

void CaptureCore::Stop()
{
    setState(GST_STATE_READY);
}

bool CaptureCore::stateIs(GstState a, GstState b) const
{
    // No pipeline, or one being torn down, is in no state.
    if (!pipeline_ || tearingDown_.load())
        return false;
    GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
    const GstStateChangeReturn r = gst_element_get_state(pipeline_, &current, &pending, kStateTimeout);
    // FAILURE and ASYNC, the latter meaning still changing after kStateTimeout, both answer false,
    // so isRunning stays false while a camera is starting.
    if (r == GST_STATE_CHANGE_FAILURE || r == GST_STATE_CHANGE_ASYNC)
        return false;
    // Two states let isStopped accept both READY and NULL.
    return current == a || current == b;
}

bool CaptureCore::isRunning() const
{
    return stateIs(GST_STATE_PLAYING, GST_STATE_PLAYING);
}

bool CaptureCore::isPaused() const
{
    return stateIs(GST_STATE_PAUSED, GST_STATE_PAUSED);
}

bool CaptureCore::isStopped() const
{
    return stateIs(GST_STATE_READY, GST_STATE_NULL);
}

// ---- teardown ----

void CaptureCore::Reset()
{
    // tearDown leaves tearingDown_ set; clearing it lets the next build's callbacks report again.
    // build_ is kept, so old reports stay distinguishable.
    tearDown();
    tearingDown_.store(false);
    controlsLoaded_ = false;
    framesDelivered_.store(0);
    cameraCaps_.clear();
    deviceName_.clear();
    devicePath_.clear();
    std::lock_guard lock(errorMutex_);
    lastError_.clear();
}

void CaptureCore::tearDown()
{
    // Raised first so that errors and state changes posted while the pipeline goes to NULL reach
    // no handler.
    tearingDown_.store(true);
    if (pipeline_) {
        // Leaving the playing state releases a still capture that waits for a
        // frame; it then finds the pipeline going and gives up.
        gst_element_set_state(pipeline_, GST_STATE_NULL);
    }
    {
        std::unique_lock lock(inFlightMutex_);
        // Waits until every CallGuard has left; the state change above is what releases calls
        // waiting for a frame.
        inFlightDone_.wait(lock, [this] { return inFlight_.load() == 0; });
    }
    // The controls are released before the camera element they were built from.
    controls_.reset();
    if (pipeline_) {
        GstBin* bin = GST_BIN(pipeline_);
        // Only elements still in the bin are removed; removal drops the bin's reference while the
        // members keep their own.
        for (GstElement* e : {grab_, renderer_})
            if (e && gst_object_has_as_parent(GST_OBJECT(e), GST_OBJECT(pipeline_)))
                gst_bin_remove(bin, e);
        for (GstElement* e : converters_)
            if (gst_object_has_as_parent(GST_OBJECT(e), GST_OBJECT(pipeline_)))
                gst_bin_remove(bin, e);
        if (camera_ && gst_object_has_as_parent(GST_OBJECT(camera_), GST_OBJECT(pipeline_)))
            gst_bin_remove(bin, camera_);
    }
    // Releases the second references taken by connectChain's add lambda.
    for (GstElement* e : converters_)
        gst_object_unref(e);
    converters_.clear();
    // Removed elements no longer follow the pipeline's state, so each is set to NULL itself before
    // its reference is dropped.
    for (GstElement** e : {&grab_, &renderer_, &camera_}) {
        if (*e) {
            gst_element_set_state(*e, GST_STATE_NULL);
            gst_object_unref(*e);
            *e = nullptr;
        }
    }
    if (device_) {
        gst_object_unref(device_);
        device_ = nullptr;
    }
    if (pipeline_) {
        GstBus* bus = gst_element_get_bus(pipeline_);
        // The handler is cleared before the last reference goes, so no message can reach
        // onBusMessage with this afterwards.
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(pipeline_);
        pipeline_ = nullptr;
    }
}

// ---- camera controls ----

CameraControls* CaptureCore::controls()
{
    if (!camera_)
        return nullptr;
    // Loaded at most once: controlsLoaded_ stays true even when no controls were found, so there
    // is no retry until Reset clears it.
    if (!controlsLoaded_) {
        controls_ = cameraControlsFor(camera_, devicePath_);
        controlsLoaded_ = true;
    }
    return controls_.get();
}

bool CaptureCore::SetImageProperty(std::int32_t property, std::int32_t value, std::int32_t flags)
{
    CameraControls* c = controls();
    const CameraControl* ctl = c ? c->byProcAmp(property) : nullptr;
    // An unknown property or absent controls still returns true; every path of the three property
    // methods returns true.
    if (!ctl)
        return true;
    // With the Auto flag on a control that has auto, auto is switched on and the value skipped;
    // without it auto is switched off first and the value written; a control without auto always
    // takes the value.
    if (ctl->hasAuto)
        c->setAuto(*ctl, (flags & ProcAmpFlag_Auto) != 0);
    if (!(flags & ProcAmpFlag_Auto) || !ctl->hasAuto)
        c->set(*ctl, value);
    return true;
}

bool CaptureCore::GetImageProperty(std::int32_t property, std::int32_t& value, std::int32_t& flags)
{
    CameraControls* c = controls();
    const CameraControl* ctl = c ? c->byProcAmp(property) : nullptr;
    std::int32_t v = 0;
    // When the control is unknown or cannot be read, value and flags are left untouched.
    if (!ctl || !c->get(*ctl, v))
        return true;
    bool on = false;
    value = v;
    // Auto is reported only when the control has auto, reading it succeeds and it is on; every
    // other case reports Manual.
    flags = ctl->hasAuto && c->getAuto(*ctl, on) && on ? ProcAmpFlag_Auto : ProcAmpFlag_Manual;
    return true;
}

bool CaptureCore::GetImagePropertyRange(std::int32_t property, std::int32_t& min, std::int32_t& max,
    std::int32_t& step, std::int32_t& def, std::int32_t& capsFlags)
{
    CameraControls* c = controls();
    const CameraControl* ctl = c ? c->byProcAmp(property) : nullptr;
    if (!ctl)
        return true;
    min = ctl->minimum;
    max = ctl->maximum;
    step = ctl->step;
    def = ctl->defaultValue;
    // Manual is always offered; Auto is added only for controls that have it.
    capsFlags = ProcAmpFlag_Manual | (ctl->hasAuto ? ProcAmpFlag_Auto : 0);
    return true;
}

} // namespace capture
