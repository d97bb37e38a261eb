// The photo browser's logic: grid and band arithmetic, listing and copy
// names, the upload list, and PhotoBrowser driven as the window drives it.

#include "browserfixture.h"
#include "browsergrid.h"
#include "photobrowser.h"
#include "picturefiles.h"
#include "places.h"
#include "uploadlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kf::browser;
using kf::browser::test::FakeAlbumWindows;
using kf::browser::test::FakePrompts;

namespace {

// A folder of count small pictures named by pattern (%1 = 1..count).
void makePictures(const QString& folder, int count, const QString& pattern = QStringLiteral("Photo%1.jpg"))
{
    // mkpath creates missing parents too; every file gets the same bytes, encoded once.
    QDir().mkpath(folder);
    const QByteArray jpeg = test::jpegBytes(test::testPicture(QSize(64, 48), QColor(200, 80, 60)));
    for (int i = 1; i <= count; ++i)
        ASSERT_TRUE(test::writeBytes(folder + "/" + pattern.arg(i), jpeg));
}

} // namespace

TEST(BrowserGrid, ScrollMaximumAndKeptIndex)
{
    struct Case {
        int count, max;
    };
    // The grid shows twelve cells, so the maximum is count − 12, floored at zero: 13 pictures give
    // 1, 250 give 238.
    for (const Case c : {Case {0, 0}, {12, 12 - 12}, {13, 1}, {100, 88}, {250, 238}})
        EXPECT_EQ(scrollMaximum(c.count), c.max) << c.count;
    // clampScroll(value, count) keeps value within scrollMaximum(count): ten pictures allow only
    // 0, and 60 with 50 pictures falls to 38.
    EXPECT_EQ(clampScroll(20, 50), 20);
    EXPECT_EQ(clampScroll(20, 10), 0);
    EXPECT_EQ(clampScroll(60, 50), 38);
}

TEST(BrowserGrid, CellPlaces)
{
    struct Case {
        int position, left, top, labelTop;
    };
    // Cells run three across and four down, lefts 80, 1680, 3280 and tops 60, 1960, 3860, 5760;
    // labels share the cell's left and sit 1450 below the view's top, so position 4 is row one,
    // column one.
    for (const Case c : {Case {0, 80, 60, 1510}, {2, 3280, 60, 1510}, {4, 1680, 1960, 3410},
             {9, 80, 5760, 7210}, {11, 3280, 5760, 7210}}) {
        const Cell cell = cellAt(c.position);
        EXPECT_EQ(cell.view.left, c.left) << c.position;
        EXPECT_EQ(cell.view.top, c.top) << c.position;
        EXPECT_EQ(cell.label.top, c.labelTop) << c.position;
        EXPECT_EQ(cell.label.left, c.left) << c.position;
    }
    EXPECT_EQ(toolPlace(2, cellAt(0).view), QPoint(80 + 1235, 60 + 1455 + 5));
}

TEST(BrowserGrid, TurnArithmetic)
{
    int a = 0;
    // turnLeft adds 90 and turnRight subtracts 90, each folding a full turn back to 0: 270 turned
    // left gives 0, not 360, and −270 turned right gives 0.
    for (int i = 0; i < 4; ++i)
        a = turnLeft(a);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(turnRight(turnLeft(0)), 0);
    EXPECT_EQ(turnRight(turnRight(turnRight(0))), -270);
    EXPECT_EQ(turnRight(-270), 0);
    EXPECT_EQ(turnLeft(270), 0);
    EXPECT_EQ(turnLeft(turnLeft(turnLeft(0))), 270);
}

TEST(BrowserGrid, HintLineRunsLeftAndStartsAgainAtTheRight)
{
    EXPECT_EQ(hintStep(3000, 3600), 2990);
    EXPECT_EQ(hintStep(2890, 3600), 2880);
    EXPECT_EQ(hintStep(2885, 3600), 2880 + 4935 - 3600);
}

TEST(BrowserGrid, BandEndClampedToTheArea)
{
    struct Case {
        QPoint in, out;
    };
    // Points inside pass unchanged; (−500, −500) becomes (−20, 0) and (9000, 9000) the far corner
    // (4915, 7545).
    for (const Case c : {Case {{100, 100}, {100, 100}}, {{-500, -500}, {-20, 0}},
             {{9000, 9000}, {4915, 7545}}, {{4915, 7545}, {4915, 7545}}})
        EXPECT_EQ(clampBandEnd(c.in), c.out);
}

TEST(BrowserGrid, BandCatchesCornersStrictlyInsideEitherWay)
{
    // Around the corners of the first two cells of row one (lefts 80, 1680).
    const QList<int> forward = bandCatch({50, 30}, {1700, 100}, 0, 12);
    // The ends are ordered before testing, so dragging the other way catches the same cells.
    const QList<int> backward = bandCatch({1700, 100}, {50, 30}, 0, 12);
    EXPECT_EQ(forward, (QList<int> {0, 1}));
    // Below, with shownFrom 20 and shownTo 32, cell 11's corner (3280, 5760) falls inside the last
    // band, giving picture 31; with shownTo 25 only cells 0..4 are tried.
    EXPECT_EQ(backward, forward);
    // Inside one thumbnail: no corner inside, nothing caught.
    EXPECT_TRUE(bandCatch({200, 200}, {1000, 1000}, 0, 12).isEmpty());
    // A corner on the band's edge is not strictly inside.
    EXPECT_TRUE(bandCatch({80, 60}, {1000, 1000}, 0, 12).isEmpty());
    // Scrolled: cell positions count from the first shown picture.
    EXPECT_EQ(bandCatch({3200, 5700}, {4900, 7500}, 20, 32), (QList<int> {31}));
    // Only shown pictures: a short last page has no cell 11.
    EXPECT_TRUE(bandCatch({3200, 5700}, {4900, 7500}, 20, 25).isEmpty());
}

TEST(PictureFiles, NaturalCaseInsensitiveOrderAndPictureNames)
{
    QTemporaryDir dir;
    // notes.txt, Photo2.bmp.dat, the bare name jpg, the hidden .hidden.jpg and the folder sub.jpg
    // must all be left out.
    for (const char* name : {"Photo10.bmp", "photo2.jpg", "Photo1.BMP", "IMG_0001.JPG", "scan.jpeg",
             "notes.txt", "Photo2.bmp.dat", "jpg", ".hidden.jpg"})
        ASSERT_TRUE(test::writeBytes(dir.filePath(name), "x"));
    QDir().mkpath(dir.filePath("sub.jpg"));
    // Digit runs compare as numbers and case is ignored, so Photo1.BMP precedes photo2.jpg and
    // Photo10.bmp follows both.
    EXPECT_EQ(listPictures(dir.path()),
        (QStringList {"IMG_0001.JPG", "Photo1.BMP", "photo2.jpg", "Photo10.bmp", "scan.jpeg"}));
    EXPECT_TRUE(listPictures(dir.filePath("missing")).isEmpty());
}

TEST(PictureFiles, CopyNames)
{
    struct Case {
        const char* picture;
        const char* key;
    };
    // The key is the parent folder's name, '@', and the name without its last extension; a picture
    // directly under / has an empty folder part.
    for (const Case c : {Case {"/app/PhotoSaved/07101107200610/Photo3.bmp", "07101107200610@Photo3"},
             {"/beach.jpg", "@beach"}, {"/media/card/DCIM/IMG_0001.JPG", "DCIM@IMG_0001"},
             {"/x/y/a.b.jpg", "y@a.b"}})
        EXPECT_EQ(copyKey(QString::fromUtf8(c.picture)), QString::fromUtf8(c.key)) << c.picture;
    // With extensions dropped, a.jpg and a.bmp in one folder share one key and so one copy file.
    EXPECT_EQ(copyKey("/f/a.jpg"), copyKey("/f/a.bmp"));
    // copyPath puts the key under the upload folder with .bmp; keyOfCopy reverses it, dropping
    // only the last suffix.
    EXPECT_EQ(copyPath("/up", "/f/a.jpg"), "/up/f@a.bmp");
    EXPECT_EQ(keyOfCopy("/up/f@a.b.bmp"), "f@a.b");
    EXPECT_EQ(joinPath("/", "a.jpg"), "/a.jpg");
}

TEST(Places, RootHomeAndRemovableVolumes)
{
    // System mounts and the repeated card must vanish; the home folder is expected second, after
    // the root.
    const QList<Place> places = placesFrom("/home/booth",
        {{"/", "root"}, {"/proc", ""}, {"/run/user/0", ""}, {"/media/booth/CARD", "CARD"},
            {"/run/media/u/STICK", ""}, {"/boot/efi", ""}, {"/media/booth/CARD", "CARD"}});
    QStringList roots;
    for (const Place& p : places)
        roots.append(p.root);
    EXPECT_EQ(roots, (QStringList {"/", "/home/booth", "/media/booth/CARD", "/run/media/u/STICK"}));
    // The stick has no volume name, yet its label still contains its folder name.
    EXPECT_TRUE(places.at(3).label.contains("STICK"));
    // The card folder lies under place 2; a path under no other place falls back to the root at 0.
    EXPECT_EQ(placeOf(places, "/media/booth/CARD/DCIM"), 2);
    EXPECT_EQ(placeOf(places, "/opt/kinfolio/PhotoSaved"), 0);
}

TEST(UploadList, PagingAndTheLastPage)
{
    struct Case {
        int count, max, first, last;
    };
    // Eight entries fit on a page and each bar step moves two: maximum is ceil((count − 8) / 2),
    // first is value × 2, last is min(first + 7, count − 1); 11 entries give maximum 2 and page
    // 4..10.
    for (const Case c : {Case {1, 0, 0, 0}, {8, 0, 0, 7}, {9, 1, 2, 8}, {10, 1, 2, 9}, {11, 2, 4, 10}}) {
        UploadList list;
        for (int i = 0; i < c.count; ++i)
            list.append({QString("/up/f@%1.bmp").arg(i), QString("%1.jpg").arg(i)});
        EXPECT_EQ(list.maximum(), c.max) << c.count;
        EXPECT_EQ(list.barVisible(), c.max != 0) << c.count;
        EXPECT_EQ(list.value(), c.max) << "adding shows the last page";
        EXPECT_EQ(list.page().first, c.first) << c.count;
        EXPECT_EQ(list.page().last, c.last) << c.count;
    }
    UploadList list;
    for (int i = 0; i < 13; ++i)
        list.append({QString("/up/f@%1.bmp").arg(i), QString("%1.jpg").arg(i)});
    // With 13 entries the maximum is 3; value 1 shows entries 2..9.
    list.setValue(1);
    EXPECT_EQ(list.page().first, 2);
    EXPECT_EQ(list.page().last, 9);
    // Twelve entries keep maximum 2, so value 1 survives and the former entry 1 moves to the
    // front.
    list.removeAt(0);
    EXPECT_EQ(list.value(), 1) << "removal keeps the page";
    EXPECT_EQ(list.at(0).name, "1.jpg");
    while (list.count() > 9)
        list.removeAt(0);
    // From 9 entries (maximum 1), one more removal leaves 8, whose maximum 0 pulls the value down.
    list.removeAt(0);
    EXPECT_EQ(list.value(), 0) << "limited by the new maximum";
}

TEST(UploadList, CounterText)
{
    // The count and the byte total appear as plain integers, with no unit or digit grouping.
    EXPECT_EQ(UploadList::counterText(0, 0), QString::fromUtf8("已经选择0个文件,文件大小为0"));
    EXPECT_EQ(
        UploadList::counterText(12, 11059254), QString::fromUtf8("已经选择12个文件,文件大小为11059254"));
}

// ---- PhotoBrowser ----

class PhotoBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // open(), called just below, must create this folder.
        upload = tmp.filePath("app/PhotoSaved/picture");
        browser = std::make_unique<PhotoBrowser>(upload, prompts);
        browser->open();
    }
    QString folder(const QString& name) { return tmp.filePath(name); }
    QStringList uploadFiles() const { return QDir(upload).entryList(QDir::Files, QDir::Name); }
    // Adding finishes in the background; waiting settles the list and the upload folder before the
    // checks.
    void addAndWait(int index)
    {
        browser->addOne(index);
        browser->waitForAdding();
    }

    QTemporaryDir tmp;
    QString upload;
    FakePrompts prompts;
    // Declared last, the browser is destroyed before prompts and tmp, which it uses.
    std::unique_ptr<PhotoBrowser> browser;
};

TEST_F(PhotoBrowserTest, OpeningEmptiesTheUploadFolderCompletelyAndClosingRemovesIt)
{
    // Closed first so leftovers can be planted before the next open: a read-only copy and a
    // subfolder must both be cleared.
    browser->close();
    QDir().mkpath(upload + "/sub");
    ASSERT_TRUE(test::writeBytes(upload + "/old@Photo1.bmp", "previous customer"));
    ASSERT_TRUE(test::writeBytes(upload + "/sub/x.bmp", "x"));
    QFile::setPermissions(upload + "/old@Photo1.bmp", QFile::ReadOwner);
    browser->open();
    EXPECT_TRUE(QFileInfo(upload).isDir());
    EXPECT_TRUE(QDir(upload).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // A read-only copy left at close must not keep the folder from being removed.
    ASSERT_TRUE(test::writeBytes(upload + "/left@over.bmp", "x"));
    QFile::setPermissions(upload + "/left@over.bmp", QFile::ReadOwner);
    browser->close();
    EXPECT_FALSE(QFileInfo::exists(upload));
}

TEST_F(PhotoBrowserTest, FolderChangeKeepsTheIndexWithinTheNewMaximum)
{
    makePictures(folder("hundred"), 100);
    makePictures(folder("fifty"), 50);
    makePictures(folder("ten"), 10);
    makePictures(folder("thirteen"), 13);
    // 13 pictures give maximum 1; scrolling by one picture shows indices 1..12, reported as
    // shownFrom 1 and the exclusive end 13.
    browser->setFolder(folder("thirteen"));
    EXPECT_EQ(browser->scrollMaximum(), 1);
    browser->scrollTo(1);
    EXPECT_EQ(browser->shownFrom(), 1);
    EXPECT_EQ(browser->shownTo(), 13);

    browser->setFolder(folder("hundred"));
    browser->scrollTo(20);
    // The scroll value survives a folder change when it fits: 20 is within fifty's maximum 38, but
    // ten pictures allow only 0 and hide the bar.
    browser->setFolder(folder("fifty"));
    EXPECT_EQ(browser->scrollValue(), 20);
    EXPECT_EQ(browser->scrollMaximum(), 38);
    browser->setFolder(folder("ten"));
    EXPECT_EQ(browser->scrollValue(), 0);
    EXPECT_FALSE(browser->scrollVisible());
    browser->setFolder(folder("empty-and-missing"));
    EXPECT_EQ(browser->fileCount(), 0);
    EXPECT_EQ(browser->shownTo(), 0);
}

TEST_F(PhotoBrowserTest, EveryPictureOfALargeFolderIsReachable)
{
    makePictures(folder("many"), 250);
    browser->setFolder(folder("many"));
    // scrollTo clamps 1000 to 250 − 12 = 238; natural order puts Photo250.jpg last, at index 249.
    browser->scrollTo(1000);
    EXPECT_EQ(browser->shownFrom(), 238);
    EXPECT_EQ(browser->shownTo(), 250);
    EXPECT_EQ(QFileInfo(browser->path(249)).fileName(), "Photo250.jpg");
    browser->hover(245);
    browser->turnLeft();
    EXPECT_EQ(browser->angle(245), 90);
    EXPECT_EQ(browser->angle(45), 0) << "no slot shared with the picture 200 places before";
}

TEST_F(PhotoBrowserTest, AnglesFollowTheHoveredPictureAndResetOnRelisting)
{
    makePictures(folder("f"), 3);
    browser->setFolder(folder("f"));
    // Turns apply only to the hovered picture; listing the same folder again starts every angle at
    // 0.
    browser->hover(1);
    browser->turnRight();
    browser->turnRight();
    EXPECT_EQ(browser->angle(1), -180);
    EXPECT_EQ(browser->angle(0), 0);
    browser->setFolder(folder("f"));
    EXPECT_EQ(browser->angle(1), 0);
}

TEST_F(PhotoBrowserTest, RedMarkSurvivesPickingBandingAndFolderChanges)
{
    makePictures(folder("f"), 5);
    makePictures(folder("g"), 2);
    browser->setFolder(folder("f"));
    // A listed picture is red; picking it leaves it red, while picking 0 makes 0 blue.
    addAndWait(1);
    ASSERT_EQ(browser->mark(1), Mark::Listed);

    browser->pick(1);
    EXPECT_EQ(browser->mark(1), Mark::Listed);
    browser->pick(0);
    EXPECT_EQ(browser->mark(0), Mark::Picked);
    EXPECT_EQ(browser->mark(1), Mark::Listed);

    // Band over the first row: 0 and 2 turn blue, 1 stays red.
    browser->bandPress({40, 30});
    // Starting a band drops the earlier pick, so 0 is plain before the band catches anything.
    EXPECT_EQ(browser->mark(0), Mark::Plain);
    // The band from (40, 30) to (4900, 200) encloses the top-left corners of all three first-row
    // cells, at top 60; it is hidden again on release.
    browser->bandMove({4900, 200}, true);
    EXPECT_TRUE(browser->bandShown());
    browser->bandRelease({4900, 200});
    EXPECT_EQ(browser->caught(), (QList<int> {0, 1, 2}));
    EXPECT_EQ(browser->mark(0), Mark::Picked);
    EXPECT_EQ(browser->mark(1), Mark::Listed);
    EXPECT_EQ(browser->mark(2), Mark::Picked);
    EXPECT_FALSE(browser->bandShown());

    // The red mark follows the list, not the position: in g index 1 is plain, back in f it is red
    // again, while the band's blue is gone.
    browser->setFolder(folder("g"));
    EXPECT_EQ(browser->mark(1), Mark::Plain);
    browser->setFolder(folder("f"));
    EXPECT_EQ(browser->mark(1), Mark::Listed);
    EXPECT_EQ(browser->mark(0), Mark::Plain);
}

TEST_F(PhotoBrowserTest, AddWritesTheTurnedCopyInTheWorkingFormat)
{
    QDir().mkpath(folder("f"));
    // An 80 × 60 picture with its dark band along the top; turned left it becomes 60 × 80 with the
    // band down the left edge, found by the pixel checks at x 5 and 55.
    const QImage picture = kf::browser::test::testPicture(QSize(80, 60), QColor(200, 80, 60));
    ASSERT_TRUE(picture.save(folder("f/a.jpg"), "JPEG", 95));
    browser->setFolder(folder("f"));
    browser->hover(0);
    browser->turnLeft();
    QSignalSpy listSpy(browser.get(), &PhotoBrowser::listChanged);
    addAndWait(0);

    // The copy is named from the parent folder f, '@', the base name and .bmp, whatever the source
    // format.
    ASSERT_EQ(uploadFiles(), QStringList {"f@a.bmp"});
    const QString copy = upload + "/f@a.bmp";
    EXPECT_TRUE(QFile(copy).open(QIODevice::ReadOnly));
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // "BM" opens every BMP file, so the copy is BMP by content, not only by name.
    EXPECT_EQ(file.read(2), "BM");
    const QImage written(copy);
    ASSERT_EQ(written.size(), QSize(60, 80));
    // Turned to the left: the dark top band is now the left edge.
    EXPECT_LT(qGray(written.pixel(5, 40)), 60);
    EXPECT_GT(qGray(written.pixel(55, 40)), 60);
    EXPECT_EQ(QImage(folder("f/a.jpg")).size(), QSize(80, 60)) << "the picture itself is never changed";

    ASSERT_EQ(browser->list().count(), 1);
    EXPECT_EQ(browser->list().at(0).name, "a.jpg");
    // The counter reports the copy's size on disk, not the source's.
    EXPECT_EQ(browser->counterText(),
        QString::fromUtf8("已经选择1个文件,文件大小为%1").arg(QFileInfo(copy).size()));
    EXPECT_GE(listSpy.count(), 1);
}

TEST_F(PhotoBrowserTest, ASharedCopyNameIsAddedOnce)
{
    makePictures(folder("f"), 1, "a.jpg");
    makePictures(folder("f"), 1, "a.bmp");
    browser->setFolder(folder("f"));
    ASSERT_EQ(browser->names(), (QStringList {"a.bmp", "a.jpg"}));
    // Both in one batch: the first one's copy only.
    browser->addAll();
    browser->waitForAdding();
    // addAll copies a.bmp first, then finds key f@a taken and skips a.jpg, which still shows red
    // because its key is listed.
    EXPECT_EQ(browser->list().count(), 1);
    EXPECT_EQ(browser->list().at(0).name, "a.bmp");
    EXPECT_EQ(browser->mark(1), Mark::Listed);
    // One at a time, again and again: still one entry.
    browser->removeAll();
    // After removeAll the first add, a.jpg, wins; adding a.bmp and a.jpg again changes neither the
    // entry nor the single copy.
    addAndWait(1);
    addAndWait(0);
    addAndWait(1);
    EXPECT_EQ(browser->list().count(), 1);
    EXPECT_EQ(browser->list().at(0).name, "a.jpg");
    EXPECT_EQ(browser->mark(0), Mark::Listed);
    EXPECT_EQ(uploadFiles(), QStringList {"f@a.bmp"});
}

TEST_F(PhotoBrowserTest, AddTakesTheBandOrThePickAndNothingElse)
{
    makePictures(folder("f"), 6);
    browser->setFolder(folder("f"));
    browser->add();
    browser->waitForAdding();
    EXPECT_EQ(browser->list().count(), 0) << "nothing picked";

    // A band around no corner is no selection, and add takes nothing.
    browser->bandPress({200, 200});
    browser->bandRelease({1000, 1000});
    browser->add();
    browser->waitForAdding();
    EXPECT_EQ(browser->list().count(), 0) << "a band that caught nothing";

    browser->pick(4);
    browser->add();
    browser->waitForAdding();
    ASSERT_EQ(browser->list().count(), 1);
    EXPECT_EQ(browser->list().at(0).name, "Photo5.jpg");

    // Dragged from bottom right to top left, this band holds rows one and two (tops 60 and 1960),
    // all six pictures; Photo5.jpg stays first and the others follow in index order.
    browser->bandPress({4900, 3000});
    browser->bandRelease({40, 30});
    browser->add();
    browser->waitForAdding();
    QStringList names;
    for (const UploadEntry& e : browser->list().entries())
        names.append(e.name);
    EXPECT_EQ(names,
        (QStringList {"Photo5.jpg", "Photo1.jpg", "Photo2.jpg", "Photo3.jpg", "Photo4.jpg", "Photo6.jpg"}));
    // The band is used up by the add that took it, and the pick was dropped when the band began,
    // so nothing is left to add.
    browser->add();
    browser->waitForAdding();
    EXPECT_EQ(browser->list().count(), 6) << "the band was used up";
}

TEST_F(PhotoBrowserTest, UnreadablePicturesAreSkippedAndNamed)
{
    makePictures(folder("f"), 3);
    ASSERT_TRUE(test::writeBytes(folder("f/Photo2.jpg"), "not a picture"));
    browser->setFolder(folder("f"));
    // Photo2.jpg cannot be decoded, and Photo3.jpg is still named in the listing but gone from
    // disk.
    QFile::remove(folder("f/Photo3.jpg")); // vanished since listing
    browser->addAll();
    browser->waitForAdding();
    EXPECT_EQ(uploadFiles(), QStringList {"f@Photo1.bmp"});
    ASSERT_EQ(browser->list().count(), 1);
    EXPECT_EQ(browser->mark(1), Mark::Plain);
    EXPECT_EQ(browser->mark(2), Mark::Plain);
    // Both failures are gathered into a single prompt naming each.
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown.at(0).contains("Photo2.jpg"));
    EXPECT_TRUE(prompts.shown.at(0).contains("Photo3.jpg"));
    EXPECT_TRUE(browser->counterText().startsWith(QString::fromUtf8("已经选择1个文件")));
}

TEST_F(PhotoBrowserTest, CancelledAddAllLeavesListAndFilesInStep)
{
    makePictures(folder("f"), 200);
    browser->setFolder(folder("f"));
    QSignalSpy running(browser.get(), &PhotoBrowser::addingChanged);
    browser->addAll();
    EXPECT_TRUE(browser->adding());
    browser->cancelAdding();
    browser->waitForAdding();
    EXPECT_FALSE(browser->adding());
    // addingChanged fires once on start and once on stop.
    EXPECT_EQ(running.count(), 2);
    EXPECT_LT(browser->list().count(), 200);
    // Work done before the cancel stays consistent: one copy per entry, each present, and the
    // picture cut short is neither listed nor prompted.
    EXPECT_EQ(uploadFiles().size(), browser->list().count());
    for (const UploadEntry& e : browser->list().entries())
        EXPECT_TRUE(QFileInfo::exists(e.copyPath)) << e.copyPath.toStdString();
    EXPECT_TRUE(prompts.shown.isEmpty()) << "a cancelled picture is no failure";
}

TEST_F(PhotoBrowserTest, RemovingEntries)
{
    makePictures(folder("f"), 10);
    browser->setFolder(folder("f"));
    for (int i = 0; i < 3; ++i)
        addAndWait(i);
    // Entry 0 of three: the others move up in both lists.
    browser->pickEntry(0);
    EXPECT_EQ(browser->list().pick(), 0);
    browser->removePicked();
    // The removed entry's copy is deleted and picture 0 unmarked; the remaining entries keep their
    // copy paths and only move up.
    ASSERT_EQ(browser->list().count(), 2);
    EXPECT_EQ(browser->list().at(0).name, "Photo2.jpg");
    EXPECT_EQ(browser->list().at(1).copyPath, upload + "/f@Photo3.bmp");
    EXPECT_EQ(browser->mark(0), Mark::Plain);
    EXPECT_FALSE(QFileInfo::exists(upload + "/f@Photo1.bmp"));
    // The removed entry's pick is gone, so this removes nothing.
    browser->removePicked();
    EXPECT_EQ(browser->list().count(), 2) << "nothing picked any more";

    // A removal keeps the page.
    for (int i = 3; i < 10; ++i)
        addAndWait(i);
    ASSERT_EQ(browser->list().count(), 9);
    // Adding moved the bar to the last page, value 1.
    EXPECT_EQ(browser->list().value(), 1);
    browser->setListValue(0);
    // On page 0, slot 7 is entry 7; eight entries left give maximum 0.
    browser->removeAtSlot(7);
    EXPECT_EQ(browser->list().value(), 0);
    EXPECT_EQ(browser->list().count(), 8);

    browser->removeAll();
    EXPECT_EQ(browser->list().count(), 0);
    EXPECT_TRUE(uploadFiles().isEmpty());
    // removeAll empties the upload folder but keeps it for later copies.
    EXPECT_TRUE(QFileInfo(upload).isDir());
    EXPECT_EQ(browser->counterText(), QString::fromUtf8("已经选择0个文件,文件大小为0"));
}

TEST_F(PhotoBrowserTest, RemovingTheOnlyEntry)
{
    makePictures(folder("f"), 1);
    browser->setFolder(folder("f"));
    addAndWait(0);
    browser->removeAtSlot(0);
    EXPECT_EQ(browser->list().count(), 0);
    EXPECT_FALSE(browser->list().barVisible());
    // An empty list reports last as −1.
    EXPECT_EQ(browser->list().page().last, -1);
    EXPECT_EQ(browser->counterText(), QString::fromUtf8("已经选择0个文件,文件大小为0"));
    EXPECT_EQ(browser->mark(0), Mark::Plain);
}

TEST_F(PhotoBrowserTest, OkSequence)
{
    makePictures(folder("f"), 2);
    browser->setFolder(folder("f"));
    addAndWait(0);
    addAndWait(1);
    const AlbumServer server {"album.example", 8000, "booth01", "pw"};

    // A default SignIn has succeeded false, so ok stops after signIn.
    FakeAlbumWindows cancelled;
    EXPECT_FALSE(browser->ok(cancelled, nullptr, server));
    EXPECT_EQ(cancelled.calls, QStringList {"signIn"});
    EXPECT_TRUE(browser->albumId().isEmpty());
    EXPECT_EQ(browser->list().count(), 2) << "the list stays";

    FakeAlbumWindows straight;
    // Without the album box ticked, ok goes straight to upload with an empty album id, the default
    // album.
    straight.answerSignIn = {true, "guest", "secret", false};
    EXPECT_TRUE(browser->ok(straight, nullptr, server));
    EXPECT_EQ(straight.calls, (QStringList {"signIn", "upload"}));
    EXPECT_EQ(straight.order.user, "guest");
    EXPECT_EQ(straight.order.pass, "secret");
    EXPECT_EQ(straight.order.folder, upload);
    EXPECT_TRUE(straight.order.albumId.isEmpty());
    EXPECT_EQ(straight.order.server.ftpUser, "booth01");
    // The fake lists the folder when upload is called, so both copies were present then.
    EXPECT_EQ(straight.filesAtUpload, (QStringList {"f@Photo1.bmp", "f@Photo2.bmp"}));

    FakeAlbumWindows noAlbum;
    // The album box is ticked, but the default AlbumChoice is not chosen, so no upload starts.
    noAlbum.answerSignIn = {true, "guest", "secret", true};
    EXPECT_FALSE(browser->ok(noAlbum, nullptr, server));
    EXPECT_EQ(noAlbum.calls, (QStringList {"signIn", "chooseAlbum"}));

    FakeAlbumWindows album;
    album.answerSignIn = {true, "guest", "secret", true};
    album.answerChoice = {true, "42", QString::fromUtf8("海边")};
    album.answerUpload = false; // upload window closed before finishing
    // ok reports the upload's false although the order carried album 42, and the browser keeps no
    // album choice afterwards.
    EXPECT_FALSE(browser->ok(album, nullptr, server));
    EXPECT_EQ(album.calls, (QStringList {"signIn", "chooseAlbum", "upload"}));
    EXPECT_EQ(album.order.albumId, "42");
    EXPECT_TRUE(browser->albumId().isEmpty());
    EXPECT_FALSE(browser->albumChosen());
}
