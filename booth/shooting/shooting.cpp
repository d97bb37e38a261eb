#include "shooting.h"

#include "filecommit.h"
#include "imageio.h"
#include "shootingtexts.h"
#include "templatefile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTimer>
#include <algorithm>

namespace kf {

static_assert(kStripCells == kStripPageSize);

namespace {

// How many alternative names a shot tries before it gives up.
constexpr int kMaxNameTries = 1000;

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

QString shotButtonTag(ShotButton button)
{
    return button == ShotButton::Shot ? QStringLiteral("Shot") : QStringLiteral("Continue");
}

bool BoothState::holdsPhoto(int n) const
{
    return PhotoTable::validSlot(n) && !table.slot(n).isFree();
}

QString BoothState::photoOf(int n) const
{
    return PhotoTable::validSlot(n) ? table.slot(n).photoPath : QString();
}

int BoothState::slotOf(const QString& photo) const
{
    if (photo.isEmpty())
        return 0;
    for (int k = 1; k <= kPhotoSlots; ++k) {
        if (table.slot(k).photoPath == photo)
            return k;
    }
    return 0;
}

namespace {

class QtRetryTimer : public RetryTimer {
public:
    QtRetryTimer()
    {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            if (tick_)
                tick_();
        });
    }
    void start(int milliseconds, std::function<void()> tick) override
    {
        tick_ = std::move(tick);
        timer_.start(milliseconds);
    }
    void stop() override { timer_.stop(); }
    bool active() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> tick_;
};

} // namespace

Shooting::Shooting(
    const BoothSession& session, Camera& camera, Prompts& prompts, QSize templateCellBox, QObject* parent)
    : QObject(parent)
    , session_(session)
    , camera_(camera)
    , prompts_(prompts)
    , templates_(session.templateRoot(), templateCellBox)
    , merger_(session.path(QString::fromLatin1(kCanvasPicture)), siteMarkOf(session))
{
    connect(&import_, &PhotoImport::progress, this, [this](int done, int total) {
        if (total > kImportProgressAbove)
            emit importProgress(done, total);
    });
    connect(&import_, &PhotoImport::finished, this, &Shooting::importFinished);
    ownRetry_ = std::make_unique<QtRetryTimer>();
    retry_ = ownRetry_.get();
    Camera::Events events;
    events.lost = [this](const QString& reason) { cameraLost(reason); };
    events.devicesChanged = [this] { lookForCamera(); };
    events.running = [this] { cameraRunning(); };
    camera_.setEvents(std::move(events));
}

Shooting::~Shooting()
{
    camera_.setEvents({});
    if (retry_)
        retry_->stop();
}

// ---- Camera and live view -------------------------------------------------

void Shooting::setRetryTimer(RetryTimer* timer)
{
    const bool running = retry_ && retry_->active();
    if (retry_)
        retry_->stop();
    retry_ = timer;
    if (running)
        retry_->start(kCameraRetryMilliseconds, [this] { lookForCamera(); });
}

void Shooting::cameraLost(const QString& reason)
{
    if (!s_.cameraOpen || s_.cameraLost)
        return;
    qWarning("camera lost (%s); looking for it again", qPrintable(reason));
    s_.cameraLost = true;
    if (s_.preview == PreviewMode::Live)
        showLiveArea();
    emit message(text(texts::kCameraReconnecting));
    emit shotButtonChanged();
    retry_->start(kCameraRetryMilliseconds, [this] { lookForCamera(); });
}

void Shooting::lookForCamera()
{
    if (!s_.cameraLost)
        return;
    camera_.SetIsChangeVideoFormat(kChangeVideoFormat);
    camera_.SetVideoFormat(kVideoFormatPal);
    camera_.SelectDevice(kFirstDevice);
    if (camera_.Reconnect())
        cameraBack();
}

void Shooting::cameraBack()
{
    s_.cameraLost = false;
    retry_->stop();
    emit messageHidden();
    emit shotButtonChanged();
    // A still picture stays; the new pipeline runs behind it with the
    // pending template laid over, ready for "Continue".
    if (s_.preview != PreviewMode::Still) {
        // The placeholder of an open camera stood for the live picture.
        s_.preview = PreviewMode::Live;
        s_.shownPhoto.clear();
        emit previewChanged();
    }
    if (!s_.pendingTemplate.isEmpty())
        overlayTemplate(s_.pendingTemplate);
    else
        camera_.SetEnableMergeFore(false);
}

void Shooting::cameraRunning()
{
    // An overlay given while the camera was still starting did not reach it.
    if (!overlayWhenRunning_)
        return;
    overlayWhenRunning_ = false;
    if (!s_.cameraLost && !s_.pendingTemplate.isEmpty())
        overlayTemplate(s_.pendingTemplate);
}

void Shooting::showLiveArea()
{
    s_.preview = s_.cameraLost ? PreviewMode::Placeholder : PreviewMode::Live;
    s_.shownPhoto.clear();
    emit previewChanged();
}

void Shooting::openCamera()
{
    if (s_.cameraLost) {
        // The camera is being looked for: the press looks at once.
        showLiveArea();
        setShotButton(ShotButton::Shot);
        s_.reviewing = false;
        emit message(text(texts::kCameraReconnecting));
        lookForCamera();
        return;
    }
    if (camera_.GetDeviceNumber() == 0) {
        prompts_.inform(text(texts::kTipCaption), text(texts::kNoCamera));
        return;
    }
    const bool wasOpen = s_.cameraOpen;
    const bool wasLive = s_.preview == PreviewMode::Live;
    s_.preview = PreviewMode::Live;
    s_.shownPhoto.clear();
    emit previewChanged();
    camera_.SetIsChangeVideoFormat(kChangeVideoFormat);
    camera_.SetVideoFormat(kVideoFormatPal);
    camera_.SelectDevice(kFirstDevice);
    camera_.Capture();
    s_.cameraOpen = true;
    if (!wasLive) {
        // Back from a still picture: Capture() leaves a built pipeline as it
        // is, so the paused picture is started again, the shot button takes
        // the next photo and the pending template is laid over it again.
        if (wasOpen)
            camera_.Run();
        setShotButton(ShotButton::Shot);
        s_.reviewing = false;
        if (!s_.pendingTemplate.isEmpty())
            overlayTemplate(s_.pendingTemplate);
        else if (wasOpen)
            camera_.SetEnableMergeFore(false);
    }
}

void Shooting::cameraSettings()
{
    if (camera_.GetDeviceNumber() != 0)
        camera_.ShowFilterPropertyPage();
    else
        prompts_.inform(text(texts::kTipCaption), text(texts::kSettingsNeedCamera));
}

void Shooting::setShotButton(ShotButton button)
{
    if (s_.shotButton != button) {
        s_.shotButton = button;
        emit shotButtonChanged();
    }
}

void Shooting::returnToLive()
{
    camera_.SetEnableMergeFore(false);
    camera_.Run();
    showLiveArea();
}

void Shooting::showPlaceholder()
{
    s_.preview = PreviewMode::Placeholder;
    s_.shownPhoto.clear();
    emit previewChanged();
    camera_.Pause();
}

void Shooting::liveOrPlaceholder()
{
    // Without an open camera the preview shows the placeholder picture
    // rather than an empty live area.
    if (s_.cameraOpen)
        returnToLive();
    else
        showPlaceholder();
}

void Shooting::leaveStill()
{
    liveOrPlaceholder();
    setShotButton(ShotButton::Shot);
    s_.reviewing = false;
}

void Shooting::showCurrentAfterPaging()
{
    // The current slot's photo, the pipeline running behind it; or back to
    // the live picture when the slot is empty.
    if (s_.holdsPhoto(s_.table.currentPhoto))
        showStill(s_.photoOf(s_.table.currentPhoto));
    else
        leaveStill();
}

void Shooting::showStill(const QString& photo)
{
    s_.preview = PreviewMode::Still;
    s_.shownPhoto = photo;
    emit previewChanged();
}

// ---- Taking a photo -------------------------------------------------------

void Shooting::pressShot()
{
    if (!s_.cameraOpen) {
        openCamera();
        return;
    }
    if (s_.shotButton == ShotButton::Shot)
        shot();
    else
        continueShot();
    emit backgroundFocusWanted();
}

QString Shooting::shotPhotoPath(int n) const
{
    const QString own = s_.photoOf(n);
    auto usable = [&](const QString& candidate) {
        if (candidate == own)
            return true;
        for (int k = 1; k <= kPhotoSlots; ++k) {
            if (s_.table.slot(k).photoPath == candidate)
                return false;
        }
        return !QFileInfo::exists(candidate) && !QFileInfo::exists(cleanCopy(candidate));
    };
    const QString first = photoName(session_.shootFolder, n);
    if (usable(first))
        return first;
    for (int k = 2; k <= kMaxNameTries; ++k) {
        const QString candidate = session_.shootFolder + QStringLiteral("/Photo%1_%2.bmp").arg(n).arg(k);
        if (usable(candidate))
            return candidate;
    }
    return {};
}

void Shooting::shot()
{
    if (s_.cameraLost) {
        // Nothing to take a photo from: the strip and the files stay.
        emit hint(text(texts::kShotNeedsCamera), kHintMilliseconds);
        return;
    }
    PhotoTable& t = s_.table;
    // Retake: a picked photo was shown and "Continue" moved one past it; the
    // new shot replaces it. Any other photo is never replaced by a shot: when
    // the current slot holds one (after paging back, or after an import) the
    // shot goes after the last photo instead.
    int n = t.currentPhoto;
    if (const int retake = retakeSlot(); retake > 0)
        n = retake;
    else if (s_.holdsPhoto(n))
        n = t.photoCount + 1;
    if (!PhotoTable::validSlot(n)) {
        prompts_.inform(text(texts::kTipCaption), text(texts::kStripFull));
        return;
    }
    const QString path = shotPhotoPath(n);
    if (path.isEmpty()) {
        qWarning("shot: no free file name for slot %d in %s", n, qPrintable(session_.shootFolder));
        prompts_.inform(text(texts::kTipCaption), text(texts::kPhotoNotSaved));
        return;
    }

    // The frame goes to a side file first, so that a failed grab leaves an
    // earlier photo of the slot as it was.
    const QString grabbed = path + QStringLiteral(".grab");
    QFile::remove(grabbed);
    const bool written = camera_.Grab(grabbed, false);
    const QImage frame = written ? loadImage(grabbed) : QImage();
    QFile::remove(grabbed);
    if (frame.isNull()) {
        emit hint(text(texts::kGrabFailed), kHintMilliseconds);
        return;
    }

    Merger::ShotPictures pictures;
    QString error;
    if (!merger_.shotPictures(frame, s_.pendingTemplate, &pictures, &error)) {
        prompts_.inform(text(texts::kTipCaption), text(texts::kShotTemplateUnreadable));
        return;
    }
    // The photo and its clean copy are replaced together or not at all.
    const QByteArray cleanBytes = encodeImage(pictures.clean, kSaveTypeWorking, &error);
    const QByteArray photoBytes = encodeImage(pictures.photo, kSaveTypeWorking, &error);
    FileGroup files;
    files.add(cleanCopy(path), cleanBytes);
    files.add(path, photoBytes);
    if (cleanBytes.isEmpty() || photoBytes.isEmpty() || !files.commit(&error)) {
        qWarning("shot: photo %s not saved: %s", qPrintable(path), qPrintable(error));
        prompts_.inform(text(texts::kTipCaption), text(texts::kPhotoNotSaved));
        return;
    }

    t.currentPhoto = n;
    camera_.Pause();
    showStill(path);

    PhotoSlot& slot = t.slot(n);
    slot.photoPath = path;
    if (kStripPager.pageOf(n) != t.stripPage)
        fillStrip(kStripPager.pageOf(n), StripNumbers::Stored);
    StripCell& cell = s_.strip.cellOf(n);
    cell.number = n;
    cell.file = path;
    s_.strip.focus = kStripPager.positionOf(n);
    setShotButton(ShotButton::Continue);
    t.photoCount = std::max(t.photoCount, n);
    s_.reviewing = false;
    slot.resetComposition();
    slot.templatePath = s_.pendingTemplate;
    s_.pendingTemplate.clear();
    updateTemplateFrame();
    // A placed copy left by an earlier photo of the slot is no longer its.
    if (QFileInfo::exists(placedCopy(path)))
        QFile::remove(placedCopy(path));
    emit stripChanged();
}

void Shooting::continueShot()
{
    PhotoTable& t = s_.table;
    camera_.Run();
    showLiveArea();

    ++t.currentPhoto;
    const int n = t.currentPhoto;
    if (kStripPager.positionOf(n) == 0 && n != 1 && !s_.reviewing) {
        // On to a new strip page.
        fillStrip(t.stripPage + 1, StripNumbers::Stored);
    }
    // No label numbers a slot that does not exist.
    if (PhotoTable::validSlot(n))
        s_.strip.cellOf(n).number = n;
    // While reviewing, the frame stays on the picked photo, which the next
    // shot replaces.
    if (!s_.holdsPhoto(n - 1) || !s_.reviewing)
        s_.strip.focus = kStripPager.positionOf(n);
    setShotButton(ShotButton::Shot);
    camera_.SetEnableMergeFore(false);
    emit stripChanged();
}

int Shooting::retakeSlot() const
{
    if (!s_.reviewing)
        return 0;
    // The picked photo must still be the one framed in the strip.
    const int k = s_.table.currentPhoto - 1;
    if (!s_.holdsPhoto(k) || kStripPager.pageOf(k) != s_.table.stripPage
        || s_.strip.focus != kStripPager.positionOf(k))
        return 0;
    const StripCell& cell = s_.strip.cells[static_cast<std::size_t>(kStripPager.positionOf(k))];
    return cell.file == s_.photoOf(k) ? k : 0;
}

void Shooting::fillStrip(int page, StripNumbers numbers)
{
    PhotoTable& t = s_.table;
    t.stripPage = page;
    const StripPageCells cells = stripPageCells(
        page, t.photoCount, numbers, [this](int k) { return s_.holdsPhoto(k); }, kPhotoSlots);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        s_.strip.cells[i].file = cells[i].picture ? s_.photoOf(cells[i].slot) : QString();
        s_.strip.cells[i].number = cells[i].number;
    }
}

// ---- Templates --------------------------------------------------------------

void Shooting::showCategory(int index)
{
    if (index < 0 || index >= int(std::size(kCategoryTags)))
        return;
    templates_.showCategory(QString::fromUtf8(kCategoryTags[index]));
    updateTemplateFrame();
    emit templatesChanged();
}

void Shooting::nextTemplatePage()
{
    if (templates_.nextPage()) {
        updateTemplateFrame();
        emit templatesChanged();
    }
}

void Shooting::previousTemplatePage()
{
    if (templates_.previousPage()) {
        updateTemplateFrame();
        emit templatesChanged();
    }
}

void Shooting::chooseTemplate(int cell)
{
    if (cell < 0 || cell >= kTemplateCells)
        return;
    const QString path = templates_.cellPath(cell);
    if (s_.preview != PreviewMode::Live) {
        recompose(path);
    } else {
        s_.pendingTemplate = path;
        if (path.isEmpty())
            camera_.SetEnableMergeFore(false); // the next shot has no template: neither has the preview
        else
            overlayTemplate(path);
        updateTemplateFrame();
    }
    emit backgroundFocusWanted();
}

void Shooting::updateTemplateFrame()
{
    int focus = -1;
    if (!s_.pendingTemplate.isEmpty()) {
        for (int i = 0; i < kTemplateCells; ++i) {
            if (templates_.cellPath(i) == s_.pendingTemplate)
                focus = i;
        }
    }
    if (focus != s_.templateFocus) {
        s_.templateFocus = focus;
        emit templatesChanged();
    }
}

void Shooting::overlayTemplate(const QString& path)
{
    // The live overlay needs a plain picture with an alpha channel on disk
    // for the moment of loading: a private copy is written, loaded and
    // removed; a template without alpha gets the alpha of its key.
    const QImage overlay = overlayImage(merger_.templatePicture(path));
    if (overlay.isNull()) {
        s_.pendingTemplate.clear();
        emit hint(text(texts::kTemplateUnreadable), kHintMilliseconds);
        return;
    }
    if (!overlayDir_ || !overlayDir_->isValid())
        overlayDir_
            = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kinfolio-fore-XXXXXX"));
    const QString file = overlayDir_->filePath(QStringLiteral("fore.png"));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(1);
    QString error;
    if (writer.write(overlay) && commitFile(file, png, &error)) {
        // Refused while the camera is still starting: given again once it runs.
        overlayWhenRunning_ = !camera_.SetFore(file);
        camera_.SetEnableMergeFore(true);
    } else {
        qWarning("template overlay %s not written: %s", qPrintable(file), qPrintable(error));
    }
    QFile::remove(file);
}

// ---- Merging ----------------------------------------------------------------

void Shooting::recompose(const QString& templatePath)
{
    if (!editablePhotoShown())
        return; // the placeholder: nothing to compose
    const int n = s_.table.currentPhoto;
    const QString photo = s_.shownPhoto;
    QString error;
    if (!merger_.recompose(photo, templatePath, &error)) {
        qWarning("recompose of %s failed: %s", qPrintable(photo), qPrintable(error));
        emit hint(text(texts::kRebuildFailed), kHintMilliseconds);
        return;
    }
    PhotoSlot& slot = s_.table.slot(n);
    slot.templatePath = templatePath;
    slot.colourSteps.clear();
    emit previewChanged();
    refreshThumbnailOf(n, photo);
}

bool Shooting::editablePhotoShown() const
{
    // The photo shown is always the one of the current slot; anything else
    // (the live picture, the placeholder) has nothing to edit.
    return s_.preview == PreviewMode::Still && !s_.shownPhoto.isEmpty()
        && s_.photoOf(s_.table.currentPhoto) == s_.shownPhoto;
}

void Shooting::refreshThumbnailOf(int n, const QString& photo)
{
    if (kStripPager.pageOf(n) != s_.table.stripPage)
        return; // not on the strip page shown
    s_.strip.cellOf(n).file = photo;
    emit stripChanged();
}

// ---- Photo strip and deleting -------------------------------------------------

void Shooting::pickPosition(int position)
{
    if (position < 0 || position >= kStripCells)
        return;
    PhotoTable& t = s_.table;
    t.currentPhoto = kStripPager.itemAt(t.stripPage, position);
    if (s_.holdsPhoto(t.currentPhoto)) {
        s_.reviewing = true;
        camera_.Pause();
        showStill(s_.photoOf(t.currentPhoto));
        setShotButton(ShotButton::Continue);
        emit backgroundFocusWanted();
    } else {
        leaveStill();
    }
    s_.strip.focus = position;
    emit stripChanged();
}

void Shooting::nextStripPage()
{
    PhotoTable& t = s_.table;
    if (!kStripPager.hasNext(t.stripPage, t.photoCount))
        return;
    fillStrip(t.stripPage + 1, StripNumbers::UpToCount);
    t.currentPhoto += kStripPager.pageSize();
    // A pick made on the page left behind is no longer on screen.
    s_.reviewing = false;
    showCurrentAfterPaging();
    emit stripChanged();
}

void Shooting::previousStripPage()
{
    PhotoTable& t = s_.table;
    if (!kStripPager.hasPrevious(t.stripPage))
        return;
    fillStrip(t.stripPage - 1, StripNumbers::All);
    t.currentPhoto -= kStripPager.pageSize();
    s_.reviewing = false;
    showCurrentAfterPaging();
    emit stripChanged();
}

void Shooting::deletePhoto()
{
    PhotoTable& t = s_.table;
    const int cur = t.currentPhoto;
    // Only the photo shown in the preview is deleted; with the live picture
    // or the placeholder shown there is nothing to delete.
    if (!editablePhotoShown()) {
        emit hint(text(texts::kChoosePhotoToDelete), kHintMilliseconds);
        return;
    }
    const QString path = s_.photoOf(cur);
    if (!prompts_.askYesNo(text(texts::kConfirmCaption), text(texts::kAskDelete)))
        return;
    if (QFileInfo::exists(placedCopy(path)))
        QFile::remove(placedCopy(path));
    if (QFileInfo::exists(colourBackup(path)))
        QFile::remove(colourBackup(path));
    QFile::remove(path);
    QFile::remove(cleanCopy(path));

    t.slot(cur) = PhotoSlot {};
    for (int s = cur; s <= t.photoCount - 1; ++s) {
        t.slot(s) = t.slot(s + 1);
        t.slot(s + 1) = PhotoSlot {};
    }
    --t.photoCount;

    fillStrip(t.stripPage, StripNumbers::UpToNextFree);
    if (!s_.holdsPhoto(cur)) {
        leaveStill();
    } else {
        showStill(s_.photoOf(cur));
    }
    emit stripChanged();
}

void Shooting::emptyShootFolder()
{
    // Always the run's own folder, whatever the photos' paths say.
    const QString folder = session_.shootFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isAbsolute() || !QFileInfo(folder).isDir())
        return;
    QDir dir(folder);
    const QFileInfoList entries
        = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& e : entries) {
        if (e.isDir() && !e.isSymLink())
            QDir(e.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(e.absoluteFilePath());
    }
}

void Shooting::deleteAllPhotos()
{
    PhotoTable& t = s_.table;
    if (t.photoCount == 0)
        return;
    if (!prompts_.askYesNo(text(texts::kConfirmCaption), text(texts::kAskDeleteAll)))
        return;
    if (import_.isRunning()) {
        // The import stops first: pictures converted so far go with the
        // rest, and none comes back once the folder is empty.
        discardImport_ = true;
        import_.cancel();
        import_.wait();
        discardImport_ = false;
    }
    t.clear();
    fillStrip(1, StripNumbers::All);
    emptyShootFolder();
    leaveStill();
    pickPosition(0);
}

// ---- Placement and colour -------------------------------------------------------

void Shooting::placementStep(PlacementButton button)
{
    const int n = s_.table.currentPhoto;
    if (!editablePhotoShown()) {
        emit hint(text(texts::kChoosePhotoToEdit), kHintMilliseconds);
        return;
    }
    PhotoSlot& slot = s_.table.slot(n);
    const Placement p = kf::placementStep(Placement {slot.offsetX, slot.offsetY, slot.angle}, button);
    const QString photo = s_.shownPhoto;
    QString error;
    if (!merger_.endMerger(photo, slot, p.x, p.y, p.angle, &error)) {
        // Nothing was rewritten, so the recorded placement stays what the
        // files show.
        qWarning("placement of %s failed: %s", qPrintable(photo), qPrintable(error));
        emit hint(text(texts::kRebuildFailed), kHintMilliseconds);
        return;
    }
    slot.offsetX = p.x;
    slot.offsetY = p.y;
    slot.angle = p.angle;
    emit previewChanged();
    refreshThumbnailOf(n, photo);
}

QString Shooting::photoForColourPanel()
{
    if (!editablePhotoShown()) {
        prompts_.inform(text(texts::kTipCaption), text(texts::kChoosePhotoForColour));
        return {};
    }
    return s_.shownPhoto;
}

void Shooting::photoRewritten(const QString& photo)
{
    const int n = s_.slotOf(photo);
    if (n == 0)
        return;
    if (s_.preview == PreviewMode::Still && s_.shownPhoto == photo)
        emit previewChanged();
    refreshThumbnailOf(n, photo);
}

void Shooting::recordColourStep(const QString& photo, const ColourStep& step)
{
    const int n = s_.slotOf(photo);
    if (n == 0)
        return;
    PhotoSlot& slot = s_.table.slot(n);
    slot.colourSteps = appendColourStep(slot.colourSteps, step);
}

// ---- Import -------------------------------------------------------------------------

void Shooting::importPressed()
{
    if (!chooser_ || import_.isRunning())
        return;
    const int capacity = importCapacity(s_.table);
    if (capacity == 0) {
        prompts_.inform(text(texts::kTipCaption), text(kImportFullText));
        return;
    }
    const QStringList chosen = chooser_->choosePictures(text(texts::kImportDialogTitle), text(kImportFilter));
    if (chosen.isEmpty())
        return;
    emit message(text(kImportBusyText));
    ImportRequest request;
    request.sources = chosen;
    request.shootFolder = session_.shootFolder;
    request.capacity = capacity;
    if (!import_.start(request)) {
        emit messageHidden();
        return;
    }
    emit importBusy(true);
}

bool Shooting::importRunning() const
{
    return import_.isRunning();
}

void Shooting::waitForImport()
{
    import_.wait();
}

void Shooting::importFinished()
{
    ImportResult result = import_.takeResult();
    if (discardImport_) {
        // Delete all stopped it: the folder is emptied next, nothing is entered.
        emit hint(text(kImportStoppedText), kHintMilliseconds);
        emit importBusy(false);
        return;
    }
    const ImportEntry entry = enterImported(s_.table, result);
    if (entry.count > 0) {
        PhotoTable& t = s_.table;
        fillStrip(entry.strip.page, StripNumbers::UpToCount);
        // The pipeline keeps running behind the picture; the shot button
        // stays as it is. A photo picked before is no longer on screen.
        s_.reviewing = false;
        showStill(s_.photoOf(t.currentPhoto));
        s_.strip.focus = entry.focusPosition();
        emit stripChanged();
    }
    emit hint(text(entry.count > 0 ? kImportDoneText : kImportNothingText), kHintMilliseconds);
    emit importBusy(false);
    const QString report = importReport(result);
    if (!report.isEmpty())
        prompts_.inform(text(texts::kTipCaption), report);
}

} // namespace kf
