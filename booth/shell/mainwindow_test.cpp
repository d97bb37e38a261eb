#include "imagebutton.h"
#include "imageview.h"
#include "mainwindow.h"
#include "testsupport/fakeinstall.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using kf::test::FakeInstall;

namespace {

// The pixel at (0,0) of the picture the button shows now; FakeInstall::colourFor gives the colour
// expected for a named file, so equal colours mean that file is on the button.
QColor shownColour(const kf::ImageButton* b)
{
    return b->picture().toImage().pixelColor(0, 0);
}

kf::BoothSession sessionFor(const FakeInstall& install)
{
    auto s = kf::BoothSession::forInstallation(install.path());
    // Dereferences the optional result of createShootFolder, so the folder must have been made;
    // the window's close clean-up later works on this folder.
    s.shootFolder = *kf::createShootFolder(install.path());
    return s;
}

template <class T = QWidget> T* child(kf::MainWindow& w, const char* name)
{
    // Looks the widget up by objectName among all descendants; a missing one is recorded as a
    // failure naming it, and null is still returned.
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Plain picture buttons under the names of the buttons a subsystem brings,
// mounted the way a subsystem mounts its own: the window knows them only by
// their names.
void mountStandIns(kf::MainWindow& w)
{
    QStringList names {"cmdShot", "cmdCamera", "cmdphoto", "cmdadjust", "cmdDel", "cmdsetup", "cmdSubNext",
        "cmdSubPre", "cmdPhotoNext", "cmdPhotoPre"};
    for (int i = 0; i < 7; ++i)
        names << QStringLiteral("Image2_%1").arg(i);
    for (int i = 0; i < 6; ++i)
        names << QStringLiteral("cmdSort%1").arg(i);
    for (const QString& name : names)
        w.services().mount(new kf::ImageButton(name, &w));
}

} // namespace

TEST(MainWindow, OwnControlsSitAtTheirDesignedPlaces)
{
    FakeInstall install;
    auto session = sessionFor(install);
    kf::MainWindow w(session);
    // The window has this fixed size right after construction, before any skin is loaded.
    EXPECT_EQ(w.size(), QSize(744, 516));
    EXPECT_EQ(w.windowTitle(), "Snapolia");
    EXPECT_EQ(child(w, "cmdexit")->geometry(), QRect(633, 446, 93, 53));
    EXPECT_EQ(child(w, "Image1")->geometry(), QRect(68, 8, 170, 27));
    // In the default variant A the second messenger link stays hidden.
    EXPECT_FALSE(child(w, "ImageQQ1")->isVisibleTo(&w));
}

TEST(MainWindow, LoadsTheSkinAndRestoresTheHoveredButton)
{
    FakeInstall install;
    auto session = sessionFor(install);
    kf::MainWindow w(session);
    mountStandIns(w);
    EXPECT_EQ(w.loadSkin(), 28);
    auto* camera = child<kf::ImageButton>(w, "cmdCamera");
    auto* exit = child<kf::ImageButton>(w, "cmdexit");
    auto* sort2 = child<kf::ImageButton>(w, "cmdSort2");
    EXPECT_EQ(shownColour(camera), FakeInstall::colourFor("Openvideo.gif"));
    EXPECT_EQ(shownColour(child<kf::ImageButton>(w, "cmdHelp")), FakeInstall::colourFor("help1.gif"));

    // Hover the camera button, then move straight onto the exit button.
    emit camera->pointerMoved();
    // The camera's hover picture replaces its normal one as soon as the pointer moves over it.
    EXPECT_EQ(shownColour(camera), FakeInstall::colourFor("Openvideo1.gif"));
    emit exit->pointerMoved();
    // Moving onto another button first puts the previous button's normal picture back, so only one
    // button shows its hover picture.
    EXPECT_EQ(shownColour(camera), FakeInstall::colourFor("Openvideo.gif"));
    EXPECT_EQ(shownColour(exit), FakeInstall::colourFor("Exit1.gif"));
    // The hover key is "cmdExit" while the objectName is "cmdexit": the key follows the skin, not
    // the widget name.
    EXPECT_EQ(w.hover().hoverKey(), "cmdExit");
    // Category hover pictures are asked for under their lower-case names.
    emit sort2->pointerMoved();
    EXPECT_EQ(shownColour(sort2), FakeInstall::colourFor("cmdsort22.gif"));
    // The background restores and forgets.
    emit child<kf::ImageView>(w, "ImagXpress1")->mouseMoved(Qt::NoButton, Qt::NoModifier, 5, 5);
    // A pointer move on the background with no mouse button held restores sort2's normal picture
    // and clears the hover key.
    EXPECT_EQ(shownColour(sort2), FakeInstall::colourFor("cmdSort21.gif"));
    EXPECT_TRUE(w.hover().hoverKey().isEmpty());
    // A plain area a subsystem reports does the same.
    emit exit->pointerMoved();
    // The service a subsystem calls for its own non-button pictures; it restores the exit button
    // just as the background does.
    w.services().pointerOverPlainArea();
    EXPECT_EQ(shownColour(exit), FakeInstall::colourFor("exit.gif"));
    // Messenger borders follow the pointer; help clears them.
    auto* messenger = child<kf::ImageButton>(w, "ImageQQ");
    emit messenger->pointerMoved();
    // Hovering a messenger link sets its border rather than swapping its picture.
    EXPECT_TRUE(messenger->border());
    emit child<kf::ImageButton>(w, "cmdHelp")->pointerMoved();
    EXPECT_FALSE(messenger->border());
}

TEST(MainWindow, HoverPicturesAreReadFromDiskOnce)
{
    FakeInstall install;
    auto session = sessionFor(install);
    kf::MainWindow w(session);
    mountStandIns(w);
    // ASSERT ends the test on a short skin, since the removals below would then prove nothing.
    ASSERT_EQ(w.loadSkin(), 28);
    auto* camera = child<kf::ImageButton>(w, "cmdCamera");
    auto* exit = child<kf::ImageButton>(w, "cmdexit");
    emit camera->pointerMoved();
    emit exit->pointerMoved();
    // Once seen, the pictures no longer come from the files.
    for (const char* name : {"data/Openvideo.gif", "data/Openvideo1.gif", "data/exit.gif", "data/Exit1.gif"})
        ASSERT_TRUE(QFile::remove(install.file(name))) << name;
    // With the normal and hover files of both buttons gone, every swap below can only use pictures
    // already in memory: normal ones from loadSkin, hover ones from their first hover above.
    emit camera->pointerMoved();
    EXPECT_EQ(shownColour(camera), FakeInstall::colourFor("Openvideo1.gif"));
    EXPECT_EQ(shownColour(exit), FakeInstall::colourFor("exit.gif"));
    emit exit->pointerMoved();
    EXPECT_EQ(shownColour(camera), FakeInstall::colourFor("Openvideo.gif"));
    EXPECT_EQ(shownColour(exit), FakeInstall::colourFor("Exit1.gif"));
}

TEST(MainWindow, SkinStopsAtTheFirstMissingPicture)
{
    FakeInstall install;
    // Removing setup.gif makes the skin stop at that picture, so nothing after it is read.
    ASSERT_TRUE(QFile::remove(install.file("data/setup.gif")));
    auto session = sessionFor(install);
    kf::MainWindow w(session);
    mountStandIns(w);
    EXPECT_EQ(w.loadSkin(), 5); // shot, camera, import, adjust, keyup
    EXPECT_TRUE(child<kf::ImageButton>(w, "cmdkeyup")->hasPicture());
    // The button whose picture is missing gets none, and neither does exit, which comes later in
    // the skin's order.
    EXPECT_FALSE(child<kf::ImageButton>(w, "cmdsetup")->hasPicture());
    EXPECT_FALSE(child<kf::ImageButton>(w, "cmdexit")->hasPicture());
}

TEST(MainWindow, VariantBWidensTheBannerAndShowsTheSecondMessenger)
{
    // 179712 bytes is 175 KB with 512 bytes over; the half rounds to the even neighbour 176, which
    // is above 175, so skinVariantForSize picks B.
    FakeInstall install(179712);
    auto session = sessionFor(install);
    ASSERT_EQ(session.variant, kf::SkinVariant::B);
    kf::MainWindow w(session);
    EXPECT_TRUE(child(w, "ImageQQ1")->isVisibleTo(&w));
    // In variant B the banner is 246 wide against 170 in A, has no tooltip, and its red line
    // starts at x 67.
    EXPECT_EQ(child(w, "Image1")->width(), 246);
    EXPECT_TRUE(child(w, "Image1")->toolTip().isEmpty());
    EXPECT_EQ(child(w, "Line1")->x(), 67);
}

TEST(MainWindow, KeysOnTheBackgroundGoToTheSubsystems)
{
    FakeInstall install;
    auto session = sessionFor(install);
    kf::MainWindow w(session);
    QSignalSpy keys(&w.services(), &kf::MainWindowServices::backgroundKey);
    // The window is shown and the background focused so that the key clicks reach the background
    // view.
    w.show();
    auto* background = child(w, "ImagXpress1");
    background->setFocus();
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down})
        QTest::keyClick(background, k);
    QList<int> codes;
    for (const QList<QVariant>& k : keys)
        codes << k.at(0).toInt();
    // Enter and the four arrows arrive as 13 and 37 to 40, in the order pressed.
    EXPECT_EQ(codes, (QList<int> {13, 37, 38, 39, 40}));
}

TEST(MainWindow, MountedControlsStayBelowTheMessageAndStepsRunInOrder)
{
    FakeInstall install;
    auto session = sessionFor(install);
    kf::ManualStepTimer timer;
    kf::MainWindow w(session, timer);
    kf::MainWindowServices& services = w.services();
    auto* first = new QWidget(&w);
    auto* second = new QWidget(&w);
    services.mount(first);
    services.mount(second);
    // For widgets children() follows stacking order, so the comparisons check that each mount
    // lands above the background and earlier mounts but below the red line, message label and
    // frame.
    const QObjectList& order = w.children();
    auto at = [&](const QObject* o) { return order.indexOf(const_cast<QObject*>(o)); };
    EXPECT_LT(at(child(w, "ImagXpress1")), at(first));
    EXPECT_LT(at(first), at(second));
    EXPECT_LT(at(second), at(child(w, "Line1")));
    EXPECT_LT(at(second), at(child(w, "LabelMsg")));
    EXPECT_LT(at(second), at(child(w, "Frame1")));

    services.showMessage("你好");
    EXPECT_TRUE(child(w, "LabelMsg")->isVisibleTo(&w));
    EXPECT_EQ(child<QLabel>(w, "LabelMsg")->text(), "你好");
    services.hideMessage();
    EXPECT_FALSE(child(w, "LabelMsg")->isVisibleTo(&w));

    QStringList ran;
    services.addStartUpStep([&] { ran << "up1"; });
    services.addStartTimerStep([&] { ran << "timer1"; });
    services.addStartUpStep([&] { ran << "up2"; });
    services.addStartTimerStep([&] { ran << "timer2"; });
    w.startUp();
    // Start-up steps run in the order added; the timer steps added between them wait.
    EXPECT_EQ(ran, (QStringList {"up1", "up2"}));
    EXPECT_TRUE(w.startTimerPending());
    // Firing the one-shot start timer runs its steps in order and clears startTimerPending.
    timer.advance(1);
    EXPECT_EQ(ran, (QStringList {"up1", "up2", "timer1", "timer2"}));
    EXPECT_FALSE(w.startTimerPending());
    timer.runUntilIdle();
    // Running the timer out adds nothing: each step runs once.
    EXPECT_EQ(ran.size(), 4);

    // The photo-browser button does what main gives it, nothing before.
    auto* browser = child<kf::ImageButton>(w, "cmdkeyup");
    // A press before any action is set does nothing, and the action set later is not run for it.
    browser->press();
    int opened = 0;
    services.setPhotoBrowserAction([&] { ++opened; });
    browser->press();
    EXPECT_EQ(opened, 1);
}

TEST(MainWindow, HidingAndShowingAgainAreSignalledButClosingIsNot)
{
    FakeInstall install;
    auto session = sessionFor(install);
    kf::MainWindow w(session);
    QSignalSpy hidden(&w.services(), &kf::MainWindowServices::hidden);
    QSignalSpy shown(&w.services(), &kf::MainWindowServices::shownAgain);
    QSignalSpy closing(&w.services(), &kf::MainWindowServices::closing);
    w.show();
    EXPECT_EQ(shown.count(), 0); // the first show is no return
    w.hide();
    EXPECT_EQ(hidden.count(), 1);
    w.show();
    EXPECT_EQ(shown.count(), 1);
    w.close();
    EXPECT_EQ(closing.count(), 1);
    // Closing emits closing once and is not taken as a hide by the program, so hidden stays at
    // one.
    EXPECT_EQ(hidden.count(), 1);
}

TEST(MainWindow, ClosingWithoutPhotosLeavesNoFolder)
{
    FakeInstall install;
    auto session = sessionFor(install);
    const QString folder = session.shootFolder;
    {
        // The window lives in its own block so that it is destroyed before the folder is checked.
        kf::MainWindow w(session);
        w.show();
        ASSERT_TRUE(QDir(folder).exists());
        w.close();
    }
    // The shoot folder held no photos, so closing removed it.
    EXPECT_FALSE(QDir(folder).exists());

    auto second = sessionFor(install);
    // The second session's folder gets one empty photo file before its window opens.
    QFile photo(second.shootFolder + "/Photo1.bmp");
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.close();
    {
        kf::MainWindow w(second);
        w.show();
        w.close();
    }
    // With a photo in it, the folder and the photo outlive the close.
    EXPECT_TRUE(QFile::exists(second.shootFolder + "/Photo1.bmp"));
}
