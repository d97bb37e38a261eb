/*
 * Binds the shooting window's controls to a Shooting object that holds the booth's logic and
 * state. The constructor mounts the controls, takes the given camera or makes its own
 * CaptureCamera on the live view, builds Shooting with the largest template cell size, then wires
 * control presses to Shooting slots and Shooting's change signals back to the sync methods, which
 * redraw preview, strip, templates and shot button from Shooting's state. Hints use the main
 * window's message area and are cleared by a single-shot timer. Hiding and showing the main window
 * pauses and resumes a live camera.
 */
#include "shootingui.h"

#include "adjustcolorwindow.h"
#include "capturectrl.h"
#include "imageview.h"
#include "import.h"
#include "shell/imagebutton.h"
#include "shell/mainwindowservices.h"
#include "shell/skin.h"
#include "shootingtexts.h"

#include <QFileDialog>
#include <QLabel>
#include <QMenu>

namespace kf {

// The empty directory lets the dialog open in its default folder; a cancelled dialog gives an
// empty list.
QStringList DialogFileChooser::choosePictures(const QString& title, const QString& filter)
{
    // Several existing files at once; no limit on the length of the names.
    return QFileDialog::getOpenFileNames(parent_, title, QString(), filter);
}

// Shooting's prompts are passed on to the main window's prompt service.
void ShootingUi::WindowPrompts::inform(const QString& title, const QString& text, Icon icon)
{
    w_.prompts().inform(title, text, icon);
}

bool ShootingUi::WindowPrompts::askYesNo(const QString& title, const QString& text)
{
    // The yes/no answer comes back from the main window's prompt unchanged.
    return w_.prompts().askYesNo(title, text);
}

ShootingUi::ShootingUi(MainWindowServices& window, Camera* camera)
    : QObject(window.windowWidget())
    , window_(window)
    , c_(ShootingControls::build(window.windowWidget()))
    , prompts_(window)
    , chooser_(std::make_unique<DialogFileChooser>(window.windowWidget()))
{
    mount();
    // With no camera given, ownCamera_ owns a CaptureCamera drawing into the live view; camera_ is
    // a plain pointer in both cases, so a passed camera must outlive this object.
    if (!camera) {
        ownCamera_ = std::make_unique<CaptureCamera>(*c_.live);
        camera = ownCamera_.get();
    }
    camera_ = camera;
    // Template pictures are decoded at the size of the largest grid cell.
    QSize cell;
    // expandedTo keeps the larger width and height, so cells of 100x80 and 120x70 give 120x80.
    for (ImageView* v : c_.templateCells)
        cell = cell.expandedTo(v->size());
    // Shooting is built only now, because it needs the camera and the cell size settled above.
    shooting_ = std::make_unique<Shooting>(window.session(), *camera_, prompts_, cell);
    shooting_->setFileChooser(chooser_.get());
    // Strip numbers: highlight text on the window-text colour.
    for (QLabel* label : c_.stripNumbers) {
        // The label's background takes the old text colour and its text the highlight-text colour;
        // setAutoFillBackground makes the background actually painted.
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::WindowText));
        pal.setColor(QPalette::WindowText, pal.color(QPalette::HighlightedText));
        label->setPalette(pal);
        label->setAutoFillBackground(true);
        label->setMargin(1);
    }
    // Single-shot, so each hint clears once; a new hint restarts the timer instead of adding a
    // second timeout.
    hintTimer_.setSingleShot(true);
    connect(&hintTimer_, &QTimer::timeout, this, [this] {
        // While the camera is being looked for, that message stays after a hint.
        if (shooting_->state().cameraLost)
            window_.showMessage(QString::fromUtf8(texts::kCameraReconnecting));
        else
            window_.hideMessage();
    });
    wire();
    // These draw the starting state once; later changes arrive through the signals connected in
    // wire().
    syncPreview();
    syncStrip();
    syncShotButton();
}

ShootingUi::~ShootingUi() = default;

void ShootingUi::setFileChooser(std::unique_ptr<FileChooser> chooser)
{
    // The move destroys the previous chooser, so Shooting is handed the new pointer at once and
    // never keeps the old one.
    chooser_ = std::move(chooser);
    shooting_->setFileChooser(chooser_.get());
}

void ShootingUi::mount()
{
    for (QWidget* control : c_.mountOrder())
        window_.mount(control);
}

void ShootingUi::wire()
{
    const ShootingControls& u = c_;
    Shooting* s = shooting_.get();

    // Once the skin has loaded: the first category, the placeholder in front.
    window_.addStartUpStep([this] {
        shooting_->showCategory(0);
        c_.still->raise();
    });
    connect(&window_, &MainWindowServices::backgroundKey, this, &ShootingUi::backgroundKey);
    connect(&window_, &MainWindowServices::hidden, this, &ShootingUi::windowHidden);
    connect(&window_, &MainWindowServices::shownAgain, this, &ShootingUi::windowShownAgain);

    connect(s, &Shooting::previewChanged, this, &ShootingUi::syncPreview);
    connect(s, &Shooting::stripChanged, this, &ShootingUi::syncStrip);
    connect(s, &Shooting::templatesChanged, this, &ShootingUi::syncTemplates);
    connect(s, &Shooting::shotButtonChanged, this, &ShootingUi::syncShotButton);
    connect(s, &Shooting::hint, this, &ShootingUi::showHint);
    // Stopping the hint timer keeps a pending hint timeout from hiding this message.
    connect(s, &Shooting::message, this, [this](const QString& text) {
        hintTimer_.stop();
        window_.showMessage(text);
    });
    connect(s, &Shooting::messageHidden, this, [this] { window_.hideMessage(); });
    // For 3 of 10 photos the text is the busy text followed by " 3/10".
    connect(s, &Shooting::importProgress, this, [this](int done, int total) {
        hintTimer_.stop();
        window_.showMessage(
            QString::fromUtf8(kImportBusyText) + QStringLiteral(" %1/%2").arg(done).arg(total));
    });
    connect(s, &Shooting::importBusy, this, [u](bool busy) { u.importPhotos->setEnabled(!busy); });
    connect(s, &Shooting::backgroundFocusWanted, this, [this] { window_.focusBackground(); });

    connect(u.openCamera, &ImageButton::pressed, s, &Shooting::openCamera);
    connect(u.cameraSetup, &ImageButton::pressed, s, &Shooting::cameraSettings);
    connect(u.shot, &ImageButton::pressed, this, [u, s] {
        // The border shows the press while the handler runs.
        u.shot->setBorder(true);
        s->pressShot();
        u.shot->setBorder(false);
    });
    // Each lambda captures its own index i, so every button shows its own category.
    for (int i = 0; i < int(u.categories.size()); ++i)
        connect(u.categories[std::size_t(i)], &ImageButton::pressed, s, [s, i] { s->showCategory(i); });
    connect(u.templateNext, &ImageButton::pressed, s, &Shooting::nextTemplatePage);
    connect(u.templatePrevious, &ImageButton::pressed, s, &Shooting::previousTemplatePage);
    for (int i = 0; i < kTemplateCells; ++i)
        connect(u.templateCells[std::size_t(i)], &ImageView::clicked, s, [s, i] { s->chooseTemplate(i); });

    for (int i = 0; i < kStripPageSize; ++i) {
        ImageView* v = u.stripPhotos[std::size_t(i)];
        connect(v, &ImageView::mousePressed, this,
            [this, i](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) { stripPressed(i, b, x, y); });
        connect(v, &ImageView::mouseMoved, this, [this] { window_.pointerOverPlainArea(); });
    }
    connect(u.stripNext, &ImageButton::pressed, s, &Shooting::nextStripPage);
    connect(u.stripPrevious, &ImageButton::pressed, s, &Shooting::previousStripPage);
    connect(u.deletePhoto, &ImageButton::pressed, s, &Shooting::deletePhoto);
    // The first menu action deletes the picked photo and the second deletes all; both are
    // connected only when the menu has at least two actions.
    const QList<QAction*> menu = u.stripMenu->actions();
    if (menu.size() >= 2) {
        connect(menu[0], &QAction::triggered, s, &Shooting::deletePhoto);
        connect(menu[1], &QAction::triggered, s, &Shooting::deleteAllPhotos);
    }

    for (int i = 0; i < kPlacementButtons; ++i) {
        connect(u.placement[std::size_t(i)], &ImageButton::pressed, s,
            [s, i] { s->placementStep(static_cast<PlacementButton>(i)); });
    }
    connect(u.adjustColour, &ImageButton::pressed, this, &ShootingUi::openColourPanel);
    connect(u.importPhotos, &ImageButton::pressed, s, &Shooting::importPressed);
}

void ShootingUi::backgroundKey(int keyCode)
{
    // Enter takes a photo; the arrows move the photo like the placement
    // buttons.
    switch (keyCode) {
    // Other key codes do nothing. Left and Right use placement buttons 0 and 1, Up and Down use 2
    // and 3.
    case 13:
        c_.shot->press();
        break;
    case 37:
        c_.placement[0]->press();
        break;
    case 38:
        c_.placement[2]->press();
        break;
    case 39:
        c_.placement[1]->press();
        break;
    case 40:
        c_.placement[3]->press();
        break;
    default:
        break;
    }
}

void ShootingUi::windowHidden()
{
    // Nobody sees the live picture while another window stands in for the
    // main window: the pipeline rests until it returns.
    const BoothState& st = shooting_->state();
    // The flag records that this method paused the camera, so the window's return resumes only a
    // pause made here.
    if (st.cameraOpen && st.preview == PreviewMode::Live) {
        camera_->Pause();
        pausedWhileHidden_ = true;
    }
}

void ShootingUi::windowShownAgain()
{
    if (!pausedWhileHidden_)
        return;
    pausedWhileHidden_ = false;
    const BoothState& st = shooting_->state();
    // State is checked again: if the camera was closed or the preview left Live while hidden, the
    // camera is not restarted.
    if (st.cameraOpen && st.preview == PreviewMode::Live)
        camera_->Run();
}

void ShootingUi::stripPressed(int position, Qt::MouseButton button, int x, int y)
{
    // The position is picked before the menu opens, so the menu's delete acts on the photo just
    // pressed.
    shooting_->pickPosition(position);
    if (button == Qt::RightButton) {
        ImageView* v = c_.stripPhotos[std::size_t(position)];
        // x and y are in the view's coordinates and are mapped to screen coordinates for the
        // popup.
        c_.stripMenu->popup(v->mapToGlobal(QPoint(x, y)));
    }
}

void ShootingUi::syncPreview()
{
    const ShootingControls& u = c_;
    const BoothState& st = shooting_->state();
    switch (st.preview) {
    case PreviewMode::Live:
        // The still view is cleared and untagged, so no old photo or tag stays behind the live
        // picture.
        u.still->hide();
        u.still->clear();
        u.still->setTag(QString());
        u.live->show();
        u.live->raise();
        break;
    case PreviewMode::Placeholder:
    case PreviewMode::Still: {
        // A still shows shownPhoto tagged with its path; the placeholder shows the session's video
        // picture with an empty tag.
        const bool still = st.preview == PreviewMode::Still;
        u.still->setFit(true);
        u.still->setFile(still ? st.shownPhoto : window_.session().path(QString::fromLatin1(kVideoPicture)));
        u.still->setTag(still ? st.shownPhoto : QString());
        u.live->hide();
        u.still->show();
        u.still->raise();
        break;
    }
    }
    // Raising a view above could cover the message, so the message is brought back to the front.
    window_.keepMessageInFront();
}

void ShootingUi::syncStrip()
{
    const ShootingControls& u = c_;
    const StripState& strip = shooting_->state().strip;
    for (int i = 0; i < kStripPageSize; ++i) {
        const StripCell& cell = strip.cells[std::size_t(i)];
        ImageView* v = u.stripPhotos[std::size_t(i)];
        // An empty cell is cleared and gets an empty tag, so nothing of the photo that was there
        // before remains.
        if (cell.file.isEmpty())
            v->clear();
        else
            v->setFile(cell.file); // again, also for the same name: it may have been rebuilt
        v->setTag(cell.file);
        QLabel* label = u.stripNumbers[std::size_t(i)];
        // Numbers of 0 or below hide the label.
        if (cell.number > 0) {
            label->setText(QString::number(cell.number));
            label->adjustSize();
            label->show();
            label->raise();
        } else {
            label->hide();
        }
    }
    // strip.focus indexes the page's cells directly, so it must lie between 0 and kStripPageSize -
    // 1.
    u.stripFrame->surround(u.stripPhotos[std::size_t(strip.focus)]->geometry());
}

void ShootingUi::syncTemplates()
{
    const ShootingControls& u = c_;
    const auto& cells = shooting_->templates().cells();
    for (int i = 0; i < kTemplateCells; ++i) {
        const TemplateCell& cell = cells[std::size_t(i)];
        ImageView* v = u.templateCells[std::size_t(i)];
        if (cell.path.isEmpty())
            v->clear();
        else
            v->setPicture(Picture(cell.picture));
        v->setTag(cell.path);
    }
    const int focus = shooting_->state().templateFocus;
    // A negative focus means no template is chosen: the frame is hidden and the index is not used.
    if (focus >= 0)
        u.templateFrame->surround(u.templateCells[std::size_t(focus)]->geometry());
    u.templateFrame->setVisible(focus >= 0);
}

void ShootingUi::syncShotButton()
{
    const ShotButton button = shooting_->state().shotButton;
    const bool shot = button == ShotButton::Shot;
    // The picture follows the button state: the shot picture for Shot, otherwise the continue
    // picture.
    c_.shot->loadPicture(window_.session().path(QString::fromLatin1(shot ? kShotPicture : kContinuePicture)));
    c_.shot->setTag(shotButtonTag(button));
    // While the camera is being looked for the button says why it takes no
    // photo (a press says it too).
    c_.shot->setToolTip(
        shooting_->state().cameraLost ? QString::fromUtf8(texts::kShotNeedsCamera) : QString());
}

void ShootingUi::showHint(const QString& text, int milliseconds)
{
    window_.showMessage(text);
    // On timeout the reconnect message returns if the camera is still lost; otherwise the message
    // is hidden.
    hintTimer_.start(milliseconds);
}

void ShootingUi::openColourPanel()
{
    const QString photo = shooting_->photoForColourPanel();
    // An empty path means Shooting found no photo to colour, so no panel opens.
    if (photo.isEmpty())
        return;
    // The panel is modal and lives on the stack; panel_ points to it only while exec runs and is
    // reset before it is destroyed.
    AdjustColorWindow panel(photo, prompts_, window_.windowWidget());
    panel_ = &panel;
    // Shooting hears of each rewrite during the panel, but the colour step is recorded only when
    // the panel is accepted.
    connect(&panel, &AdjustColorWindow::photoChanged, shooting_.get(), &Shooting::photoRewritten);
    if (panel.exec() == QDialog::Accepted)
        shooting_->recordColourStep(photo, panel.panel().step());
    panel_ = nullptr;
}

} // namespace kf
