#pragma once

#include "splashlogic.h"
#include "steptimer.h"

#include <QImage>
#include <QWidget>
#include <functional>

namespace kf {

// Whole-window opacity, 0 transparent .. 255 opaque.
void setWindowAlpha(QWidget* window, int alpha);

// The splash window frmIntro: reveals its picture ray by ray, runs the
// start-up work, waits a second and fades out. It closes only through the
// fade, whatever asks it to close; then it emits finished().
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    // startWork runs once the picture is revealed (it creates the run's
    // folder); the splash goes on with its wait and fade afterwards. timer
    // runs the reveal, wait and fade timers (tests step it by hand).
    SplashWindow(QImage picture, std::function<void()> startWork, StepTimer& timer = eventLoopTimer(),
        QWidget* parent = nullptr);

    const SplashLogic& logic() const { return logic_; }
    // The fixed point all rays start from, outside the window to the lower right.
    static constexpr QPoint kRayOrigin {565, 301};
    static constexpr QRgb kBackground = 0xFFFF8080; // RGB(255, 128, 128)

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent*) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void revealTick();
    void reveal();
    void runStartWork();
    void fadeTick();
    void startFade();

    SplashLogic logic_;
    QImage picture_;
    QImage canvas_;
    std::function<void()> startWork_;
    StepTimer& timer_;
    bool revealTimerOn_ = false;
    bool fadeTimerOn_ = false;
    bool revealing_ = false;
    bool workDone_ = false;
};

} // namespace kf
