// capture-tool: lists the cameras Capture sees and writes one frame of a
// camera to a bitmap file, through the control's own members.
//
//   capture-tool --list
//   capture-tool --grab FILE [--device NAME] [--width W --height H]
//                [--format BGR|BGRx|RGB16|RGB15] [--processed] [--fore PNG] [--effect N]
//   capture-tool --watch SECONDS [--device NAME] [--unplug-after MS --replug-after MS]
//   capture-tool --help
//
// --watch runs the live picture and reports the camera going and coming
// back (the control's loss report, the device monitor's events, a retry every
// 2 s), as the booth does; --unplug-after/--replug-after pull the test
// camera's cable and put it back to show it.
// --format hands Grab frames of that type, so that a camera's stills can be
// checked in each. Exit code 0 only when the help or the list was printed or
// the file was written; 2 for a wrong command line.
#include "capturectrl.h"
#include "eventwait.h"
#include "testcamera.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <gst/gst.h>
#include <optional>
#include <string>

namespace {

// Printed to stderr with exit code 2 for a wrong command line, and to stdout with exit code 0 for
// --help.
constexpr char kUsage[] = "usage: capture-tool --list\n"
                          "       capture-tool --grab FILE [--device NAME] [--width W --height H]\n"
                          "                    [--format BGR|BGRx|RGB16|RGB15] [--processed] [--fore PNG]\n"
                          "                    [--effect N]\n"
                          "       capture-tool --watch SECONDS [--device NAME]\n"
                          "                    [--unplug-after MS --replug-after MS]\n"
                          "       capture-tool --help\n";

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// The whole string must be a base-10 integer: an empty string or trailing characters give nullopt,
// as does a value outside -32768 to 2147483647. Callers add their own bounds.
std::optional<int> number(const char* s)
{
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (!*s || *end || v < -32768 || v > 2147483647L)
        return std::nullopt;
    return static_cast<int>(v);
}

// The parsed command line. Optional fields tell a missing option from one given as 0.
struct Options {
    bool help = false;
    bool list = false;
    std::string format;
    QString file;
    std::optional<std::string> device;
    std::optional<int> width, height, effect;
    bool processed = false;
    QString fore;
    std::optional<int> watch, unplugAfter, replugAfter;
};

std::optional<Options> parse(int argc, char** argv)
{
    Options o;
    // Each option that takes a value consumes the next argument. Such an option given last has no
    // value, falls to the final else, and fails the parse. --help returns at once and ignores
    // anything after it.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            o.help = true;
            return o;
        } else if (a == "--list") {
            o.list = true;
        } else if (a == "--format" && hasValue) {
            o.format = argv[++i];
            if (o.format != "BGR" && o.format != "BGRx" && o.format != "RGB16" && o.format != "RGB15")
                return std::nullopt;
        } else if (a == "--processed") {
            o.processed = true;
        } else if (a == "--grab" && hasValue) {
            o.file = QString::fromLocal8Bit(argv[++i]);
        } else if (a == "--device" && hasValue) {
            o.device = argv[++i];
        } else if (a == "--fore" && hasValue) {
            o.fore = QString::fromLocal8Bit(argv[++i]);
        } else if ((a == "--watch" || a == "--unplug-after" || a == "--replug-after") && hasValue) {
            auto v = number(argv[++i]);
            // Times and durations may be 0 but not negative.
            if (!v || *v < 0)
                return std::nullopt;
            (a == "--watch" ? o.watch : a == "--unplug-after" ? o.unplugAfter : o.replugAfter) = v;
        } else if ((a == "--width" || a == "--height" || a == "--effect") && hasValue) {
            auto v = number(argv[++i]);
            if (!v)
                return std::nullopt;
            (a == "--width" ? o.width : a == "--height" ? o.height : o.effect) = v;
        } else {
            return std::nullopt;
        }
    }
    // Watch mode refuses every grab and list option. --unplug-after and --replug-after must come
    // together, with the replug no earlier than the unplug, so 900 then 500 is rejected.
    if (o.watch) {
        if (o.list || !o.file.isEmpty() || o.width || !o.format.empty() || o.processed || !o.fore.isEmpty()
            || o.effect || o.unplugAfter.has_value() != o.replugAfter.has_value()
            || (o.unplugAfter && *o.replugAfter < *o.unplugAfter))
            return std::nullopt;
        return o;
    }
    // Outside watch mode the unplug and replug options are an error.
    if (o.unplugAfter || o.replugAfter)
        return std::nullopt;
    // Exactly one of --list and --grab must be given, and --width and --height only together.
    if (o.list == !o.file.isEmpty() || o.width.has_value() != o.height.has_value())
        return std::nullopt;
    if (o.list && !o.format.empty())
        return std::nullopt;
    // The bounds match the later casts to int16_t, and the size must be positive.
    if (o.width && (*o.width <= 0 || *o.height <= 0 || *o.width > 32767 || *o.height > 32767))
        return std::nullopt;
    return o;
}

// The index of the camera named by --device (0 without it); -1 with a
// message when there is none.
int chooseCamera(capture::CaptureCtrl& ctrl, const Options& o)
{
    // Without --device, index 0 is used and at least one camera must be counted. With --device,
    // only a matching name in the settings' device list counts.
    const int count = ctrl.GetDeviceNumber();
    int index = 0;
    if (o.device) {
        const auto& list = ctrl.settings().deviceList;
        index = -1;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == *o.device) {
                index = static_cast<int>(i);
                break;
            }
        if (index < 0) {
            std::fprintf(stderr, "capture-tool: no camera named \"%s\"\n", o.device->c_str());
            return -1;
        }
    } else if (count == 0) {
        std::fprintf(stderr, "capture-tool: no camera found\n");
        return -1;
    }
    return index;
}

int watch(capture::CaptureCtrl& ctrl, const Options& o)
{
    // Starts the live pipeline, then runs the event loop for the given seconds while the timers
    // and signals below print timestamped lines. Exits 0 only if at the end the camera is not
    // lost, the control is running and frames have arrived.
    const int index = chooseCamera(ctrl, o);
    if (index < 0)
        return 1;
    ctrl.SetIsChangeVideoFormat(false);
    ctrl.SelectDevice(static_cast<std::int16_t>(index));
    if (!ctrl.Capture()) {
        std::fprintf(stderr, "capture-tool: the camera pipeline could not be built\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer lostFor;
    QTimer retry;
    retry.setInterval(2000);
    // Does nothing unless the control reports the camera lost. After a reconnect attempt it stops
    // the retry timer once the camera is no longer lost. The 2 s retry and the device monitor both
    // call it.
    auto reconnect = [&](const char* why) {
        if (!ctrl.cameraLost())
            return;
        if (ctrl.Reconnect())
            std::printf("%6lld ms  camera back (%s), %lld ms after it was lost\n",
                static_cast<long long>(clock.elapsed()), why, static_cast<long long>(lostFor.elapsed()));
        else
            std::printf("%6lld ms  no camera yet (%s)\n", static_cast<long long>(clock.elapsed()), why);
        if (!ctrl.cameraLost())
            retry.stop();
        std::fflush(stdout);
    };
    QObject::connect(&retry, &QTimer::timeout, [&] { reconnect("retry"); });
    // The loss report starts the lost-time clock and the retries, so retries run only while the
    // camera is lost.
    QObject::connect(&ctrl, &capture::CaptureCtrl::lost, [&](const QString& reason) {
        std::printf(
            "%6lld ms  camera lost: %s\n", static_cast<long long>(clock.elapsed()), qPrintable(reason));
        std::fflush(stdout);
        lostFor.start();
        retry.start();
    });
    QObject::connect(&ctrl, &capture::CaptureCtrl::devicesChanged, [&] {
        std::printf("%6lld ms  devices changed\n", static_cast<long long>(clock.elapsed()));
        reconnect("device monitor");
    });
    // parse guarantees that both times are present here. Both are measured from this point and run
    // inside the event loop below.
    if (o.unplugAfter) {
        QTimer::singleShot(*o.unplugAfter, [&] {
            std::printf("%6lld ms  test camera unplugged\n", static_cast<long long>(clock.elapsed()));
            capture::unplugTestCamera();
        });
        QTimer::singleShot(*o.replugAfter, [&] {
            std::printf("%6lld ms  test camera plugged in\n", static_cast<long long>(clock.elapsed()));
            capture::plugTestCamera();
        });
    }
    const auto& core = ctrl.videoPane()->core();
    std::uint64_t frames = 0;
    QTimer second;
    QObject::connect(&second, &QTimer::timeout, [&] {
        const std::uint64_t now = core.framesDelivered();
        std::printf("%6lld ms  %s, %llu frames\n", static_cast<long long>(clock.elapsed()),
            ctrl.cameraLost() ? "lost" : "live",
            static_cast<unsigned long long>(now >= frames ? now - frames : now));
        std::fflush(stdout);
        frames = now;
    });
    second.start(1000);
    capture::runEventsFor(*o.watch * 1000);
    const bool live = !ctrl.cameraLost() && ctrl.isRunning() && core.framesDelivered() > 0;
    std::printf("%s\n", live ? "live at the end" : "no live picture at the end");
    return live ? 0 : 1;
}

// The order matters: the size and frame type are set before SelectDevice and Capture build the
// pipeline. It then waits up to 5 s for a first frame, applies the foreground and effect, waits
// for a few more frames, and grabs.
int grabOne(capture::CaptureCtrl& ctrl, const Options& o)
{
    const int index = chooseCamera(ctrl, o);
    if (index < 0)
        return 1;
    ctrl.SetIsChangeVideoFormat(false);
    if (o.width) {
        ctrl.ReSize(static_cast<std::int16_t>(*o.width), static_cast<std::int16_t>(*o.height));
        ctrl.SetIsCapture(true);
    }
    if (!o.format.empty())
        ctrl.videoPane()->core().setGrabFormat(o.format);
    ctrl.SelectDevice(static_cast<std::int16_t>(index));
    if (!ctrl.Capture()) {
        std::fprintf(stderr, "capture-tool: the camera pipeline could not be built\n");
        return 1;
    }
    const auto& core = ctrl.videoPane()->core();
    if (!capture::waitProcessingEvents(
            [&] { return ctrl.isRunning() && core.framesDelivered() > 0; }, 5000)) {
        const std::string err = core.lastError();
        std::fprintf(stderr, "capture-tool: the camera delivers no picture%s%s\n", err.empty() ? "" : ": ",
            err.c_str());
        return 1;
    }
    if (!o.fore.isEmpty()) {
        if (!ctrl.SetFore(o.fore)) {
            std::fprintf(stderr, "capture-tool: the foreground could not be loaded\n");
            return 1;
        }
        ctrl.SetEnableMergeFore(true);
    }
    if (o.effect)
        ctrl.SetSpecialEffect(*o.effect);
    // A few frames with the settings in force.
    const auto seen = core.framesDelivered();
    // The result is ignored, so the grab goes ahead even if fewer than 3 frames arrive within 2 s.
    capture::waitProcessingEvents([&] { return core.framesDelivered() >= seen + 3; }, 2000);
    capture::GrabError error = capture::GrabError::None;
    if (!ctrl.Grab(o.file, o.processed, &error)) {
        // CannotCreateFile and CannotWriteFile have their own messages; any other error reads as
        // no frame copied.
        const char* why = error == capture::GrabError::CannotCreateFile ? "the file cannot be created"
            : error == capture::GrabError::CannotWriteFile              ? "the file cannot be written"
                                                                        : "no frame could be copied";
        std::fprintf(stderr, "capture-tool: %s\n", why);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = parse(argc, argv);
    if (!options)
        return usage();
    if (options->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Without any display setting the offscreen platform is used, so the tool runs on a headless
    // machine.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int rc = 0;
    {
        QApplication app(argc, argv);
        capture::CaptureCtrl ctrl;
        if (options->list) {
            ctrl.GetDeviceNumber();
            for (const auto& name : ctrl.settings().deviceList)
                std::printf("%s\n", name.c_str());
        } else if (options->watch) {
            rc = watch(ctrl, *options);
        } else {
            rc = grabOne(ctrl, *options);
        }
    }
    gst_deinit();
    return rc;
}
