// browser-walk: the photo browser as a customer uses it, with a screenshot
// of each step. Builds a throw-away installation with a run of 640 x 480
// photos and a card of 4000 x 3000 camera JPEGs, then walks: the run's
// photos, the card while its thumbnails arrive, a band being dragged, a full
// upload list.
//
//   xvfb-run -a build/AppFolder/browser-walk OUTDIR

#include "browserfixture.h"
#include "imageio.h"
#include "picture.h"
#include "thumbswindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace kf::browser;
namespace t = kf::browser::test;

namespace {

struct WalkHost : BrowserHost {
    void hideMain() override { }
    void showMain() override { }
};

void save(QWidget* w, const QString& path)
{
    QApplication::processEvents();
    if (!w->grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

template <typename F> void waitFor(F done, int ms = 10000)
{
    if (!QTest::qWaitFor(done, ms))
        std::fprintf(stderr, "gave up waiting after %d ms\n", ms);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    QTemporaryDir tmp;
    const QString app = tmp.filePath("Kinfolio");
    const QString shoot = app + "/PhotoSaved/07101107200610";
    const QString card = tmp.filePath("media/CARD/DCIM");
    QDir().mkpath(shoot);
    const QColor colours[]
        = {QColor(220, 120, 90), QColor(90, 170, 110), QColor(90, 120, 210), QColor(220, 200, 90)};
    for (int i = 1; i <= 14; ++i) {
        kf::writeImage(t::testPicture(QSize(640, 480), colours[i % 4]),
            QString("%1/Photo%2.bmp").arg(shoot).arg(i), kf::kSaveTypeWorking);
    }
    t::makeCameraFolder(card, 24, QSize(4000, 3000), false);

    WalkHost host;
    t::FakeAlbumWindows albums;
    BrowserContext context {app, shoot, app + "/PhotoSaved/picture", &host, &albums, {}, nullptr};
    ThumbsWindow* w = openPhotoBrowser(nullptr, context);
    waitFor([&] {
        for (PictureCell* c : w->Thumb) {
            if (c->isVisible() && c->loading())
                return false;
        }
        return true;
    });
    QTest::qWait(700);
    save(w, out + "/browser-run-photos.png");

    // The camera card while its thumbnails arrive.
    QElapsedTimer clock;
    clock.start();
    w->changeFolder(card);
    waitFor([&] { return !w->Thumb[2]->loading(); });
    save(w, out + "/browser-card-loading.png");
    waitFor([&] {
        for (PictureCell* c : w->Thumb) {
            if (c->isVisible() && c->loading())
                return false;
        }
        return true;
    });
    std::printf("card page shown in %lld ms\n", clock.elapsed());

    // Back to the run; a band dragged over two rows.
    w->changeFolder(shoot);
    QTest::qWait(300);
    send(w->Picture1, QEvent::MouseButtonPress, {30, 40}, Qt::LeftButton, Qt::LeftButton);
    send(w->Picture1, QEvent::MouseMove, {250, 180}, Qt::NoButton, Qt::LeftButton);
    save(w, out + "/browser-band.png");
    send(w->Picture1, QEvent::MouseButtonRelease, {250, 180}, Qt::LeftButton, Qt::NoButton);
    w->XpButtAdd->click();
    waitFor([&] { return !w->logic().adding(); }, 30000);

    // Everything added: the list on its last page.
    w->XpButAddAll->click();
    waitFor([&] { return !w->logic().adding(); }, 60000);
    QTest::qWait(500);
    send(w->Thumb[1], QEvent::MouseMove, {20, 20}, Qt::NoButton, Qt::NoButton);
    save(w, out + "/browser-full-list.png");
    w->close();
    return 0;
}
