#pragma once

// The main window's shooting controls, built by the shooting subsystem at
// the places the window design gives them and mounted on the main window.
// The design's control names are their objectNames (given beside each).

#include <QtGlobal>
#include <array>
#include <vector>

class QLabel;
class QMenu;
class QWidget;

namespace capture {
class CaptureCtrl;
}

namespace kf {

class FrameShape;
class ImageButton;
class ImageView;

struct ShootingControls {
    capture::CaptureCtrl* live = nullptr; // Capture1: the live picture
    ImageView* still = nullptr; // ixpEffect: a still picture over the live area
    ImageButton* shot = nullptr; // cmdShot
    std::array<ImageView*, 4> stripPhotos {}; // ixpPhoto0..3
    std::array<QLabel*, 4> stripNumbers {}; // lbDraw1..4, on the strip photos
    ImageButton* stripPrevious = nullptr; // cmdPhotoPre
    ImageButton* stripNext = nullptr; // cmdPhotoNext
    std::array<ImageView*, 15> templateCells {}; // picSub0..14
    ImageButton* templatePrevious = nullptr; // cmdSubPre
    ImageButton* templateNext = nullptr; // cmdSubNext
    std::array<ImageButton*, 6> categories {}; // cmdSort0..5
    std::array<ImageButton*, 7> placement {}; // Image2_0..6
    ImageButton* openCamera = nullptr; // cmdCamera
    ImageButton* importPhotos = nullptr; // cmdphoto
    ImageButton* adjustColour = nullptr; // cmdadjust
    ImageButton* deletePhoto = nullptr; // cmdDel
    ImageButton* cameraSetup = nullptr; // cmdsetup
    FrameShape* templateFrame = nullptr; // Shape1, around the chosen template
    FrameShape* stripFrame = nullptr; // Shape2, around the current strip position
    QMenu* stripMenu = nullptr; // mousemenu: "删除", "删除全部", "确定"

    // Builds the controls as children of window (in window coordinates), in
    // the order they are stacked. Returns them with mountOrder() listing the
    // widgets to mount, bottom first.
    static ShootingControls build(QWidget* window);
    std::vector<QWidget*> mountOrder() const;
};

} // namespace kf
