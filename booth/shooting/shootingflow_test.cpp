// The booth's handlers driven as a customer would: camera, shots,
// "Continue", templates, recomposing, placement and colour, the strip and
// deleting, with a fake camera that writes numbered frames.

#include "colourpanel.h"
#include "filecommit.h"
#include "imageio.h"
#include "shooting.h"
#include "shootingfixture.h"
#include "shootingtexts.h"
#include "templatefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace kf;
using kf::test::FakeCamera;
using kf::test::QuietPrompts;
using kf::test::ShootingInstall;

namespace {

// One complete booth per test: a fresh temporary install, a fake camera, quiet prompts and a
// Shooting built on them. Members initialise in declaration order, so install, camera and prompts
// exist before shooting refers to them.
struct Booth {
    ShootingInstall install;
    FakeCamera camera;
    QuietPrompts prompts;
    Shooting shooting {install.session(), camera, prompts, QSize(65, 46)};

    const BoothState& s() const { return shooting.state(); }
    const PhotoSlot& slot(int n) const { return s().table.slot(n); }
    QString folder() const { return install.session().shootFolder; }
    QString photo(int n) const { return photoName(folder(), n); }

    // Every Booth starts with the camera opened, live on slot 1.
    Booth() { shooting.openCamera(); }
    // A shot and "Continue".
    void shootAndContinue(int times)
    {
        // In each pair the first press shoots and the second is "Continue". After n pairs the
        // current slot is n+1.
        for (int i = 0; i < times; ++i) {
            shooting.pressShot();
            shooting.pressShot();
        }
    }
    // The label number of each of the four visible strip cells, 0 where a cell shows none.
    std::vector<int> numbers() const
    {
        std::vector<int> v;
        for (const StripCell& c : s().strip.cells)
            v.push_back(c.number);
        return v;
    }
    // Base names of the files in the four visible cells, empty where a cell has no photo.
    QStringList files() const
    {
        QStringList v;
        for (const StripCell& c : s().strip.cells)
            v << QFileInfo(c.file).fileName();
        return v;
    }
};

// Converting to RGB32 makes comparisons independent of how the file stores its pixels.
QImage pixels(const QString& path)
{
    return loadImage(path).convertToFormat(QImage::Format_RGB32);
}

// The clean copy a frame gives.
QImage cleanOf(const QImage& frame)
{
    // A 640×480 frame scales to 320×240, the size the tests expect for clean copies.
    Picture p(frame);
    p.scale(320, 240);
    return p.image();
}

} // namespace

TEST(Camera, OpensInOrderOrSaysThereIsNone)
{
    Booth b;
    // The open sequence must match exactly: device count, format settings, device 0, then Capture.
    EXPECT_EQ(b.camera.calls,
        (QStringList {"GetDeviceNumber", "SetIsChangeVideoFormat(0)", "SetVideoFormat(1)", "SelectDevice(0)",
            "Capture"}));
    EXPECT_TRUE(b.s().cameraOpen);
    EXPECT_EQ(b.s().preview, PreviewMode::Live);
    b.shooting.cameraSettings();
    EXPECT_EQ(b.camera.calls.last(), "ShowFilterPropertyPage");

    // A booth with no device. openCamera, pressShot and cameraSettings each inform, and no Grab is
    // ever tried.
    FakeCamera none;
    none.devices = 0;
    QuietPrompts prompts;
    ShootingInstall install;
    Shooting shooting(install.session(), none, prompts, QSize(65, 46));
    shooting.openCamera();
    shooting.pressShot(); // asks for the camera again instead of shooting
    shooting.cameraSettings();
    const QString noCamera = QString::fromUtf8(texts::kNoCamera);
    EXPECT_EQ(
        prompts.informed, (QStringList {noCamera, noCamera, QString::fromUtf8(texts::kSettingsNeedCamera)}));
    EXPECT_FALSE(shooting.state().cameraOpen);
    EXPECT_EQ(shooting.state().preview, PreviewMode::Placeholder);
    EXPECT_FALSE(none.calls.contains("Grab(0)"));

    // Picking an empty position before any camera shows the placeholder.
    shooting.pickPosition(2);
    EXPECT_EQ(shooting.state().preview, PreviewMode::Placeholder);
    EXPECT_EQ(shooting.state().table.currentPhoto, 3);
}

TEST(Shot, FirstShotFillsSlotOneAndContinueMovesOn)
{
    Booth b;
    b.shooting.pressShot();
    ASSERT_TRUE(b.camera.calls.contains("Grab(0)"));
    const QString photo = b.photo(1);
    EXPECT_EQ(b.slot(1).photoPath, photo);
    // The clean copy equals the scaled frame, and the photo is that clean copy with the merger's
    // mark applied.
    EXPECT_EQ(pixels(cleanCopy(photo)), cleanOf(b.camera.frame(1)));
    Picture marked(cleanOf(b.camera.frame(1)));
    markPicture(marked, b.shooting.merger().mark());
    EXPECT_EQ(pixels(photo), marked.image());
    // After one shot the run folder holds exactly the photo and one companion file.
    EXPECT_EQ(QDir(b.folder()).entryList(QDir::Files), (QStringList {"Photo1.bmp", "Photo1.bmp.dat"}));
    EXPECT_EQ(b.s().preview, PreviewMode::Still);
    EXPECT_EQ(b.s().shownPhoto, photo);
    EXPECT_EQ(b.numbers(), (std::vector<int> {1, 0, 0, 0}));
    EXPECT_EQ(b.s().strip.focus, 0);
    EXPECT_EQ(b.s().shotButton, ShotButton::Continue);
    // The camera is paused after a shot, so the still shows in the preview.
    EXPECT_FALSE(b.camera.running);
    EXPECT_EQ(b.s().table.photoCount, 1);

    b.shooting.pressShot(); // Continue
    EXPECT_EQ(b.s().preview, PreviewMode::Live);
    EXPECT_TRUE(b.camera.running);
    // With no template chosen, Continue leaves merging off.
    EXPECT_FALSE(b.camera.merge);
    EXPECT_EQ(b.s().table.currentPhoto, 2);
    EXPECT_EQ(b.numbers(), (std::vector<int> {1, 2, 0, 0}));
    EXPECT_EQ(b.s().strip.focus, 1);
    EXPECT_EQ(b.s().shotButton, ShotButton::Shot);
}

TEST(Shot, ContinueAfterTheFourthPhotoTurnsTheStripPage)
{
    Booth b;
    b.shootAndContinue(4);
    // Slot n is on page (n-1)/4+1, so slot 5 is page 2. Only its label shows, and no cell holds a
    // file yet.
    EXPECT_EQ(b.s().table.stripPage, 2);
    EXPECT_EQ(b.s().table.currentPhoto, 5);
    EXPECT_EQ(b.numbers(), (std::vector<int> {5, 0, 0, 0}));
    EXPECT_EQ(b.files(), (QStringList {"", "", "", ""}));
    EXPECT_EQ(b.s().strip.focus, 0);
}

TEST(Shot, RetakeOfAPickedPhotoReplacesIt)
{
    Booth b;
    b.shootAndContinue(4);
    // Back to page 1. Position 2 there is photo 3.
    b.shooting.previousStripPage();
    b.shooting.pickPosition(2);
    EXPECT_TRUE(b.s().reviewing);
    EXPECT_EQ(b.s().shotButton, ShotButton::Continue);
    // Placement and colour of the old photo 3.
    b.shooting.placementStep(PlacementButton::MoveLeft);
    ASSERT_TRUE(QFile::exists(placedCopy(b.photo(3))));
    b.shooting.recordColourStep(b.photo(3), ColourStep {10, 0, 0, 0, 0});

    // Continue moves the slot on while the strip frame stays on photo 3, so the next shot still
    // replaces photo 3.
    b.shooting.pressShot(); // Continue: on to slot 4, the frame stays on photo 3
    EXPECT_EQ(b.s().table.currentPhoto, 4);
    EXPECT_EQ(b.s().strip.focus, 2);
    b.shooting.pressShot(); // Shot: replaces photo 3
    EXPECT_EQ(b.s().table.currentPhoto, 3);
    EXPECT_EQ(b.s().table.photoCount, 4);
    // Four grabs came before, so the retake writes frame 5.
    EXPECT_EQ(pixels(cleanCopy(b.photo(3))), cleanOf(b.camera.frame(5)));
    EXPECT_EQ(b.slot(3).photoPath, b.photo(3));
    EXPECT_EQ(b.slot(3).offsetX, 0);
    EXPECT_TRUE(b.slot(3).colourSteps.isEmpty());
    EXPECT_FALSE(QFile::exists(placedCopy(b.photo(3)))); // the old placed copy went with it
    EXPECT_FALSE(b.s().reviewing);
    EXPECT_EQ(pixels(cleanCopy(b.photo(4))), cleanOf(b.camera.frame(4))); // photo 4 untouched
}

TEST(Shot, NeverReplacesAPhotoThatWasNotPicked)
{
    struct Case {
        const char* name;
        std::function<void(Booth&)> lead; // from eight photos, photo 8 shown
        int stripPage; // where the new photo is shown
    };
    // Both cases end with the button on "Shot" and the current slot holding a photo, yet the new
    // shot must become photo 9.
    const Case cases[] = {
        // Back a page, then "Continue" onto slot 5, which holds photo 5.
        {"continue onto a photo",
            [](Booth& b) {
                b.shooting.previousStripPage();
                b.shooting.pressShot();
            },
            3},
        // Paging onto a stored photo leaves the button on "Shot".
        {"shot while a paged photo is shown",
            [](Booth& b) {
                b.shooting.pressShot();
                b.shooting.previousStripPage();
                b.shooting.previousStripPage();
            },
            3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Booth b;
        // Seven pairs plus one shot: eight photos, photo 8 shown, "Continue" pending.
        b.shootAndContinue(7);
        b.shooting.pressShot();
        c.lead(b);
        ASSERT_EQ(b.s().shotButton, ShotButton::Shot);
        ASSERT_TRUE(b.s().holdsPhoto(b.s().table.currentPhoto));
        std::vector<QByteArray> before;
        for (int k = 1; k <= 8; ++k)
            before.push_back(kf::test::fileBytes(b.photo(k)));
        b.shooting.pressShot();
        for (int k = 1; k <= 8; ++k)
            EXPECT_EQ(kf::test::fileBytes(b.photo(k)), before[std::size_t(k - 1)]) << k;
        EXPECT_EQ(b.s().table.photoCount, 9);
        EXPECT_EQ(b.slot(9).photoPath, b.photo(9));
        // Photo 9 is on page (9-1)/4+1 = 3.
        EXPECT_EQ(b.s().table.stripPage, c.stripPage);
        EXPECT_EQ(b.numbers(), (std::vector<int> {9, 0, 0, 0}));
    }
}

TEST(Shot, FailuresLeaveFilesAndTableAsTheyWere)
{
    Booth b;
    // One photo, then pick it and Continue to slot 2 while still reviewing photo 1.
    b.shootAndContinue(1);
    b.shooting.pickPosition(0);
    b.shooting.pressShot(); // Continue, reviewing photo 1
    const QByteArray before = kf::test::fileBytes(b.photo(1));

    b.camera.failGrab = true;
    // A failed grab leaves photo 1 untouched and returns to the live picture on slot 2.
    b.shooting.pressShot();
    EXPECT_EQ(kf::test::fileBytes(b.photo(1)), before);
    EXPECT_EQ(b.s().table.currentPhoto, 2);
    EXPECT_EQ(b.s().preview, PreviewMode::Live);
    EXPECT_EQ(b.s().shotButton, ShotButton::Shot);

    // The chosen template became unreadable: nothing is written, the slot keeps its photo.
    b.camera.failGrab = false;
    const QString tmpl = b.install.addTemplate(0, "frame.png", ShootingInstall::Kind::Png);
    b.shooting.showCategory(0);
    b.shooting.chooseTemplate(0);
    ASSERT_EQ(b.s().pendingTemplate, tmpl);
    QFile f(tmpl);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Cutting the template to 300 bytes makes it undecodable. Its bytes are checked unchanged
    // afterwards.
    f.resize(300);
    f.close();
    const QByteArray tmplBytes = kf::test::fileBytes(tmpl);
    b.shooting.pressShot();
    EXPECT_EQ(b.prompts.informed, QStringList {QString::fromUtf8(texts::kShotTemplateUnreadable)});
    EXPECT_EQ(kf::test::fileBytes(b.photo(1)), before);
    EXPECT_EQ(QDir(b.folder()).entryList(QDir::Files), (QStringList {"Photo1.bmp", "Photo1.bmp.dat"}));
    EXPECT_EQ(b.s().preview, PreviewMode::Live);
    EXPECT_EQ(b.s().table.photoCount, 1);
    EXPECT_EQ(kf::test::fileBytes(tmpl), tmplBytes);
    // An unreadable template is not offered in the grid.
    b.shooting.showCategory(0);
    EXPECT_TRUE(b.shooting.templates().cellPath(0).isEmpty());
}

TEST(Shot, TemplateOverlaysTheLivePictureAndIsComposedUnchanged)
{
    Booth b;
    const QString tmpl = b.install.addTemplate(0, "frame.png", ShootingInstall::Kind::Png, Qt::red);
    // The JPEG template has a blue border and a white interior. On the overlay the interior must
    // be transparent and the border opaque.
    const QString keyed
        = b.install.addTemplate(0, "keyed.JPG", ShootingInstall::Kind::Jpeg, QColor(0, 0, 190));
    const QByteArray tmplBytes = kf::test::fileBytes(tmpl);
    const QByteArray keyedBytes = kf::test::fileBytes(keyed);
    b.shooting.showCategory(0);
    ASSERT_EQ(b.shooting.templates().cellPath(0), tmpl);

    b.shooting.chooseTemplate(0);
    EXPECT_EQ(b.s().pendingTemplate, tmpl);
    EXPECT_TRUE(b.camera.merge);
    ASSERT_FALSE(b.camera.fore.isNull());
    EXPECT_TRUE(b.camera.fore.hasAlphaChannel());
    // forePath named a plain copy made for loading, and it has to be gone after the load.
    EXPECT_FALSE(QFile::exists(b.camera.forePath)); // the plain copy lived only for the load
    EXPECT_EQ(QColor(b.camera.fore.pixel(5, 5)), QColor(Qt::red));

    // A keyed JPEG template shows on the live picture too.
    b.shooting.chooseTemplate(1);
    EXPECT_EQ(qAlpha(b.camera.fore.pixel(320, 240)), 0);
    EXPECT_EQ(qAlpha(b.camera.fore.pixel(5, 5)), 255);
    // An empty cell: no template for the next shot, and none on the live picture.
    b.shooting.chooseTemplate(5);
    EXPECT_TRUE(b.s().pendingTemplate.isEmpty());
    EXPECT_FALSE(b.camera.merge);

    b.shooting.chooseTemplate(0);
    b.shooting.pressShot();
    EXPECT_EQ(b.slot(1).templatePath, tmpl);
    EXPECT_TRUE(b.s().pendingTemplate.isEmpty());
    const QImage photo = pixels(b.photo(1));
    // The 60-pixel border scales to 30 pixels at 320×240, so (3,3) lies in the red border. The
    // centre pixel comes from the frame.
    EXPECT_EQ(photo.size(), QSize(320, 240));
    EXPECT_EQ(QColor(photo.pixel(3, 3)), QColor(Qt::red));
    EXPECT_EQ(photo.pixel(160, 120), cleanOf(b.camera.frame(1)).pixel(160, 120));
    EXPECT_EQ(kf::test::fileBytes(tmpl), tmplBytes);
    EXPECT_EQ(kf::test::fileBytes(keyed), keyedBytes);
}

TEST(Merging, TemplateChoiceOfAPlacedPhotoKeepsPlacementAndDropsColour)
{
    Booth b;
    const QString tmpl = b.install.addTemplate(0, "frame.png", ShootingInstall::Kind::Png, Qt::green);
    b.shooting.showCategory(0);
    b.shooting.pressShot();
    b.shooting.placementStep(PlacementButton::MoveLeft);
    b.shooting.placementStep(PlacementButton::MoveUp);
    b.shooting.recordColourStep(b.photo(1), ColourStep {40, 0, 0, 0, 0});
    const QImage placed = pixels(placedCopy(b.photo(1)));

    b.shooting.chooseTemplate(0); // a still photo is shown: recompose it
    EXPECT_EQ(b.slot(1).templatePath, tmpl);
    EXPECT_TRUE(b.slot(1).colourSteps.isEmpty());
    // One MoveLeft and one MoveUp step give offsets of 5 and 5.
    EXPECT_EQ(b.slot(1).offsetX, 5);
    EXPECT_EQ(b.slot(1).offsetY, 5);
    Picture expected(composeWithTemplate(placed, tmpl));
    markPicture(expected, b.shooting.merger().mark());
    EXPECT_EQ(pixels(b.photo(1)), expected.image());

    // An empty cell rebuilds without a template and records none.
    b.shooting.chooseTemplate(7);
    EXPECT_TRUE(b.slot(1).templatePath.isEmpty());
    Picture bare(placed);
    markPicture(bare, b.shooting.merger().mark());
    EXPECT_EQ(pixels(b.photo(1)), bare.image());
}

TEST(Placement, MovesRebuildAndTwoColourVisitsSurvive)
{
    Booth b;
    b.shooting.pressShot();
    const QString photo = b.photo(1);
    // Each visit opens a panel on the shown photo and records one five-value step. The steps join
    // with '@': 25@0@0@0@0 then 0@60@0@0@0.
    for (int visit : {0, 1}) {
        const QString shown = b.shooting.photoForColourPanel();
        ASSERT_EQ(shown, photo);
        ColourPanel panel(shown);
        ASSERT_TRUE(panel.begin());
        ASSERT_TRUE(panel.setValue(visit == 0 ? 0 : 1, visit == 0 ? 25 : 60));
        b.shooting.recordColourStep(shown, panel.step());
    }
    EXPECT_EQ(b.slot(1).colourSteps, "25@0@0@0@0@0@60@0@0@0");

    b.shooting.placementStep(PlacementButton::TurnLeft);
    // One TurnLeft step gives an angle of 5.
    EXPECT_EQ(b.slot(1).angle, 5);
    // A rebuild redoes the placed copy, then the mark, then the recorded colour steps in their
    // recorded order.
    Picture expected(pixels(placedCopy(photo)));
    markPicture(expected, b.shooting.merger().mark());
    expected.brightness(25);
    expected.contrast(60);
    EXPECT_EQ(pixels(photo), expected.image());

    // Reset: the clean copy plus mark, the recorded colour still applied.
    b.shooting.placementStep(PlacementButton::Reset);
    Picture reset(pixels(cleanCopy(photo)));
    markPicture(reset, b.shooting.merger().mark());
    reset.brightness(25);
    reset.contrast(60);
    EXPECT_EQ(pixels(photo), reset.image());
}

TEST(Placement, NeedsAShownPhoto)
{
    Booth b;
    // With nothing shot, placement only informs, and no photo is offered to the colour panel.
    b.shooting.placementStep(PlacementButton::MoveLeft); // nothing shot yet
    EXPECT_TRUE(b.shooting.photoForColourPanel().isEmpty());
    EXPECT_EQ(b.prompts.informed, QStringList {QString::fromUtf8(texts::kChoosePhotoForColour)});

    // Reviewing photo 1, "Continue" moves to slot 2 which holds photo 2: the
    // live picture is shown, so neither photo may be rebuilt.
    b.shootAndContinue(2);
    b.shooting.pickPosition(0);
    b.shooting.pressShot();
    ASSERT_EQ(b.s().preview, PreviewMode::Live);
    const QByteArray one = kf::test::fileBytes(b.photo(1));
    const QByteArray two = kf::test::fileBytes(b.photo(2));
    b.shooting.placementStep(PlacementButton::MoveLeft);
    EXPECT_EQ(kf::test::fileBytes(b.photo(1)), one);
    EXPECT_EQ(kf::test::fileBytes(b.photo(2)), two);
    EXPECT_EQ(b.slot(2).offsetX, 0);
}

TEST(Strip, PagingWithFiveAndWithEightPhotos)
{
    Booth five;
    // Five photos put the booth on slot 6, position 1 of page 2. Paging back keeps the position,
    // giving slot 2. Paging on returns to slot 6.
    five.shootAndContinue(5); // on slot 6, page 2
    five.shooting.previousStripPage();
    ASSERT_EQ(five.s().table.currentPhoto, 2);
    five.shooting.nextStripPage();
    EXPECT_EQ(five.s().table.stripPage, 2);
    EXPECT_EQ(five.s().table.currentPhoto, 6);
    EXPECT_EQ(five.numbers(), (std::vector<int> {5, 0, 0, 0}));
    EXPECT_EQ(five.files(), (QStringList {"Photo5.bmp", "", "", ""}));
    EXPECT_EQ(five.s().preview, PreviewMode::Live); // slot 6 is empty

    Booth eight;
    eight.shootAndContinue(8);
    // Eight pairs end on slot 9, page 3. Two pages back gives page 1, one on gives page 2. A
    // further next stays put, since page 3 holds no photo.
    eight.shooting.previousStripPage(); // from page 3, where "Continue" past photo 8 went
    eight.shooting.previousStripPage();
    ASSERT_EQ(eight.s().table.stripPage, 1);
    eight.shooting.nextStripPage();
    ASSERT_EQ(eight.s().table.stripPage, 2);
    const BoothState before = eight.s();
    eight.shooting.nextStripPage(); // eight photos on page 2: nothing more
    EXPECT_EQ(eight.s().table.stripPage, 2);
    EXPECT_EQ(eight.s().table.currentPhoto, before.table.currentPhoto);
    EXPECT_EQ(eight.numbers(), (std::vector<int> {5, 6, 7, 8}));
    EXPECT_EQ(eight.s().preview, PreviewMode::Still);
}

TEST(Delete, PhotoTwoOfFourMovesEveryField)
{
    Booth b;
    b.shootAndContinue(4);
    // Photo 3 gets placement and colour, so its slot has non-default fields to carry along.
    b.shooting.previousStripPage();
    b.shooting.pickPosition(2);
    b.shooting.placementStep(PlacementButton::MoveDown);
    b.shooting.recordColourStep(b.photo(3), ColourStep {1, 2, 3, 4, 5});
    const PhotoSlot three = b.slot(3);
    const PhotoSlot four = b.slot(4);

    b.shooting.pickPosition(1);
    // Deleting slot 2 moves slots 3 and 4 down whole, every field with them. Files keep their
    // names, and labels stay 1..4 because they follow position.
    b.shooting.deletePhoto();
    EXPECT_EQ(b.prompts.asked, QStringList {QString::fromUtf8(texts::kAskDelete)});
    EXPECT_EQ(b.slot(2), three);
    EXPECT_EQ(b.slot(3), four);
    EXPECT_TRUE(b.slot(4).isFree());
    EXPECT_EQ(b.s().table.photoCount, 3);
    EXPECT_EQ(b.numbers(), (std::vector<int> {1, 2, 3, 4}));
    EXPECT_EQ(b.files(), (QStringList {"Photo1.bmp", "Photo3.bmp", "Photo4.bmp", ""}));
    for (const QString& gone : {b.photo(2), cleanCopy(b.photo(2))})
        EXPECT_FALSE(QFile::exists(gone));
    EXPECT_EQ(b.s().shownPhoto, b.photo(3)); // slot 2 now shows the old photo 3

    // A shot into slot 4 must not write over Photo4.bmp, which is slot 3's now.
    b.shooting.pickPosition(3);
    const QByteArray slot3 = kf::test::fileBytes(b.photo(4));
    b.shooting.pressShot();
    EXPECT_EQ(kf::test::fileBytes(b.photo(4)), slot3);
    EXPECT_EQ(QFileInfo(b.slot(4).photoPath).fileName(), "Photo4_2.bmp");
}

TEST(Delete, LastPhotoReturnsToLiveAndAnEmptySlotOnlyHints)
{
    Booth b;
    QStringList hints;
    // Collects the texts of the hint signal.
    QObject::connect(&b.shooting, &Shooting::hint, [&](const QString& t, int) { hints << t; });
    b.shooting.pressShot();
    b.shooting.deletePhoto();
    EXPECT_EQ(b.s().preview, PreviewMode::Live);
    EXPECT_TRUE(b.camera.running);
    EXPECT_EQ(b.s().shotButton, ShotButton::Shot);
    EXPECT_EQ(b.s().table.photoCount, 0);
    EXPECT_TRUE(QDir(b.folder()).entryList(QDir::Files).isEmpty());

    // Deleting again on an empty slot only hints. No second question is asked.
    b.shooting.deletePhoto();
    EXPECT_EQ(hints, QStringList {QString::fromUtf8(texts::kChoosePhotoToDelete)});
    EXPECT_EQ(b.prompts.asked.size(), 1);

    b.prompts.answer = false; // "No" keeps the photo
    b.shooting.pressShot();
    b.shooting.deletePhoto();
    EXPECT_TRUE(QFile::exists(b.photo(1)));
    EXPECT_EQ(b.s().table.photoCount, 1);
}

TEST(Delete, AllEmptiesTheRunFolderAndKeepsIt)
{
    Booth b;
    // A photo taken into slot 3 first leaves slots 1 and 2 empty.
    b.shooting.pickPosition(2);
    b.shootAndContinue(2);
    ASSERT_TRUE(b.slot(1).isFree());
    // A file beside the run folder, in PhotoSaved, must survive delete-all.
    const QString outside = QDir(b.install.session().path("PhotoSaved")).filePath("keep.txt");
    QFile keep(outside);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();

    b.shooting.deleteAllPhotos();
    EXPECT_EQ(b.prompts.asked, QStringList {QString::fromUtf8(texts::kAskDeleteAll)});
    EXPECT_TRUE(QDir(b.folder()).exists());
    EXPECT_TRUE(QDir(b.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_EQ(b.s().table.photoCount, 0);
    EXPECT_EQ(b.s().table.currentPhoto, 1);
    EXPECT_EQ(b.s().table.stripPage, 1);
    // Delete-all resets to slot 1, page 1, labels 1..4 and the live picture, and keeps the
    // now-empty run folder.
    EXPECT_EQ(b.numbers(), (std::vector<int> {1, 2, 3, 4}));
    EXPECT_EQ(b.s().strip.focus, 0);
    EXPECT_EQ(b.s().preview, PreviewMode::Live);
}

namespace {

// Returns a fixed list of files and records the filter it was asked with.
struct ListChooser : FileChooser {
    QStringList files;
    QString filter;
    QStringList choosePictures(const QString&, const QString& f) override
    {
        filter = f;
        return files;
    }
};

} // namespace

TEST(Import, ThreePicturesIntoARunOfFiveShowPageTwo)
{
    Booth b;
    b.shootAndContinue(5); // live on slot 6
    ListChooser chooser;
    b.shooting.setFileChooser(&chooser);
    QTemporaryDir sources;
    // Landscape, portrait and wide sources. The portrait one, imported into slot 7, must still
    // come out 320×240.
    const QSize shapes[] = {{640, 480}, {480, 640}, {1000, 500}};
    for (int i = 0; i < 3; ++i) {
        const QString path = sources.filePath(QStringLiteral("pic%1.jpg").arg(i));
        ASSERT_TRUE(b.camera.frame(i).scaled(shapes[i]).save(path, "JPEG"));
        chooser.files << path;
    }
    // A missing file in the list is named in one prompt, while the others still import.
    chooser.files << sources.filePath("missing.jpg");
    QStringList shown;
    QObject::connect(&b.shooting, &Shooting::message, [&](const QString& t) { shown << t; });

    b.shooting.importPressed();
    // The import runs in the background, and waitForImport blocks until it ends.
    EXPECT_TRUE(b.shooting.importRunning());
    b.shooting.waitForImport();
    EXPECT_EQ(chooser.filter, QString::fromUtf8(kImportFilter));
    EXPECT_EQ(shown, QStringList {QString::fromUtf8(kImportBusyText)});
    // 5 + 3 = 8 photos. The first imported file lands in slot 6 (cell 1) and the last in slot 8,
    // where the focus ends.
    EXPECT_EQ(b.s().table.photoCount, 8);
    EXPECT_EQ(b.s().table.currentPhoto, 8);
    EXPECT_EQ(b.s().table.stripPage, 2);
    EXPECT_EQ(b.numbers(), (std::vector<int> {5, 6, 7, 8}));
    EXPECT_TRUE(b.files()[1].startsWith("pic0"));
    EXPECT_TRUE(b.files()[3].startsWith("pic2"));
    EXPECT_EQ(b.s().strip.focus, 3);
    EXPECT_EQ(b.s().preview, PreviewMode::Still);
    EXPECT_EQ(b.s().shownPhoto, b.slot(8).photoPath);
    EXPECT_EQ(loadImage(b.slot(7).photoPath).size(), QSize(320, 240));
    EXPECT_EQ(b.s().shotButton, ShotButton::Shot);
    ASSERT_EQ(b.prompts.informed.size(), 1); // the unreadable picture is named
    EXPECT_TRUE(b.prompts.informed[0].contains("missing.jpg"));
}

TEST(Import, NoSixtySixthPhotoIsTakenOrImported)
{
    Booth b;
    // Small frames keep the 65 shots quick.
    b.camera.frameSize = QSize(64, 48);
    for (int i = 0; i < 65; ++i) {
        b.shooting.pressShot();
        b.shooting.pressShot();
    }
    ASSERT_EQ(b.s().table.photoCount, 65);
    // 65 is the limit: after the last Continue the slot is 66, the shot is refused with kStripFull
    // and no label shows for 66.
    ASSERT_EQ(b.s().table.currentPhoto, 66);
    b.shooting.pressShot();
    EXPECT_EQ(b.prompts.informed, QStringList {QString::fromUtf8(texts::kStripFull)});
    EXPECT_FALSE(QFile::exists(b.photo(66)));
    EXPECT_EQ(b.numbers(), (std::vector<int> {65, 0, 0, 0})); // no label for slot 66

    ListChooser chooser;
    chooser.files << b.photo(1);
    b.shooting.setFileChooser(&chooser);
    b.shooting.importPressed();
    EXPECT_FALSE(b.shooting.importRunning());
    EXPECT_EQ(b.prompts.informed.last(), QString::fromUtf8(kImportFullText));
    // 130 files are 65 photos with one companion each. The import is refused without starting.
    EXPECT_EQ(QDir(b.folder()).entryList(QDir::Files).size(), 130);
}

// ---- Faults found when tried as a customer would ------------------------------

namespace {

// Every photo file of the run with its bytes.
std::map<QString, QByteArray> photoFiles(const Booth& b)
{
    // Keyed by file name, so two snapshots compare byte for byte regardless of listing order.
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(b.folder()).entryList(QDir::Files))
        files[name] = kf::test::fileBytes(QDir(b.folder()).filePath(name));
    return files;
}

// count small pictures of the given size in dir, as the chooser returns them.
QStringList pictures(const QTemporaryDir& dir, int count, QSize size = QSize(64, 48))
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        QImage image(size, QImage::Format_RGB32);
        // The hue steps 40 degrees per picture: i=3 gives 120.
        image.fill(QColor::fromHsv(i * 40, 200, 200));
        const QString path = dir.filePath(QStringLiteral("import%1.jpg").arg(i));
        image.save(path, "JPEG");
        paths << path;
    }
    return paths;
}

// The customer reads Chinese only: no developer English, no file paths.
bool customerText(const QString& text)
{
    // Any ASCII letter or a slash fails the text. Digits and Chinese punctuation pass.
    for (const QChar c : text) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'/')
            return false;
    }
    return true;
}

struct Renames {
    // The n-th rename of a file group from now on fails.
    explicit Renames(int failing)
    {
        // From now on, the rename call numbered failing returns false without renaming. All other
        // calls do a real std::rename. count counts every attempt.
        FileGroup::setRenameForTesting([this, failing](const QString& from, const QString& to) {
            if (++count == failing)
                return false;
            return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
        });
    }
    // The hook is removed when the object leaves scope, so later code renames normally even after
    // a failed expectation.
    ~Renames() { FileGroup::setRenameForTesting({}); }
    int count = 0;
};

} // namespace

TEST(Shot, AStalePickNeverLetsAShotReplaceAPhoto)
{
    struct Case {
        const char* name;
        std::function<void(Booth&, ListChooser&)> lead;
    };
    // Each case leaves a stale pick behind. The shot must add photo count+1 and leave every
    // existing file byte-equal.
    const Case cases[] = {
        // Photo 5 picked, "Continue", back a page: photo 2 is shown.
        {"after paging back",
            [](Booth& b, ListChooser&) {
                b.shootAndContinue(5);
                b.shooting.pickPosition(0);
                b.shooting.pressShot();
                b.shooting.previousStripPage();
            }},
        // Photo 1 picked, "Continue", next page: photo 5 is shown.
        {"after paging on",
            [](Booth& b, ListChooser&) {
                b.shootAndContinue(6);
                b.shooting.previousStripPage();
                b.shooting.pickPosition(0);
                b.shooting.pressShot();
                b.shooting.nextStripPage();
            }},
        // Photo 1 picked, "Continue", three pictures imported into slots 3 to 5.
        {"after an import",
            [](Booth& b, ListChooser& chooser) {
                // Two photos, then Continue from photo 1 to slot 3, so the three imports fill
                // slots 3 to 5.
                b.shootAndContinue(2);
                b.shooting.pickPosition(0);
                b.shooting.pressShot();
                b.shooting.importPressed();
                b.shooting.waitForImport();
                ASSERT_EQ(b.s().table.photoCount, 5) << chooser.files.join(' ').toStdString();
            }},
    };
    QTemporaryDir sources;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Booth b;
        ListChooser chooser;
        chooser.files = pictures(sources, 3);
        b.shooting.setFileChooser(&chooser);
        c.lead(b, chooser);
        const auto before = photoFiles(b);
        const int count = b.s().table.photoCount;
        b.shooting.pressShot();
        const auto after = photoFiles(b);
        for (const auto& [name, bytes] : before) {
            ASSERT_TRUE(after.count(name)) << name.toStdString();
            EXPECT_EQ(after.at(name), bytes) << name.toStdString();
        }
        EXPECT_EQ(b.s().table.photoCount, count + 1);
        EXPECT_EQ(b.s().shownPhoto, b.slot(count + 1).photoPath);
    }
}

TEST(Delete, OnlyThePhotoShownInThePreview)
{
    struct Case {
        const char* name;
        std::function<void(Booth&)> lead;
    };
    // In both cases the preview is live while the strip frame sits on a photo, so deleting only
    // hints and asks nothing.
    const Case cases[] = {
        // Photo 2 picked, "Continue": the live picture, the frame still on photo 2.
        {"live after Continue",
            [](Booth& b) {
                b.shootAndContinue(4);
                b.shooting.previousStripPage();
                b.shooting.pickPosition(1);
                b.shooting.pressShot();
            }},
        // A shot, then the camera button: the live picture over photo 1's slot.
        {"live after the camera button",
            [](Booth& b) {
                b.shooting.pressShot();
                b.shooting.openCamera();
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Booth b;
        QStringList hints;
        QObject::connect(&b.shooting, &Shooting::hint, [&](const QString& t, int) { hints << t; });
        c.lead(b);
        ASSERT_EQ(b.s().preview, PreviewMode::Live);
        const auto before = photoFiles(b);
        const PhotoTable table = b.s().table;
        b.shooting.deletePhoto();
        EXPECT_TRUE(b.prompts.asked.isEmpty());
        EXPECT_EQ(hints, QStringList {QString::fromUtf8(texts::kChoosePhotoToDelete)});
        EXPECT_EQ(photoFiles(b), before);
        EXPECT_EQ(b.s().table.photoCount, table.photoCount);
    }
}

TEST(ColourPanel, KeepsItsPhotoWhileAnImportMovesThePreview)
{
    // The panel is opened on photo 1. The import then moves the preview to slot 3, and the
    // recorded step must still go to photo 1.
    Booth b;
    b.shooting.pressShot();
    const QString photo = b.shooting.photoForColourPanel();
    ASSERT_EQ(photo, b.photo(1));
    ColourPanel panel(photo);
    ASSERT_TRUE(panel.begin());

    // An import finishes while the panel is open: the preview jumps to slot 3.
    QTemporaryDir sources;
    ListChooser chooser;
    chooser.files = pictures(sources, 2);
    b.shooting.setFileChooser(&chooser);
    b.shooting.importPressed();
    b.shooting.waitForImport();
    ASSERT_EQ(b.s().table.currentPhoto, 3);
    ASSERT_NE(b.s().shownPhoto, photo);

    int stripChanges = 0;
    QObject::connect(&b.shooting, &Shooting::stripChanged, [&] { ++stripChanges; });
    ASSERT_TRUE(panel.setValue(0, 30));
    // Telling the booth the photo was rewritten redraws its thumbnail, which stays in strip cell
    // 0.
    b.shooting.photoRewritten(photo);
    EXPECT_GE(stripChanges, 1) << "the thumbnail of photo 1 redraws";
    EXPECT_EQ(b.s().strip.cells[0].file, photo);
    b.shooting.recordColourStep(photo, panel.step());
    EXPECT_EQ(b.slot(1).colourSteps, "30@0@0@0@0");
    EXPECT_TRUE(b.slot(3).colourSteps.isEmpty());
}

TEST(Shot, PhotoAndItsCopiesAreReplacedAllOrNone)
{
    struct Case {
        const char* name;
        std::function<void(Booth&)> act; // on photo 1, shown and picked
        QStringList files; // what must stay as it was
    };
    const Case cases[] = {
        {"retake",
            [](Booth& b) {
                b.shooting.pressShot(); // Continue
                b.shooting.pressShot(); // replaces photo 1
            },
            {"Photo1.bmp", "Photo1.bmp.dat"}},
        {"placement step", [](Booth& b) { b.shooting.placementStep(PlacementButton::MoveLeft); },
            {"Photo1.bmp", "Photo1.bmp2.dat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Booth b;
        QStringList messages;
        QObject::connect(&b.shooting, &Shooting::hint, [&](const QString& t, int) { messages << t; });
        b.shooting.pressShot();
        // MoveUp gives photo 1 a placed copy, so each action rewrites more than one file. The
        // second rename fails, and all files and the slot must match the snapshot.
        b.shooting.placementStep(PlacementButton::MoveUp); // photo 1 has a placed copy
        b.shooting.pickPosition(0);
        const auto before = photoFiles(b);
        const PhotoSlot slot = b.slot(1);
        {
            // Scoped so the hook is lifted before the files are checked.
            Renames renames(2);
            c.act(b);
            EXPECT_GE(renames.count, 2);
        }
        EXPECT_EQ(photoFiles(b), before);
        for (const QString& name : c.files)
            EXPECT_TRUE(before.count(name)) << name.toStdString();
        EXPECT_EQ(b.slot(1), slot);
        // Hints and prompts together must be non-empty and contain no English or paths.
        messages << b.prompts.informed;
        ASSERT_FALSE(messages.isEmpty());
        for (const QString& m : messages)
            EXPECT_TRUE(customerText(m)) << m.toStdString();
    }
}

TEST(Camera, ButtonAfterAShotReturnsToTheRunningPicture)
{
    Booth b;
    const QString tmpl = b.install.addTemplate(0, "frame.png", ShootingInstall::Kind::Png);
    b.shooting.showCategory(0);
    b.shooting.pressShot();
    ASSERT_FALSE(b.camera.running);

    // After a shot the camera is paused. The camera button resumes it and resets the button to
    // "Shot".
    b.shooting.openCamera();
    EXPECT_EQ(b.s().preview, PreviewMode::Live);
    EXPECT_TRUE(b.camera.running);
    EXPECT_EQ(b.s().shotButton, ShotButton::Shot);
    b.shooting.chooseTemplate(0); // overlaid on the running picture
    EXPECT_EQ(b.s().pendingTemplate, tmpl);
    EXPECT_TRUE(b.camera.merge);
    EXPECT_FALSE(b.camera.fore.isNull());

    // A template chosen before a photo was picked comes back with the live picture.
    b.shooting.pickPosition(0);
    // fore is cleared here so the check below proves openCamera loads the pending template again.
    b.camera.fore = QImage();
    b.shooting.openCamera();
    EXPECT_TRUE(b.camera.running);
    EXPECT_TRUE(b.camera.merge);
    EXPECT_FALSE(b.camera.fore.isNull());
    b.shooting.pressShot(); // a new photo with the template, not a retake
    EXPECT_EQ(b.s().table.photoCount, 2);
    EXPECT_EQ(b.slot(2).templatePath, tmpl);
}

TEST(Templates, FrameMarksOnlyAPendingTemplate)
{
    struct Case {
        const char* name;
        std::function<void(Booth&)> act;
    };
    // Each case must clear the template focus to -1 and emit templatesChanged.
    const Case cases[] = {
        {"the shot took the template", [](Booth& b) { b.shooting.pressShot(); }},
        {"another category", [](Booth& b) { b.shooting.showCategory(1); }},
        {"an empty cell", [](Booth& b) { b.shooting.chooseTemplate(9); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Booth b;
        b.install.addTemplates(0, 3);
        b.install.addTemplates(1, 3);
        b.shooting.showCategory(0);
        b.shooting.chooseTemplate(1);
        ASSERT_EQ(b.s().templateFocus, 1);
        int changes = 0;
        QObject::connect(&b.shooting, &Shooting::templatesChanged, [&] { ++changes; });
        c.act(b);
        EXPECT_EQ(b.s().templateFocus, -1);
        EXPECT_GE(changes, 1);
    }
}

TEST(Import, SaysWhatHappened)
{
    struct Case {
        const char* name;
        int readable; // pictures that convert
        bool done; // "导入相片完成。" is shown
    };
    const Case cases[] = {
        {"nothing readable", 0, false},
        {"two imported", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Booth b;
        QTemporaryDir sources;
        ListChooser chooser;
        // readable pictures plus one missing file. The done text must appear only when something
        // was imported.
        chooser.files = pictures(sources, c.readable);
        chooser.files << sources.filePath("missing.jpg");
        b.shooting.setFileChooser(&chooser);
        QStringList hints;
        QObject::connect(&b.shooting, &Shooting::hint, [&](const QString& t, int) { hints << t; });
        b.shooting.importPressed();
        b.shooting.waitForImport();
        EXPECT_EQ(hints.contains(QString::fromUtf8(kImportDoneText)), c.done)
            << hints.join('|').toStdString();
        EXPECT_EQ(b.s().table.photoCount, c.readable);
        ASSERT_FALSE(hints.isEmpty());
        EXPECT_TRUE(customerText(hints.last()));
    }
}

TEST(Import, DeleteAllStopsTheImportFirst)
{
    Booth b;
    b.shooting.pressShot();
    QTemporaryDir sources;
    ListChooser chooser;
    // Eight large pictures keep the import running when delete-all arrives.
    chooser.files = pictures(sources, 8, QSize(1600, 1200));
    b.shooting.setFileChooser(&chooser);
    b.shooting.importPressed();
    ASSERT_TRUE(b.shooting.importRunning());

    b.shooting.deleteAllPhotos();
    EXPECT_FALSE(b.shooting.importRunning());
    b.shooting.waitForImport();
    // Lets any pending events run, so a late import result would show in the checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(b.s().table.photoCount, 0);
    // Hidden entries are listed too, so no leftover file from the stopped import can pass unseen.
    EXPECT_TRUE(QDir(b.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    for (const QString& text : b.prompts.informed)
        EXPECT_FALSE(text.contains(QString::fromUtf8(kImportWriteFailedText))) << text.toStdString();
    EXPECT_EQ(b.s().strip.cells[0].file, QString());
}
