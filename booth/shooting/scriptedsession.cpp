/*
 * Drives a Shooting session with seeded random actions for test runs, then checks the run folder
 * it leaves. The constructor sets up a small installation once: three templates in the first
 * category, three pictures to import and a canvas. It then builds the session over the run folder
 * with its own camera, prompts and chooser, opens the camera and shows category 0. randomAction
 * draws an Action by fixed weights, and run applies it, drawing its arguments from the same
 * random_ generator. checkRunFolder returns an empty string when every entry is a decodable photo
 * or copy paired as expected, else a description of the first entry that is not.
 */
#include "scriptedsession.h"

#include "colourpanel.h"
#include "imageio.h"
#include "shell/skin.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace kf::test {

QString ScriptedSession::runFolder(const QString& app)
{
    return QDir(app).filePath(QStringLiteral("PhotoSaved/run"));
}

ScriptedSession::ScriptedSession(const QString& app, unsigned seed)
    : random_(seed)
{
    QDir root(app);
    const QString cartoon = QStringLiteral("image/") + QString::fromUtf8(kCategoryTags[0]);
    // Set-up is skipped when the canvas already exists, so a reused folder keeps its templates and
    // pictures.
    if (!root.exists(QStringLiteral("data/back.jpg"))) {
        root.mkpath(QStringLiteral("data"));
        root.mkpath(QStringLiteral("pictures"));
        for (const char* tag : kCategoryTags)
            root.mkpath(QStringLiteral("image/") + QString::fromUtf8(tag));
        writeTemplate(root.filePath(cartoon), QStringLiteral("a.png"), ShootingInstall::Kind::Png, Qt::red);
        writeTemplate(root.filePath(cartoon), QStringLiteral("b.png"), ShootingInstall::Kind::Png, Qt::blue);
        writeTemplate(root.filePath(cartoon), QStringLiteral("c.jpg"), ShootingInstall::Kind::Jpeg, Qt::green);
        for (int i = 0; i < 3; ++i) {
            // The widths are 480, 560 and 640 at height 360, with colours (0,120,200),
            // (40,120,160) and (80,120,120).
            QImage picture(480 + 80 * i, 360, QImage::Format_RGB32);
            picture.fill(QColor(40 * i, 120, 200 - 40 * i));
            picture.save(root.filePath(QStringLiteral("pictures/p%1.jpg").arg(i)), "JPEG");
        }
        QImage canvas(640, 640, QImage::Format_RGB32);
        canvas.fill(QColor(250, 248, 240));
        canvas.save(root.filePath(QStringLiteral("data/back.jpg")), "JPEG", 100); // last: the mark of a complete set-up
    }
    // The run folder is made on every construction, whether or not set-up ran.
    root.mkpath(QStringLiteral("PhotoSaved/run"));
    // The chooser lists the three pictures each time, relying on them being on disk from this or
    // an earlier set-up.
    for (int i = 0; i < 3; ++i)
        chooser_.pictures << root.filePath(QStringLiteral("pictures/p%1.jpg").arg(i));
    session_ = BoothSession::forInstallation(app);
    session_.shootFolder = runFolder(app);
    shooting_ = std::make_unique<Shooting>(session_, camera_, prompts_, QSize(64, 48));
    shooting_->setFileChooser(&chooser_);
    shooting_->openCamera();
    shooting_->showCategory(0);
}

ScriptedSession::~ScriptedSession() = default;

Action ScriptedSession::randomAction()
{
    // Weights in the order of Action.
    static const std::array<int, 11> weights {40, 8, 2, 8, 4, 4, 8, 12, 8, 3, 1};
    // The weights sum to 98, so the first Action is drawn with probability 40/98 and the last with
    // 1/98.
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    return static_cast<Action>(pick(random_));
}

void ScriptedSession::run(Action action)
{
    Shooting& s = *shooting_;
    // below(n) draws uniformly from 0 to n - 1 and needs n of at least 1.
    const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); };
    switch (action) {
    case Action::Shot:
        s.pressShot();
        break;
    case Action::Template:
        s.chooseTemplate(below(4)); // the fourth cell is empty: no template
        break;
    case Action::Category:
        // Only categories 0 and 1 are ever shown.
        s.showCategory(below(2));
        break;
    case Action::Pick:
        s.pickPosition(below(kStripPageSize));
        break;
    case Action::NextStripPage:
        s.nextStripPage();
        break;
    case Action::PreviousStripPage:
        s.previousStripPage();
        break;
    case Action::Delete:
        s.deletePhoto();
        break;
    case Action::Placement:
        s.placementStep(static_cast<PlacementButton>(below(kPlacementButtons)));
        break;
    case Action::Colour: {
        const QString photo = s.photoForColourPanel();
        // Without a photo for the panel, or when the panel cannot begin, the action does nothing
        // and draws no numbers.
        if (photo.isEmpty())
            break;
        ColourPanel panel(photo);
        if (!panel.begin())
            break;
        // The value index is below kColourValues, and the amount runs from -100 to 100, since
        // below(201) gives 0 to 200.
        panel.setValue(below(kColourValues), below(201) - 100);
        s.photoRewritten(photo);
        s.recordColourStep(photo, panel.step());
        break;
    }
    case Action::Import:
        // The import count runs from 1 to 3. waitForImport keeps the next action from starting
        // before the import is done.
        chooser_.count = 1 + below(3);
        s.importPressed();
        s.waitForImport();
        break;
    case Action::DeleteAll:
        s.deleteAllPhotos();
        break;
    }
}

namespace {

bool decodes(const QString& path)
{
    QImageReader reader(path);
    // The whole image is read, so a file with a valid header but damaged data also fails.
    return !reader.read().isNull();
}

} // namespace

QString checkRunFolder(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(name);
        // Hidden entries are reported before any other check on them.
        if (name.startsWith(QLatin1Char('.')))
            return QStringLiteral("hidden file %1").arg(name);
        if (!QFileInfo(path).isFile())
            return QStringLiteral("not a file: %1").arg(name);
        if (!decodes(path))
            return QStringLiteral("does not decode: %1").arg(name);
        // A .dat copy must decode and belong to a photo: either its stem is a file, or its stem
        // ends in 1 or 2 and the stem without that last character is a file. For example,
        // name.jpg2.dat is owned by name.jpg.
        if (name.endsWith(QLatin1String(".dat"))) {
            const QString stem = name.chopped(4);
            const bool owned = QFileInfo(dir.filePath(stem)).isFile()
                || ((stem.endsWith(QLatin1Char('1')) || stem.endsWith(QLatin1Char('2')))
                    && QFileInfo(dir.filePath(stem.chopped(1))).isFile());
            if (!owned)
                return QStringLiteral("copy without its photo: %1").arg(name);
        } else if (!QFileInfo(dir.filePath(name + QStringLiteral(".dat"))).isFile()) {
            return QStringLiteral("photo without its clean copy: %1").arg(name);
        }
    }
    return {};
}

} // namespace kf::test
