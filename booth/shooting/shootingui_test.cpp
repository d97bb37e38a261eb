// The main window's shooting controls wired to the logic, driven through the
// real widgets with a fake camera: where the controls sit, what they show
// after a shot, the strip's labels, the template grid, the keys, the colour
// panel window, and the camera resting while the window is hidden.

#include "adjustcolorwindow.h"
#include "capturectrl.h"
#include "imageview.h"
#include "shell/imagebutton.h"
#include "shell/mainwindow.h"
#include "shootingfixture.h"
#include "shootingtexts.h"
#include "shootingui.h"
#include "testsupport/fakeinstall.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kf;

namespace {

struct Window {
    test::FakeInstall install;
    BoothSession session;
    test::FakeCamera camera;
    test::QuietPrompts* prompts = nullptr;
    std::unique_ptr<MainWindow> w;
    ShootingUi* ui = nullptr;

    Window()
    {
        const QString cartoon = install.file(QStringLiteral("image/") + QString::fromUtf8(kCategoryTags[0]));
        for (int i = 0; i < 17; ++i)
            test::writeTemplate(cartoon, QStringLiteral("t%1.png").arg(i, 2, 10, QLatin1Char('0')),
                test::ShootingInstall::Kind::Png, QColor::fromHsv(i * 20, 200, 200), QSize(80, 60));
        QImage next(20, 20, QImage::Format_RGB32);
        next.fill(test::FakeInstall::colourFor("continue.gif"));
        next.save(install.file("data/continue.gif"), "PNG");
        session = BoothSession::forInstallation(install.path());
        session.shootFolder = *createShootFolder(install.path());
        w = std::make_unique<MainWindow>(session);
        auto p = std::make_unique<test::QuietPrompts>();
        prompts = p.get();
        w->setPrompts(std::move(p));
        ui = new ShootingUi(w->services(), &camera);
        w->startUp();
        w->show();
    }
    const ShootingControls& u() { return ui->controls(); }
    const BoothState& s() { return ui->shooting().state(); }
    // The main window's own widgets, by their design names.
    template <class T = QWidget> T* windowChild(const char* name)
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    // What the start timer does first.
    void openCamera() { ui->shooting().openCamera(); }
};

} // namespace

TEST(ShootingWindow, ControlsSitAtTheirDesignedPlaces)
{
    Window win;
    struct Case {
        const char* name;
        QRect rect;
    };
    const Case cases[] = {
        {"Capture1", {70, 74, 320, 240}},
        {"ixpEffect", {70, 74, 320, 240}},
        {"cmdShot", {400, 160, 47, 47}},
        {"ixpPhoto1", {170, 352, 93, 66}},
        {"ixpPhoto3", {356, 352, 91, 66}},
        {"picSub0", {520, 46, 65, 46}},
        {"picSub4", {590, 98, 65, 48}},
        {"picSub14", {660, 262, 65, 46}},
        {"cmdCamera", {22, 446, 95, 53}},
        {"cmdexit", {633, 446, 93, 53}},
        {"Image2_1", {467, 272, 25, 25}},
        {"Image2_6", {464, 304, 25, 25}},
        {"Image1", {68, 8, 170, 27}},
    };
    for (const Case& c : cases) {
        QWidget* widget = win.windowChild(c.name);
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_EQ(widget->parentWidget(), win.w.get()) << c.name;
        EXPECT_EQ(widget->geometry(), c.rect) << c.name;
    }
    EXPECT_EQ(win.windowChild("cmdSort4")->pos(), QPoint(580, 396));
    EXPECT_EQ(win.u().shot, win.windowChild("cmdShot"));
    EXPECT_EQ(win.u().live, win.windowChild("Capture1"));
    EXPECT_EQ(win.u().stripMenu, win.windowChild<QMenu>("mousemenu"));
    // The mounted buttons wear the skin.
    EXPECT_EQ(win.u().openCamera->picture().toImage().pixelColor(0, 0),
        test::FakeInstall::colourFor("Openvideo.gif"));
    EXPECT_FALSE(win.u().still->file().isEmpty());
}

TEST(ShootingWindow, KeysOnTheBackgroundPressButtons)
{
    Window win;
    auto& u = win.u();
    QStringList pressed;
    // The shot button's own handler would take a photo: only record here.
    QObject::disconnect(u.shot, &ImageButton::pressed, nullptr, nullptr);
    QObject::connect(u.shot, &ImageButton::pressed, [&] { pressed << "shot"; });
    for (int i : {0, 1, 2, 3})
        QObject::connect(u.placement[static_cast<std::size_t>(i)], &ImageButton::pressed,
            [&pressed, i] { pressed << QString::number(i); });
    auto* background = win.windowChild("ImagXpress1");
    background->setFocus();
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_A})
        QTest::keyClick(background, k);
    EXPECT_EQ(pressed, (QStringList {"shot", "0", "2", "1", "3"}));
}

TEST(ShootingWindow, LivePictureRestsWhileTheWindowIsHidden)
{
    Window win;
    win.openCamera();
    ASSERT_TRUE(win.camera.running);
    win.w->hide();
    EXPECT_FALSE(win.camera.running);
    win.w->show();
    EXPECT_TRUE(win.camera.running);

    // A still photo keeps the pipeline paused, and it stays so on return.
    win.u().shot->press();
    ASSERT_EQ(win.s().preview, PreviewMode::Still);
    ASSERT_FALSE(win.camera.running);
    win.w->hide();
    win.w->show();
    EXPECT_FALSE(win.camera.running);
}

TEST(ShootingWindow, ShotShowsInPreviewStripAndButton)
{
    Window win;
    auto& u = win.u();
    // Start-up: the first category in the grid, the placeholder in front.
    EXPECT_TRUE(u.templateCells[0]->tag().endsWith("t00.png"));
    EXPECT_FALSE(u.templateCells[14]->tag().isEmpty());
    EXPECT_TRUE(u.still->isVisible());
    EXPECT_FALSE(u.live->isVisible());
    u.templateNext->press();
    EXPECT_TRUE(u.templateCells[1]->tag().endsWith("t16.png"));
    EXPECT_TRUE(u.templateCells[2]->tag().isEmpty());
    EXPECT_EQ(u.templateCells[2]->file(), QString());

    win.openCamera(); // what the start timer does
    EXPECT_TRUE(u.live->isVisible());
    EXPECT_FALSE(u.still->isVisible());

    auto* background = win.windowChild("ImagXpress1");
    background->setFocus();
    QTest::keyClick(background, Qt::Key_Return);
    const QString photo = photoName(win.session.shootFolder, 1);
    EXPECT_TRUE(u.still->isVisible());
    EXPECT_FALSE(u.live->isVisible());
    EXPECT_EQ(u.still->tag(), photo);
    EXPECT_EQ(u.stripPhotos[0]->tag(), photo);
    EXPECT_EQ(u.stripPhotos[0]->file(), photo);
    EXPECT_TRUE(u.stripNumbers[0]->isVisible());
    EXPECT_EQ(u.stripNumbers[0]->text(), "1");
    EXPECT_FALSE(u.stripNumbers[1]->isVisible());
    EXPECT_EQ(u.shot->tag(), "Continue");
    EXPECT_EQ(u.shot->picture().toImage().pixelColor(0, 0), test::FakeInstall::colourFor("continue.gif"));
    EXPECT_EQ(win.w->focusWidget(), background);

    u.shot->press(); // Continue
    EXPECT_TRUE(u.live->isVisible());
    EXPECT_EQ(u.stripNumbers[1]->text(), "2");
    EXPECT_TRUE(u.stripFrame->geometry().contains(u.stripPhotos[1]->geometry()));

    // The strip menu's "删除" on photo 1, answered Yes.
    emit u.stripPhotos[0]->mousePressed(Qt::LeftButton, Qt::NoModifier, 3, 3);
    EXPECT_EQ(u.still->tag(), photo);
    u.stripMenu->actions()[0]->trigger();
    EXPECT_FALSE(QFile::exists(photo));
    EXPECT_TRUE(u.stripPhotos[0]->file().isEmpty());
    EXPECT_TRUE(u.live->isVisible());
    EXPECT_EQ(u.shot->tag(), "Shot");

    // A placement button without a shown photo: the hint in the label.
    u.placement[0]->press();
    auto* message = win.windowChild<QLabel>("LabelMsg");
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), QString::fromUtf8(texts::kChoosePhotoToEdit));
}

TEST(ShootingWindow, ColourPanelAppliesRecordsAndResets)
{
    Window win;
    auto& u = win.u();
    win.openCamera();
    u.shot->press();
    const QString photo = photoName(win.session.shootFolder, 1);
    const QImage before = QImage(photo);

    bool ran = false;
    QTimer::singleShot(0, [&] {
        AdjustColorWindow* panel = win.ui->colourPanel();
        ASSERT_NE(panel, nullptr);
        ran = true;
        EXPECT_EQ(panel->pos(), AdjustColorWindow::screenPlace());
        EXPECT_FALSE(panel->mask().isEmpty());
        EXPECT_TRUE(QFile::exists(colourBackup(photo)));
        panel->sliders[0]->setValue(30);
        EXPECT_EQ(panel->valueBoxes[0]->text(), "30");
        EXPECT_NE(QImage(photo), before);
        EXPECT_NE(u.stripPhotos[0]->picture().image(), QImage()); // the thumbnail reloaded
        panel->valueBoxes[4]->clear();
        QTest::keyClicks(panel->valueBoxes[4], "-250"); // clamped
        EXPECT_EQ(panel->sliders[4]->value(), -100);
        panel->valueBoxes[2]->setText("x");
        QTest::keyClicks(panel->valueBoxes[2], "y"); // not a number: nothing
        EXPECT_EQ(panel->sliders[2]->value(), 0);
        panel->resetButton->click();
        EXPECT_EQ(QImage(photo), before);
        panel->sliders[1]->setValue(-20);
        // A failure while applying: told, and the pointer is normal again.
        QFile::remove(colourBackup(photo));
        panel->sliders[1]->setValue(-10);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(win.prompts->informed, QStringList {QString::fromUtf8(texts::kColourNotApplied)});
        EXPECT_TRUE(panel->isEnabled());
        panel->okButton->click(); // OK
    });
    u.adjustColour->press();
    ASSERT_TRUE(ran) << win.prompts->informed.join(" ").toStdString();
    EXPECT_EQ(win.s().table.slot(1).colourSteps, "0@-10@0@0@0");
    EXPECT_EQ(win.ui->colourPanel(), nullptr);

    // Without a shown photo the panel does not open.
    u.shot->press(); // Continue
    u.adjustColour->press();
    EXPECT_EQ(win.prompts->informed.last(), QString::fromUtf8(texts::kChoosePhotoForColour));
}

TEST(ShootingWindow, TheReconnectMessageOutlastsTheShotRefusal)
{
    Window win;
    win.openCamera();
    win.camera.unplug();
    auto* label = win.windowChild<QLabel>("LabelMsg");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QString::fromUtf8(texts::kCameraReconnecting));
    EXPECT_FALSE(win.u().live->isVisible());
    EXPECT_TRUE(win.u().still->isVisible());
    EXPECT_EQ(win.u().shot->toolTip(), QString::fromUtf8(texts::kShotNeedsCamera));
    win.u().shot->press();
    EXPECT_EQ(label->text(), QString::fromUtf8(texts::kShotNeedsCamera));
    // Once the refusal's time is up the reconnect message is back (on a busy
    // machine the timer may fire late, so wait for it rather than a fixed time).
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return label->text() == QString::fromUtf8(texts::kCameraReconnecting); }, kHintMilliseconds + 10000));
    EXPECT_TRUE(label->isVisible());
}
