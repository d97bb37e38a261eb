// shooting-walk: walks the booth's shooting path in the real main window
// with the real camera (the test camera: KINFOLIO_TEST_CAMERA=1) and saves a
// screenshot of each stage. For developers:
//   KINFOLIO_TEST_CAMERA=1 xvfb-run -a build/AppFolder/shooting-walk OUTDIR
// Message boxes answer Yes by themselves; the import takes three generated
// JPEGs of different shapes.

#include "adjustcolorwindow.h"
#include "filechooser.h"
#include "imageview.h"
#include "shell/appfolder.h"
#include "shell/imagebutton.h"
#include "shell/mainwindow.h"
#include "shootingui.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

// Every question is answered Yes and every message is only printed, so the walk never stops at a
// dialog.
class YesPrompts : public kf::Prompts {
public:
    void inform(const QString& title, const QString& text, Icon) override
    {
        std::printf("message: %s: %s\n", qPrintable(title), qPrintable(text));
    }
    bool askYesNo(const QString& title, const QString& text) override
    {
        std::printf("question (yes): %s: %s\n", qPrintable(title), qPrintable(text));
        return true;
    }
};

// Gives the import button a fixed list of files each time, whatever the title and filter.
class ListChooser : public kf::FileChooser {
public:
    explicit ListChooser(QStringList files)
        : files_(std::move(files))
    {
    }
    QStringList choosePictures(const QString&, const QString&) override { return files_; }

private:
    QStringList files_;
};

// Paints a two-hue gradient with a pale disc in the middle. For 640x480 the disc has radius 120
// and is centred at (320, 240). Seeds 0, 1 and 2 start the gradient at hues 0, 70 and 140.
QImage photoLike(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor::fromHsv(seed * 70 % 360, 120, 230));
    g.setColorAt(1, QColor::fromHsv((seed * 70 + 150) % 360, 160, 120));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(250, 210, 180));
    p.setPen(Qt::NoPen);
    const int r = std::min(size.width(), size.height()) / 4;
    p.drawEllipse(QPoint(size.width() / 2, size.height() / 2), r, r);
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Exits with 2 when OUTDIR is missing, and with 1 when no shoot folder can be made.
    if (argc < 2) {
        std::fprintf(stderr, "usage: shooting-walk OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    kf::BoothSession session = kf::BoothSession::forInstallation(kf::appFolder());
    const auto folder = kf::createShootFolder(session.appFolder);
    if (!folder)
        return 1;
    session.shootFolder = *folder;

    kf::MainWindow window(session);
    window.setPrompts(std::make_unique<YesPrompts>());
    // No camera is passed, so ShootingUi uses its own camera behind Capture1.
    auto* shooting = new kf::ShootingUi(window.services());
    // The start timer opens the camera, as in the program.
    window.services().addStartTimerStep([shooting] { shooting->shooting().openCamera(); });
    window.startUp();
    window.show();
    const kf::ShootingControls& u = shooting->controls();
    auto* background = window.findChild<QWidget*>(QStringLiteral("ImagXpress1"));
    int stage = 0;
    // Waits settle milliseconds so pending timers and paints can run. Then it saves the window as
    // OUT/NN-name.png, with the stage zero-padded; the first file is 01-live.png.
    auto shot = [&](const char* name, int settle = 400) {
        QTest::qWait(settle);
        const QString file
            = QStringLiteral("%1/%2-%3.png").arg(out).arg(++stage, 2, 10, QLatin1Char('0')).arg(name);
        window.grab().save(file);
        std::printf("%s\n", qPrintable(file));
    };

    shot("live", 1500);
    u.categories[0]->press();
    u.templateCells[std::size_t(2)]->clicked();
    shot("template-on-live", 800);
    background->setFocus();
    QTest::keyClick(background, Qt::Key_Return);
    shot("shot");
    u.shot->press();
    shot("continue", 800);
    emit u.templateCells[std::size_t(4)]->clicked();
    u.shot->press();
    // Four presses of placement 0 and three of placement 4. The Up key then reaches placement 2
    // through the background.
    for (int i = 0; i < 4; ++i)
        u.placement[0]->press();
    for (int i = 0; i < 3; ++i)
        u.placement[4]->press();
    QTest::keyClick(background, Qt::Key_Up);
    shot("moved-and-turned");

    // The timer is armed before the colour press because the panel opens modally and the press
    // returns only after it closes. The lambda runs inside that modal loop and closes the panel
    // with OK.
    QTimer::singleShot(300, [&] {
        kf::AdjustColorWindow* panel = shooting->colourPanel();
        if (!panel)
            return;
        panel->sliders[0]->setValue(35);
        panel->sliders[3]->setValue(-30);
        QTest::qWait(300);
        // The panel is a separate window, so the whole screen is grabbed to show it with the main
        // window. Both files share one stage number.
        QPixmap both = window.screen()->grabWindow(0);
        both.save(QStringLiteral("%1/%2-colour-panel.png").arg(out).arg(++stage, 2, 10, QLatin1Char('0')));
        panel->grab().save(
            QStringLiteral("%1/%2-colour-panel-alone.png").arg(out).arg(stage, 2, 10, QLatin1Char('0')));
        panel->okButton->click();
    });
    u.adjustColour->press();
    u.placement[1]->press();
    shot("colour-survives-a-move");

    // The photo shown before the loop makes each first press a Continue and each second press a
    // shot. Five rounds take the count to seven, which pageOf puts on strip page (7-1)/4+1 = 2.
    for (int i = 0; i < 5; ++i) {
        u.shot->press();
        QTest::qWait(150);
        u.shot->press();
        QTest::qWait(150);
    }
    shot("seven-photos-page-two");
    u.stripPrevious->press();
    shot("strip-page-one");
    u.templateNext->press();
    shot("template-page-two");
    // A keyed JPEG template over the live picture, then shot.
    u.stripNext->press();
    // With strip page two shown, cell 3 stands for slot (2-1)*4+3+1 = 8.
    emit u.stripPhotos[3]->mousePressed(Qt::LeftButton, Qt::NoModifier, 5, 5);
    emit u.templateCells[0]->clicked();
    shot("jpeg-template-on-live", 800);
    u.shot->press();
    shot("jpeg-template-shot");
    u.stripPrevious->press();
    // On page one, cell 1 stands for slot 2.
    emit u.stripPhotos[1]->mousePressed(Qt::LeftButton, Qt::NoModifier, 5, 5);
    shot("picked-photo-two");
    u.deletePhoto->press();
    shot("deleted-photo-two");

    // The three JPEGs are landscape, portrait and 2:1 wide. They are deleted when sources leaves
    // scope at the end of main, after the import has been waited for.
    QTemporaryDir sources;
    QStringList files;
    const QSize shapes[] = {{640, 480}, {480, 640}, {1000, 500}};
    for (int i = 0; i < 3; ++i) {
        const QString f = sources.filePath(QStringLiteral("holiday%1.jpg").arg(i + 1));
        photoLike(shapes[i], i).save(f, "JPEG", 90);
        files << f;
    }
    shooting->setFileChooser(std::make_unique<ListChooser>(files));
    u.importPhotos->press();
    // Waits for the import before the screenshot, so the screenshot holds its result.
    shooting->shooting().waitForImport();
    shot("imported-three");

    // The strip menu's second action. Its question is answered Yes by YesPrompts.
    u.stripMenu->actions()[1]->trigger();
    shot("deleted-all");
    window.close();
    return 0;
}
