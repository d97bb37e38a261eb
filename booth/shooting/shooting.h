#pragma once

// The booth's shooting and composition logic, apart from the widgets: the
// state of the main window's preview, shot button, photo strip and
// template grid, the photo table, and every handler of those controls. The
// window wires its controls to the handlers and redraws from state() when
// a changed signal arrives.

#include "camera.h"
#include "filechooser.h"
#include "import.h"
#include "merger.h"
#include "placement.h"
#include "shell/phototable.h"
#include "shell/prompts.h"
#include "shell/session.h"
#include "strippager.h"
#include "templatebrowser.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <array>
#include <memory>

namespace kf {

// How long a hint stays in the message label.
inline constexpr int kHintMilliseconds = 1500;

// What a press of the shot button does: take a photo, or go back to the
// live picture and on to the next slot.
enum class ShotButton { Shot, Continue };
// The button's tag text: "Shot" or "Continue".
QString shotButtonTag(ShotButton button);

// What the preview area shows: the placeholder picture, the live camera
// picture, or a stored photo.
enum class PreviewMode { Placeholder, Live, Still };

// One strip position: the file its thumbnail shows (also its tag) and the
// number on its label (0 = label hidden).
struct StripCell {
    QString file;
    int number = 0;
    friend bool operator==(const StripCell&, const StripCell&) = default;
};

struct StripState {
    std::array<StripCell, kStripPageSize> cells {};
    int focus = 0; // position framed by Shape2

    StripCell& cellOf(int slot) { return cells[static_cast<std::size_t>(kStripPager.positionOf(slot))]; }
};

struct BoothState {
    PhotoTable table;
    PreviewMode preview = PreviewMode::Placeholder;
    QString shownPhoto; // photo shown in the preview (ixpEffect's tag); empty unless Still
    ShotButton shotButton = ShotButton::Shot;
    bool reviewing = false; // a stored photo picked in the strip is shown
    QString pendingTemplate; // template over the live picture, composed into the next shot
    bool cameraOpen = false;
    // The open camera went away and the booth is looking for it: the live
    // area shows the placeholder and the shot button takes no photo.
    bool cameraLost = false;
    StripState strip;
    int templateFocus = -1; // cell framed by Shape1: the one showing the pending template; -1 = none

    // True when slot n exists and holds a photo.
    bool holdsPhoto(int n) const;
    // The photo of slot n, or empty.
    QString photoOf(int n) const;
    // The slot holding photo, or 0.
    int slotOf(const QString& photo) const;
};

class Shooting : public QObject {
    Q_OBJECT
public:
    // templateCellBox: the size template pictures are decoded at for the grid.
    Shooting(const BoothSession& session, Camera& camera, Prompts& prompts, QSize templateCellBox,
        QObject* parent = nullptr);
    ~Shooting() override;

    const BoothState& state() const { return s_; }
    const TemplateBrowser& templates() const { return templates_; }
    const Merger& merger() const { return merger_; }
    const BoothSession& session() const { return session_; }

    // Camera and live view.
    // The reconnect retry's timer (default: a QTimer of this object).
    void setRetryTimer(RetryTimer* timer);
    void openCamera();
    void cameraSettings();
    // The shot button (and Enter): opens the camera when it is not open,
    // else takes a photo ("Shot") or returns to the live picture ("Continue").
    void pressShot();

    // Templates.
    void showCategory(int index);
    void nextTemplatePage();
    void previousTemplatePage();
    void chooseTemplate(int cell);

    // Photo strip and deleting.
    void pickPosition(int position);
    void nextStripPage();
    void previousStripPage();
    void deletePhoto();
    void deleteAllPhotos();

    // Placement and colour.
    void placementStep(PlacementButton button);
    // The photo the colour panel may adjust: the one shown; empty (after the
    // message) when none is shown.
    QString photoForColourPanel();
    // The colour panel rewrote photo: the preview (when it shows it) and
    // its thumbnail redraw. The panel keeps working on the photo it was
    // opened for, whatever the preview shows meanwhile.
    void photoRewritten(const QString& photo);
    // OK of the colour panel: the adjustment joins the colour steps of the
    // photo the panel was opened for.
    void recordColourStep(const QString& photo, const ColourStep& step);

    // Import (the import button): asks the file chooser for pictures,
    // converts them in the background and enters the converted ones after
    // the last used slot; the strip then shows its last page and the
    // preview the last picture.
    void setFileChooser(FileChooser* chooser) { chooser_ = chooser; }
    void importPressed();
    bool importRunning() const;
    // Blocks until a running import has finished and been entered (tests).
    void waitForImport();

    // The file a shot into slot n writes: Photo<n>.bmp unless that name
    // belongs to another photo (after deletions slots and names differ),
    // then the first free Photo<n>_<k>.bmp (empty when none is free).
    QString shotPhotoPath(int n) const;

signals:
    void previewChanged();
    void stripChanged();
    void templatesChanged();
    void shotButtonChanged();
    // A short message in the label, hidden after milliseconds.
    void hint(const QString& text, int milliseconds);
    // A message that stays in the label until messageHidden().
    void message(const QString& text);
    void messageHidden();
    // An import started (true) or finished (false).
    void importBusy(bool busy);
    // Pictures converted so far; sent for imports of more than a few.
    void importProgress(int done, int total);
    // The keyboard focus goes back to the background view.
    void backgroundFocusWanted();

private:
    void cameraLost(const QString& reason);
    // Tries to open the lost camera again; on success the live picture
    // returns as it was wanted.
    void lookForCamera();
    void cameraBack();
    // The live area: the live picture, or the placeholder while the camera
    // is lost (the live picture then returns with the camera).
    void showLiveArea();
    void shot();
    void continueShot();
    void returnToLive();
    void showPlaceholder();
    void liveOrPlaceholder();
    // Live (or placeholder) with the shot button on "Shot", not reviewing.
    void leaveStill();
    void showCurrentAfterPaging();
    void showStill(const QString& photo);
    // Every strip refill: page `page` becomes the strip page, its cells show
    // their slots' photos and the labels the rule gives.
    void fillStrip(int page, StripNumbers numbers);
    void setShotButton(ShotButton button);
    // The slot a shot replaces: the photo picked in the strip before
    // "Continue", still framed there; 0 when the shot adds a photo.
    int retakeSlot() const;
    // The template frame follows the pending template.
    void updateTemplateFrame();
    bool editablePhotoShown() const;
    void refreshThumbnailOf(int n, const QString& photo);
    void overlayTemplate(const QString& path);
    void cameraRunning();
    void recompose(const QString& templatePath);
    void emptyShootFolder();
    void importFinished();

    const BoothSession& session_;
    Camera& camera_;
    Prompts& prompts_;
    std::unique_ptr<RetryTimer> ownRetry_;
    RetryTimer* retry_ = nullptr;
    BoothState s_;
    TemplateBrowser templates_;
    Merger merger_;
    std::unique_ptr<QTemporaryDir> overlayDir_;
    bool overlayWhenRunning_ = false;
    FileChooser* chooser_ = nullptr;
    PhotoImport import_;
    bool discardImport_ = false; // delete all stopped the import: enter nothing
};

} // namespace kf
