// frmThumbs as a customer meets it: layout, opening on the run's photos,
// thumbnails arriving, hover tools, the band, adding, OK and closing.

#include "browserfixture.h"
#include "browsergrid.h"
#include "imageview.h"
#include "shell/layout.h"
#include "shell/bigwindow.h"
#include "thumbswindow.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace kf::browser;
namespace t = kf::browser::test;

namespace {

// Background decoding and copying on a loaded machine or in a sanitized
// build can take seconds; a pass returns as soon as the state is reached.
constexpr int kWaitMs = 30000;

// Records the order of hide and show requests, so tests can check that the main window hides on
// open and returns on close.
struct FakeHost : BrowserHost {
    QStringList calls;
    void hideMain() override { calls.append("hide"); }
    void showMain() override { calls.append("show"); }
};

// Delivers a synthetic mouse event straight to w at a widget-local point, with the global position
// derived from it, so hover and band handling run without a real cursor.
void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Each test gets a fresh temporary app folder holding a run of photos, with a browser opened over
// it; fakes stand in for the host, the album windows and the prompts.
class ThumbsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = tmp.filePath("app");
        shoot = app + "/PhotoSaved/07101107200610";
        QDir().mkpath(shoot);
        const QByteArray jpeg = t::jpegBytes(t::testPicture(QSize(320, 240), QColor(60, 160, 90)));
        // Thirteen readable 320 x 240 JPEG pictures under .bmp names, more than the 12 grid cells,
        // so the grid has to scroll.
        for (int i = 1; i <= 13; ++i)
            ASSERT_TRUE(t::writeBytes(QString("%1/Photo%2.bmp").arg(shoot).arg(i), jpeg));
        // Photo14.bmp holds bytes that cannot be decoded: the broken-picture case.
        ASSERT_TRUE(t::writeBytes(shoot + "/Photo14.bmp", "broken"));
        context.appFolder = app;
        context.shootFolder = shoot;
        context.uploadFolder = app + "/PhotoSaved/picture";
        context.host = &host;
        context.albumWindows = &albums;
        context.prompts = &prompts;
        window = openPhotoBrowser(nullptr, context);
        // The window deletes itself on close, so the QPointer turns null then and TearDown deletes
        // only a window that is still alive.
        guard = window;
    }
    void TearDown() override
    {
        if (guard)
            delete guard.data();
    }
    // Waits until every shown cell has its picture.
    bool waitForThumbnails()
    {
        // Polls until no visible cell is still loading, or until kWaitMs has passed; hidden cells
        // are skipped because a short page can leave some hidden.
        return QTest::qWaitFor(
            [&] {
                for (PictureCell* cell : window->Thumb) {
                    if (cell->isVisible() && cell->loading())
                        return false;
                }
                return true;
            },
            kWaitMs);
    }

    QTemporaryDir tmp;
    QString app, shoot;
    FakeHost host;
    t::FakeAlbumWindows albums;
    t::FakePrompts prompts;
    BrowserContext context;
    ThumbsWindow* window = nullptr;
    QPointer<ThumbsWindow> guard;
};

} // namespace

TEST_F(ThumbsWindowTest, ControlsSitWhereTheyWereDrawn)
{
    using kf::layout::TwipRect;
    EXPECT_EQ(window->windowTitle(), "Snapolia");
    EXPECT_EQ(window->size(), QSize(790, 574));
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    struct Case {
        QWidget* w;
        TwipRect r;
    };
    // Positions are given in twips; TwipRect::pixels converts them, so each control is compared
    // with the pixel rectangle it was placed at.
    for (const Case c : {Case {window->Drive1, {120, 120, 2655, 300}}, {window->Dir1, {120, 480, 2655, 4080}},
             {window->File1, {120, 4560, 2655, 3330}}, {window->Picture1, {2880, 360, 4935, 7605}},
             {window->VScroll1, {7800, 360, 375, 7605}}, {window->Label2, {8160, 120, 3255, 255}},
             {window->Picture2, {8160, 360, 3255, 7605}}, {window->VScroll2, {11400, 360, 375, 7635}},
             {window->XpButton1, {120, 8040, 1095, 495}}, {window->XpButDelAll, {10320, 8040, 855, 495}},
             {window->Thumb[5], {3280, 1960, 1500, 1455}}, {window->lblThumb[11], {3280, 7210, 1500, 270}},
             {window->ImagXprAdd[3], {1650, 1980, 1500, 1455}}, {window->Label1[0], {60, 1530, 1500, 255}}})
        EXPECT_EQ(c.w->geometry(), c.r.pixels()) << c.w->metaObject()->className();
    EXPECT_EQ(window->XpButAddAll->text(), QString::fromUtf8("全部添加"));
    EXPECT_EQ(window->XpButtAdd->font().pointSize(), 9);
    EXPECT_EQ(window->Image1[1]->toolTip(), QString::fromUtf8("查看"));
}

TEST_F(ThumbsWindowTest, OpensOnTheRunsPhotosAndShowsThemCellByCell)
{
    // Opening hides the main window once, before anything else.
    EXPECT_EQ(host.calls, QStringList {"hide"});
    EXPECT_EQ(window->File1->count(), 14);
    EXPECT_EQ(window->File1->item(1)->text(), "Photo2.bmp");
    EXPECT_TRUE(window->VScroll1->isVisibleTo(window));
    // The grid holds 12 of the 14 files; at value 2 its twelfth cell shows Photo14.bmp, the last
    // one.
    EXPECT_EQ(window->VScroll1->maximum(), 2);
    // The upload folder is created when the browser opens.
    EXPECT_TRUE(QFileInfo(context.uploadFolder).isDir());
    ASSERT_TRUE(waitForThumbnails());
    EXPECT_EQ(window->lblThumb[0]->text(), "Photo1.bmp");
    EXPECT_FALSE(window->Thumb[0]->image().isNull());

    // The last page holds the broken picture: a mark, not an empty cell.
    window->VScroll1->setValue(2);
    EXPECT_EQ(window->lblThumb[11]->text(), "Photo14.bmp");
    ASSERT_TRUE(waitForThumbnails());
    EXPECT_FALSE(window->Thumb[11]->image().isNull());
    // Back to a page seen before: at once, nothing to wait for.
    window->VScroll1->setValue(0);
    EXPECT_FALSE(window->Thumb[0]->loading());
}

TEST_F(ThumbsWindowTest, HoverToolsTurnTheThumbnailOnly)
{
    ASSERT_TRUE(waitForThumbnails());
    send(window->Thumb[4], QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoButton);
    // The tool's place is computed in twips for the hovered cell's view and converted with px one
    // coordinate at a time.
    const QPoint place = toolPlace(0, cellAt(4).view);
    EXPECT_TRUE(window->Image1[0]->isVisibleTo(window));
    EXPECT_EQ(window->Image1[0]->pos(), QPoint(kf::layout::px(place.x()), kf::layout::px(place.y())));
    // The picture's dark top band: across the top before, down the left
    // side once turned to the left.
    EXPECT_GT(qGray(window->Thumb[4]->grab().toImage().pixel(16, 48)), 90);
    window->Image1[0]->click();
    // Turning left stores angle 90 for that position and redraws only the cell, so the pixel at
    // (16, 48) goes dark while (80, 48) stays light.
    EXPECT_EQ(window->logic().angle(4), 90);
    EXPECT_LT(qGray(window->Thumb[4]->grab().toImage().pixel(16, 48)), 60);
    EXPECT_GT(qGray(window->Thumb[4]->grab().toImage().pixel(80, 48)), 90);
    window->Image1[1]->click();
    EXPECT_TRUE(window->Big->isVisible());
    // The view tool opens the picture under hovered cell 4, the fifth file.
    EXPECT_EQ(window->Big->view()->file(), shoot + "/Photo5.bmp");
    window->Big->close();
    // A move over the panel background, away from every cell, hides the hover tools.
    send(window->Picture1, QEvent::MouseMove, {2, 2}, Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(window->Image1[0]->isVisibleTo(window));
}

TEST_F(ThumbsWindowTest, BandIsDrawnTranslucentYellowAndCatches)
{
    ASSERT_TRUE(waitForThumbnails());
    send(window->Picture1, QEvent::MouseButtonPress, {2, 2}, Qt::LeftButton, Qt::LeftButton);
    // A left-button drag from (2, 2) to (320, 60) gives a band of 318 x 58 anchored at the press
    // point.
    send(window->Picture1, QEvent::MouseMove, {320, 60}, Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(window->FormSelect->isVisibleTo(window));
    EXPECT_EQ(window->FormSelect->geometry(), QRect(2, 2, 318, 58));
    // Over the area's own colour (255, 128, 128): yellow at 100/255.
    const QImage shot = window->Picture1->grab().toImage();
    // Yellow (255, 255, 0) at alpha 100 over (255, 128, 128): green 128 + 127 × 100 / 255 ≈ 178,
    // blue 128 × 155 / 255 ≈ 78, red stays 255.
    const QRgb band = shot.pixel(160, 3);
    EXPECT_EQ(qRed(band), 255);
    EXPECT_NEAR(qGreen(band), 178, 3);
    EXPECT_NEAR(qBlue(band), 78, 3);
    send(window->Picture1, QEvent::MouseButtonRelease, {320, 60}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(window->FormSelect->isVisibleTo(window));
    // On release the band catches the cells it crossed, here the first three, and their name
    // labels turn blue.
    EXPECT_EQ(window->logic().caught(), (QList<int> {0, 1, 2}));
    EXPECT_EQ(window->lblThumb[1]->palette().color(QPalette::Window), QColor(0, 0, 255));
}

TEST_F(ThumbsWindowTest, AddingFillsTheListAndTheCounter)
{
    ASSERT_TRUE(waitForThumbnails());
    // A double click adds one picture; adding runs in the background, so the test waits until it
    // ends.
    QTest::mouseDClick(window->Thumb[2], Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->logic().adding(); }, kWaitMs));
    EXPECT_TRUE(window->ImagXprAdd[0]->isVisibleTo(window));
    EXPECT_EQ(window->Label1[0]->text(), "Photo3.bmp");
    // An added picture's name label turns red.
    EXPECT_EQ(window->lblThumb[2]->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_TRUE(window->Label2->text().startsWith(QString::fromUtf8("已经选择1个文件,文件大小为")));

    // While add-all copies, the progress bar shows and the button reads 停止.
    window->XpButAddAll->click();
    EXPECT_TRUE(window->addProgress->isVisibleTo(window));
    EXPECT_EQ(window->XpButAddAll->text(), QString::fromUtf8("停止"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->logic().adding(); }, kWaitMs));
    EXPECT_FALSE(window->addProgress->isVisibleTo(window));
    EXPECT_EQ(window->logic().list().count(), 13) << "the broken picture is left out";
    EXPECT_TRUE(window->VScroll2->isVisibleTo(window));
    // 13 entries with 8 visible: the maximum is (13 − 8 + 1) / 2 = 3, and each append leaves the
    // bar there.
    EXPECT_EQ(window->VScroll2->value(), 3);
    // Exactly one prompt is expected over both adds.
    EXPECT_EQ(prompts.shown.size(), 1);
}

TEST_F(ThumbsWindowTest, ACopyMadeAgainIsShownAsItIsNow)
{
    // Ready once the first list cell is visible and its thumbnail has loaded.
    const auto listCellShown = [&] {
        return QTest::qWaitFor(
            [&] { return window->ImagXprAdd[0]->isVisibleTo(window) && !window->ImagXprAdd[0]->loading(); },
            kWaitMs);
    };
    window->logic().addOne(0);
    window->logic().waitForAdding();
    ASSERT_TRUE(listCellShown());
    // The landscape copy's list thumbnail is 100 pixels wide.
    EXPECT_EQ(window->ImagXprAdd[0]->image().width(), 100);
    window->logic().removeAtSlot(0);
    // Hovering position 0 first makes it the target of turnLeft.
    window->logic().hover(0);
    window->logic().turnLeft();
    window->logic().addOne(0);
    window->logic().waitForAdding();
    ASSERT_TRUE(listCellShown());
    // After the turn the second copy is portrait; a thumbnail kept from the first copy would still
    // be 100 wide.
    EXPECT_EQ(window->ImagXprAdd[0]->image().size(), QSize(73, 97)) << "the turned copy, not the one before";
}

TEST_F(ThumbsWindowTest, FinishedUploadClosesAndTheMainWindowReturns)
{
    window->logic().addOne(0);
    window->logic().waitForAdding();
    // Sign-in succeeds, so OK goes on to the upload.
    albums.answerSignIn = {true, "guest", "pw", false};
    window->XpButton1->click();
    EXPECT_EQ(albums.calls, (QStringList {"signIn", "upload"}));
    // An uploaded file's name joins the run folder and the picture's name with @.
    EXPECT_EQ(albums.filesAtUpload, QStringList {"07101107200610@Photo1.bmp"});
    // The window closes itself after the upload; once the guard is null, the main window has been
    // shown again and the upload folder removed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, kWaitMs));
    EXPECT_EQ(host.calls, (QStringList {"hide", "show"}));
    EXPECT_FALSE(QFileInfo::exists(context.uploadFolder));
}
