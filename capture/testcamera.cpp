/*
 * Lists one fake camera inside GStreamer: an in-process device provider whose device makes a live
 * test-pattern bin, plus controls that pull or replace its cable or stall it. The provider and
 * device GTypes are registered on first use; the provider class installs probe, start and stop,
 * and the device class installs create_element. Atomics shared by all threads hold the plug state
 * and a generation counter. Each element remembers its generation, and a buffer probe on its src
 * pad drops frames once that no longer matches or while stalled. Unplugging raises the generation,
 * withdraws the device from a started provider and posts an error on every element still alive.
 */
#include "testcamera.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace capture {

namespace {

// The cable: elements made in an earlier plug generation are dead.
std::atomic<int> generation {0};
// Starts plugged, so the very first probe or start already lists the device.
std::atomic<bool> plugged {true};
// Read by every element's probe on each buffer, so a change takes effect on the next frame without
// touching any pipeline.
std::atomic<bool> stalled {false};
// Set in start and cleared in stop. Plug and unplug announce to startedProvider only while this is
// true.
std::atomic<bool> providerStarted {false};
std::atomic<GstDeviceProvider*> startedProvider {nullptr}; // the provider while started

// Elements made so far, so that an unplug can fail them. Never destroyed:
// a streaming thread may still make an element while the program exits,
// and the weak references stay reachable for the leak checker.
std::mutex& elementsMutex = *new std::mutex;
std::vector<GWeakRef*>& elements = *new std::vector<GWeakRef*>;

// Object-data key under which each bin records the generation it was made in.
constexpr const char* kGenerationKey = "kinfolio-test-camera-generation";

// The generation the element was made in arrives as the probe's user data, fixed at creation.
GstPadProbeReturn dropWhenDead(GstPad*, GstPadProbeInfo*, gpointer data)
{
    const int made = GPOINTER_TO_INT(data);
    // An element made at generation 0 keeps dropping after one unplug (generation 1) even once
    // plugged back, since plugging never lowers the counter. That is how old elements stay dead
    // while new ones work.
    if (stalled.load() || made != generation.load())
        return GST_PAD_PROBE_DROP;
    return GST_PAD_PROBE_OK;
}

// Runs under the mutex so that unplug, which reads the list on another thread, sees either the old
// list or the new one.
void remember(GstElement* bin)
{
    std::lock_guard lock(elementsMutex);
    // Forget elements that are gone.
    elements.erase(std::remove_if(elements.begin(), elements.end(),
                       [](GWeakRef* r) {
                           // g_weak_ref_get hands back a strong reference or null. The reference
                           // is dropped at once so the check itself keeps nothing alive.
                           GObject* o = static_cast<GObject*>(g_weak_ref_get(r));
                           if (o) {
                               g_object_unref(o);
                               return false;
                           }
                           // A weak ref whose object is gone is cleared before it is freed.
                           // Pruning on each insert keeps the list to live elements plus the new
                           // one.
                           g_weak_ref_clear(r);
                           delete r;
                           return true;
                       }),
        elements.end());
    auto* ref = new GWeakRef;
    g_weak_ref_init(ref, bin);
    elements.push_back(ref);
}

GstElement* createTestCameraElement(GstDevice*, const gchar* name)
{
    // Colour bars scrolling sideways: a live picture in which every frame
    // differs, cheap to make.
    GError* error = nullptr;
    // With ghost pads enabled, videobalance's unlinked src pad becomes the bin's "src" ghost pad,
    // which is what the probe is attached to below.
    GstElement* bin = gst_parse_bin_from_description(
        "videotestsrc name=pattern is-live=true pattern=smpte horizontal-speed=4 "
        "! videobalance name=balance",
        TRUE, &error);
    // On a parse failure the error is discarded and null is returned, so the device yields no
    // element.
    if (!bin) {
        if (error)
            g_error_free(error);
        return nullptr;
    }
    if (name)
        gst_object_set_name(GST_OBJECT(bin), name);
    // Read once so the tag and the probe agree even if an unplug races with creation.
    const int made = generation.load();
    g_object_set_data(G_OBJECT(bin), kGenerationKey, GINT_TO_POINTER(made));
    if (GstPad* src = gst_element_get_static_pad(bin, "src")) {
        // Dropping buffers at the bin's outlet means downstream sees no frames and no error. Only
        // unplug adds an error.
        gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_BUFFER, dropWhenDead, GINT_TO_POINTER(made), nullptr);
        gst_object_unref(src);
    }
    // Registered last, after the probe is in place, so unplug can reach this bin.
    remember(bin);
    return bin;
}

void deviceClassInit(gpointer klass, gpointer)
{
    GST_DEVICE_CLASS(klass)->create_element = createTestCameraElement;
}

// A subclass that only overrides class members.
GType registerSubclass(
    GType parent, const char* name, std::size_t classSize, GClassInitFunc init, std::size_t instanceSize)
{
    // A zeroed GTypeInfo leaves no instance init and no class finalize. Only class_init differs
    // from the parent.
    GTypeInfo info {};
    info.class_size = static_cast<guint16>(classSize);
    info.class_init = init;
    info.instance_size = static_cast<guint16>(instanceSize);
    return g_type_register_static(parent, name, &info, GTypeFlags(0));
}

GType testDeviceType()
{
    // A function-local static registers the type once, however many threads ask. GLib refuses a
    // second registration under the same name.
    static const GType type = registerSubclass(GST_TYPE_DEVICE, "KinfolioTestCameraDevice",
        sizeof(GstDeviceClass), deviceClassInit, sizeof(GstDevice));
    return type;
}

GstDevice* newTestDevice()
{
    GstCaps* caps = testCameraCaps();
    GstStructure* props
        = gst_structure_new("kinfolio-test-camera", "device.api", G_TYPE_STRING, "test", nullptr);
    GstDevice* device = GST_DEVICE(g_object_new(testDeviceType(), "display-name", kTestCameraName,
        "device-class", "Video/Source", "caps", caps, "properties", props, nullptr));
    gst_caps_unref(caps);
    gst_structure_free(props);
    return device;
}

// While unplugged the probe reports an empty list.
GList* probeTestCamera(GstDeviceProvider*)
{
    if (!plugged.load())
        return nullptr;
    // Sinks the device's floating reference so the returned list owns it.
    return g_list_append(nullptr, gst_object_ref_sink(newTestDevice()));
}

// Started by a device monitor: the provider announces the device and, later,
// its removal and return.
gboolean startTestCamera(GstDeviceProvider* provider)
{
    // The provider pointer is stored before the flag is raised, so a reader that sees the flag
    // also finds the pointer.
    startedProvider = provider;
    providerStarted.store(true);
    // When started while unplugged, nothing is announced; a later plugTestCamera adds the device.
    if (plugged.load())
        gst_device_provider_device_add(provider, newTestDevice());
    return TRUE;
}

void stopTestCamera(GstDeviceProvider*)
{
    // The flag drops first, so plug and unplug stop announcing before the pointer is cleared.
    providerStarted.store(false);
    startedProvider = nullptr;
}

void providerClassInit(gpointer klass, gpointer)
{
    auto* dpc = GST_DEVICE_PROVIDER_CLASS(klass);
    dpc->probe = probeTestCamera;
    dpc->start = startTestCamera;
    dpc->stop = stopTestCamera;
    gst_device_provider_class_set_static_metadata(
        dpc, "Kinfolio test camera", "Video/Source", "A live test pattern listed as a camera", "Kinfolio");
}

GType testProviderType()
{
    static const GType type = registerSubclass(GST_TYPE_DEVICE_PROVIDER, "KinfolioTestCameraProvider",
        sizeof(GstDeviceProviderClass), providerClassInit, sizeof(GstDeviceProvider));
    return type;
}

gboolean pluginInit(GstPlugin* plugin)
{
    // Marginal rank keeps the provider registered without ranking it above others.
    return gst_device_provider_register(plugin, "kinfoliotestcamera", GST_RANK_MARGINAL, testProviderType());
}

} // namespace

GstCaps* testCameraCaps()
{
    // Five structures in the order the header lists them. Caller unrefs.
    return gst_caps_from_string("video/x-raw, format=YUY2, width=640, height=480, framerate=30/1; "
                                "video/x-raw, format=BGR, width=640, height=480, framerate=30/1; "
                                "video/x-raw, format=BGR, width=320, height=240, framerate=30/1; "
                                "video/x-raw, format=BGR, width=800, height=600, framerate=30/1; "
                                "video/x-raw, format=I420, width=640, height=480, framerate=30/1");
}

void unplugTestCamera()
{
    // exchange returns the previous value, so a second unplug in a row does nothing. This matters
    // because the cable watcher calls this every 100 ms.
    if (!plugged.exchange(false))
        return;
    // The generation moves before any announcement, so elements stop delivering as soon as the
    // device starts disappearing.
    generation.fetch_add(1);
    if (GstDeviceProvider* provider = startedProvider.load(); providerStarted.load() && provider) {
        // Every device the provider currently lists is removed, then the list and its references
        // are released.
        GList* devices = gst_device_provider_get_devices(provider);
        for (GList* l = devices; l; l = l->next)
            gst_device_provider_device_remove(provider, GST_DEVICE(l->data));
        g_list_free_full(devices, gst_object_unref);
    }
    // Strong references are gathered under the lock and the errors are posted after it is
    // released, so creating an element on a streaming thread is not held up by message posting.
    std::vector<GstElement*> live;
    {
        std::lock_guard lock(elementsMutex);
        for (GWeakRef* r : elements)
            if (auto* e = static_cast<GstElement*>(g_weak_ref_get(r)))
                live.push_back(e);
    }
    for (GstElement* e : live) {
        GError* error
            = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, "Test Camera was unplugged");
        // gst_message_new_error copies the GError, so it is freed right after. The error reaches
        // the bus of whatever pipeline holds the element.
        gst_element_post_message(e, gst_message_new_error(GST_OBJECT(e), error, "device removed"));
        g_error_free(error);
        // Releases the strong reference taken from the weak ref.
        gst_object_unref(e);
    }
}

void plugTestCamera()
{
    // Mirrors unplug: plugging twice does nothing. The generation is not reset, so only elements
    // made from now on deliver frames.
    if (plugged.exchange(true))
        return;
    if (GstDeviceProvider* provider = startedProvider.load(); providerStarted.load() && provider)
        gst_device_provider_device_add(provider, newTestDevice());
}

bool testCameraPlugged()
{
    return plugged.load();
}

void stallTestCamera(bool on)
{
    // Affects every element at once, old and new, without touching the plug state or the
    // generation.
    stalled.store(on);
}

bool registerTestCamera()
{
    // Set only inside call_once. A failed registration stays false for every later call, with no
    // retry.
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        ok = gst_plugin_register_static(GST_VERSION_MAJOR, GST_VERSION_MINOR, "kinfoliotestcamera",
            "Test camera for Kinfolio", pluginInit, "1.0", "LGPL", "kinfolio", "kinfolio", "kinfolio");
        // KINFOLIO_TEST_CAMERA_CABLE=FILE: while FILE exists the cable is
        // out, so that a whole program (the booth under a screenshot script)
        // can be shown losing its camera and getting it back.
        const QString cable = qEnvironmentVariable("KINFOLIO_TEST_CAMERA_CABLE");
        // The cable watcher starts only when registration succeeded and the variable names a file.
        if (ok && !cable.isEmpty()) {
            std::thread([cable] {
                // Polls forever on a detached thread until the process exits. Repeated plug or
                // unplug calls are absorbed by the exchange checks.
                for (;;) {
                    if (QFileInfo::exists(cable))
                        unplugTestCamera();
                    else
                        plugTestCamera();
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            }).detach();
        }
    });
    return ok;
}

} // namespace capture
