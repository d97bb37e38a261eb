/*
 * Tests the photo import engine: the letterbox rule, single conversions and their clean copies,
 * name picking, strip pages, and whole imports through PhotoImport and importPictures into a
 * PhotoTable. Each ImportTest gets a fresh temporary folder with src for the chosen pictures and
 * shoot for the run's photo folder, and many tests list shoot afterwards to prove no extra file
 * was left. Name draws are fixed with scripted(), so the stored names are predictable (a.jpg with
 * draw 0 becomes a0.bmp). HeldPool keeps a one-thread pool busy, so stopping and destroying an
 * import can be tested while pictures still wait. A rename hook on FileGroup and a thread-priority
 * probe check the all-or-none commit and the background priority.
 */
#include "filecommit.h"
#include "import.h"
#include "testsupport/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>
#include <cerrno>
#include <deque>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kf {
namespace {

using test::readFile;
using test::writeFile;

// Red and white lie far apart on every channel, so near() with its tolerance of 12 can tell the
// picture from the white bands even after JPEG loss.
const QRgb kRed = qRgb(220, 20, 20);
const QRgb kWhite = qRgb(255, 255, 255);

// A flat picture of the given size and colour, saved in format ("jpg", "bmp").
QString makePicture(const QString& path, QSize size, QRgb colour = kRed, const char* format = "jpg")
{
    // The picture is one flat colour, so any pixel inside the placed rectangle should show it.
    // Quality 95 still lets JPEG shift colours a little, which is why pixels are compared with
    // near().
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, format, 95)) << path.toStdString();
    return path;
}

// Marks a JPEG as taken with the camera turned (orientation 6: the stored
// picture is shown turned a quarter to the right), as phone cameras do.
void markTurned(const QString& jpeg)
{
    // The block goes in whole. sizeof exif - 1 drops the literal's closing zero, and strlen could
    // not be used because the block holds zero bytes of its own.
    static const char exif[] = "\xFF\xE1\x00\x22"
                               "Exif\0\0"
                               "MM\x00\x2A\x00\x00\x00\x08"
                               "\x00\x01"
                               "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                               "\x00\x00\x00\x00";
    QByteArray bytes = readFile(jpeg);
    // Offset 2 puts the block straight after the file's two-byte start marker. The image data is
    // left as it was, so only the declared orientation changes.
    bytes.insert(2, exif, sizeof exif - 1);
    writeFile(jpeg, bytes);
}

// Compares red, green and blue separately and ignores alpha. For example, (220, 20, 20) and (210,
// 28, 15) differ by 10, 8 and 5 and count as near.
bool near(QRgb a, QRgb b, int tolerance = 12)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Hidden files are listed too, so a leftover temporary or side file of a commit would show up.
// Folders are left out, and the list is sorted by name so it can be compared with a fixed list.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Draws the numbers given, then 0, 1, 2, ...
NumberDraw scripted(std::deque<int> numbers)
{
    // mutable lets the moved-in deque and the counter change between calls. For example,
    // scripted({5, 5}) draws 5, 5, 0, 1, 2 and so on.
    return [numbers = std::move(numbers), next = 0]() mutable {
        if (!numbers.empty()) {
            const int n = numbers.front();
            numbers.pop_front();
            return n;
        }
        return next++;
    };
}

class ImportTest : public ::testing::Test {
protected:
    // A failed ASSERT here stops the test before it runs. The temporary folder and everything in
    // it are removed when the fixture is destroyed.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("src")));
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("shoot")));
    }
    QString src(const QString& name) const { return dir_.filePath(QStringLiteral("src/") + name); }
    QString shoot() const { return dir_.filePath(QStringLiteral("shoot")); }
    QString shot(const QString& name) const { return shoot() + u'/' + name; }

    QTemporaryDir dir_;
};

// ---------------------------------------------------------------------------

TEST(Letterbox, PlacementFollowsTheShapeRule)
{
    struct Case {
        QSize picture;
        QRect placed;
    };
    // Traced through the rule. 480 x 640 is taller, so the width is 480 * 240 / 640 = 180 and left
    // is (320 - 180) / 2 = 70. 333 x 250 counts as taller because 250 * 320 > 333 * 240, yet its
    // width 319.68 rounds to 320. For 101 x 96 the width 252.5 becomes 253 and left 33.5 becomes
    // 33. For 1 x 10000 the width is raised to 1 and left is 319 / 2 = 159.
    const Case cases[] = {
        {{640, 480}, {0, 0, 320, 240}},
        {{4000, 3000}, {0, 0, 320, 240}},
        {{160, 120}, {0, 0, 320, 240}}, // small pictures are enlarged
        {{480, 640}, {70, 0, 180, 240}},
        {{1000, 500}, {0, 40, 320, 160}},
        {{3000, 4000}, {70, 0, 180, 240}},
        {{333, 250}, {0, 0, 320, 240}}, // a hair taller; its width rounds to 320
        {{100, 96}, {35, 0, 250, 240}},
        {{101, 96}, {33, 0, 253, 240}}, // 252.5 rounds up, the left band truncates
        {{1, 96}, {158, 0, 3, 240}},
        {{1, 10000}, {159, 0, 1, 240}}, // never below one pixel
        {{10000, 1}, {0, 119, 320, 1}},
        {{0, 480}, {}},
    };
    for (const Case& c : cases) {
        // The size is streamed so that a failure names its case.
        EXPECT_EQ(letterboxPlacement(c.picture), c.placed) << c.picture.width() << "x" << c.picture.height();
        EXPECT_EQ(importedSize(c.picture), c.placed.size());
    }
}

TEST_F(ImportTest, ConvertsLetterboxedOnWhiteWithItsCleanCopy)
{
    struct Case {
        const char* name;
        QSize size;
        const char* format;
        QRect picture; // where the source's colour is; white elsewhere
        bool turned = false;
    };
    // The upright case is stored 640 x 480 but marked turned, so it is expected at the portrait
    // placement. tiny.JPG checks an upper-case extension and enlargement from 32 x 24.
    const Case cases[] = {
        {"wide.jpg", {640, 480}, "jpg", {0, 0, 320, 240}},
        {"portrait.jpg", {480, 640}, "jpg", {70, 0, 180, 240}},
        {"banner.bmp", {1000, 500}, "bmp", {0, 40, 320, 160}},
        {"tiny.JPG", {32, 24}, "jpg", {0, 0, 320, 240}},
        {"upright.jpg", {640, 480}, "jpg", {70, 0, 180, 240}, true}, // shown 480 x 640
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = makePicture(src(QString::fromLatin1(c.name)), c.size, kRed, c.format);
        if (c.turned)
            markTurned(source);
        const QByteArray before = readFile(source);
        const QString target = shot(QStringLiteral("out_%1.bmp").arg(QString::fromLatin1(c.name)));
        QString error;
        // companion starts out true, so the check proves convertForImport really writes false here
        // and does not just leave the variable alone.
        bool companion = true;
        ASSERT_TRUE(convertForImport(source, target, &error, &companion)) << error.toStdString();
        EXPECT_FALSE(companion);

        const QByteArray stored = readFile(target);
        // A BMP file begins with "BM" and holds its bits per pixel at byte offset 28. The size
        // check keeps that read inside the data.
        ASSERT_GE(stored.size(), 30);
        EXPECT_TRUE(stored.startsWith("BM"));
        EXPECT_EQ(quint8(stored[28]), 24) << "working format is a 24-bit bitmap";
        // None of these sources has a companion, so the clean copy must match the photo byte for
        // byte.
        EXPECT_EQ(readFile(cleanCopy(target)), stored) << "clean copy is the converted picture";
        EXPECT_EQ(readFile(source), before) << "source unchanged";

        const QImage out(target);
        ASSERT_EQ(out.size(), QSize(320, 240));
        const QRect p = c.picture;
        // Inside the picture, on its edges, and the white bands just outside.
        for (const QPoint inside : {p.center(), p.topLeft(), p.bottomRight()})
            EXPECT_TRUE(near(out.pixel(inside), kRed)) << inside.x() << "," << inside.y();
        for (const QPoint outside : {p.topLeft() - QPoint(1, 0), p.topLeft() - QPoint(0, 1),
                 p.bottomRight() + QPoint(1, 0), p.bottomRight() + QPoint(0, 1)}) {
            if (out.rect().contains(outside)) {
                EXPECT_EQ(out.pixel(outside), kWhite) << outside.x() << "," << outside.y();
            }
        }
    }
}

TEST_F(ImportTest, CleanCopyComesFromACompanionOnlyWhenItIsOne)
{
    // An earlier run's photo (composed, here blue) and its clean copy (green).
    QImage cleanPicture(320, 240, QImage::Format_RGB32);
    // The green clean copy is saved once as BMP. A companion that is taken must come through as
    // exactly these bytes.
    cleanPicture.fill(qRgb(0, 200, 0));
    QByteArray cleanBytes;
    {
        const QString tmp = dir_.filePath(QStringLiteral("clean.bmp"));
        ASSERT_TRUE(cleanPicture.save(tmp, "BMP"));
        cleanBytes = readFile(tmp);
    }
    // A valid picture of the wrong size, used to show that only a 320 x 240 companion is taken.
    QImage small(100, 100, QImage::Format_RGB32);
    small.fill(Qt::green);
    QByteArray smallBytes;
    {
        const QString tmp = dir_.filePath(QStringLiteral("small.bmp"));
        ASSERT_TRUE(small.save(tmp, "BMP"));
        smallBytes = readFile(tmp);
    }
    struct Case {
        const char* companionName; // beside Photo3.bmp
        QByteArray content;
        bool taken;
    };
    // In these cases a photo's companion is its file name with .dat added. Photo4's file lies
    // beside Photo3.bmp but belongs to another name.
    const Case cases[] = {
        {"Photo3.bmp.dat", cleanBytes, true},
        {"photo3.BMP.DAT", cleanBytes, true}, // found without regard to case
        {"Photo3.bmp.dat", QByteArray("not a picture"), false},
        {"Photo3.bmp.dat", smallBytes, false}, // not a clean copy's size
        {"Photo4.bmp.dat", cleanBytes, false}, // another photo's
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.companionName);
        // Each case uses a folder of its own, so an earlier case's companion cannot be found by a
        // later one.
        QTemporaryDir folder;
        const QString source
            = makePicture(folder.filePath(QStringLiteral("Photo3.bmp")), {320, 240}, qRgb(0, 0, 200), "bmp");
        writeFile(folder.filePath(QString::fromLatin1(c.companionName)), c.content);
        // Each case gets a distinct target, because convertForImport refuses to replace an
        // existing file.
        const QString target = shot(QStringLiteral("Photo%1.bmp").arg(100 + n++));
        bool companion = false;
        ASSERT_TRUE(convertForImport(source, target, nullptr, &companion));
        EXPECT_EQ(companion, c.taken);
        if (c.taken)
            EXPECT_EQ(readFile(cleanCopy(target)), cleanBytes);
        else
            EXPECT_EQ(readFile(cleanCopy(target)), readFile(target));
        // The source is a BMP, not a lossy JPEG, so the centre pixel can be compared exactly. The
        // photo is always the source picture, whichever clean copy was used.
        EXPECT_EQ(QImage(target).pixel(160, 120), qRgb(0, 0, 200)) << "the photo is the source's picture";
    }
}

TEST_F(ImportTest, FailedConversionLeavesNothingBehind)
{
    // The first file is cut off at 15 bytes and the second is plain text; both are named .jpg.
    writeFile(src(QStringLiteral("broken.jpg")), QByteArray("\xFF\xD8\xFF\xE0 truncated", 15));
    writeFile(src(QStringLiteral("text.jpg")), QByteArray("hello"));
    const QString good = makePicture(src(QStringLiteral("good.jpg")), {64, 48});
    writeFile(shot(QStringLiteral("taken.bmp")), QByteArray("earlier photo"));

    struct Case {
        QString source;
        QString target;
    };
    const Case cases[] = {
        {src(QStringLiteral("broken.jpg")), shot(QStringLiteral("a.bmp"))},
        {src(QStringLiteral("text.jpg")), shot(QStringLiteral("b.bmp"))},
        {src(QStringLiteral("missing.jpg")), shot(QStringLiteral("c.bmp"))},
        {src(QString()), shot(QStringLiteral("d.bmp"))}, // a folder
        {good, dir_.filePath(QStringLiteral("nofolder/e.bmp"))},
        {good, shot(QStringLiteral("taken.bmp"))}, // never replaced
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString() + " -> " + c.target.toStdString());
        QString error;
        EXPECT_FALSE(convertForImport(c.source, c.target, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(cleanCopy(c.target)));
    }
    // Only the earlier file is left, and its contents are untouched. So no failed case wrote a
    // photo, a clean copy or a side file.
    EXPECT_EQ(filesIn(shoot()), QStringList {QStringLiteral("taken.bmp")});
    EXPECT_EQ(readFile(shot(QStringLiteral("taken.bmp"))), QByteArray("earlier photo"));
}

TEST_F(ImportTest, NewNamesNeverTakeAnExistingOrAShotName)
{
    // The existing files cover a match in another case (BEACH8.BMP) and sidecar names
    // (beach9.bmp.dat, beach10.bmp2.dat). Draws 7 to 10 are therefore all taken.
    for (const char* name : {"beach7.bmp", "BEACH8.BMP", "beach9.bmp.dat", "beach10.bmp2.dat"})
        writeFile(shot(QString::fromLatin1(name)), "x");
    struct Case {
        QStringList sources;
        std::deque<int> draws;
        QStringList names;
    };
    // Third case traced: beach takes 5; the second beach draws 5, which is taken, then 6; Beach
    // draws 6, 5 and 6, all taken without regard to case, and then 1. Fourth case: Photo3 with 5
    // gives the shot name Photo35, so 312 is used; Photo0 is allowed because shot names start at
    // 1.
    const Case cases[] = {
        {{"beach.jpg"}, {4711}, {"beach4711.bmp"}},
        // Existing photos and sidecars (any case) are drawn again.
        {{"beach.jpg"}, {7, 8, 9, 10, 11}, {"beach11.bmp"}},
        // Two alike within one import.
        {{"beach.jpg", "beach.jpg", "Beach.jpg"}, {5, 5, 6, 6, 5, 6, 1},
            {"beach5.bmp", "beach6.bmp", "Beach1.bmp"}},
        // Photo35.bmp, photo62.bmp and Photo65.bmp belong to later shots.
        {{"Photo3.bmp", "photo6.bmp", "Photo.jpg"}, {5, 312, 2, 66, 65, 0},
            {"Photo3312.bmp", "photo666.bmp", "Photo0.bmp"}},
        // Draws that keep hitting taken names fall back to trying the numbers in order.
        {{"beach.jpg"}, std::deque<int>(200, 7), {"beach11.bmp"}},
        // Short names keep nothing of the source but the number.
        {{"a.j"}, {42}, {"42.bmp"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pickImportNames(c.sources, shoot(), scripted(c.draws)), c.names)
            << c.sources.join(u' ').toStdString();
    }
}

TEST(ImportStrip, LastPageOfTheTable)
{
    struct Case {
        int photoCount;
        StripView view;
    };
    // The page is (photoCount - 1) / 4 + 1 and its first slot is 4 * (page - 1) + 1. For example,
    // 65 gives page 17, first slot 65 and one photo.
    const Case cases[] = {
        {0, {1, 1, 0}},
        {1, {1, 1, 1}},
        {4, {1, 1, 4}},
        {5, {2, 5, 1}},
        {8, {2, 5, 4}},
        {9, {3, 9, 1}},
        {65, {17, 65, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lastStripPage(c.photoCount), c.view) << c.photoCount;
}

// ---------------------------------------------------------------------------

class ImportRunTest : public ImportTest {
protected:
    // Existing slots carry a template, while imported slots carry none. That lets the tests tell
    // them apart, and the strip page is only worked out when there are photos.
    PhotoTable tableWith(int photos) const
    {
        PhotoTable table;
        for (int k = 1; k <= photos; ++k) {
            table.slot(k).photoPath = photoName(shoot(), k);
            table.slot(k).templatePath = QStringLiteral("t.png");
        }
        table.photoCount = photos;
        table.currentPhoto = photos;
        table.stripPage = photos > 0 ? PhotoTable::stripPageOf(photos) : 1;
        return table;
    }
    QStringList smallPictures(int n) const
    {
        QStringList sources;
        for (int i = 0; i < n; ++i)
            sources.append(makePicture(src(QStringLiteral("p%1.jpg").arg(i)), {64, 48}));
        return sources;
    }
    ImportRequest request(const QStringList& sources, const PhotoTable& table) const
    {
        // With no scripted numbers, draws run 0, 1, 2 and so on, so the n-th new name ends in n -
        // 1.
        return {sources, shoot(), importCapacity(table), scripted({})};
    }
};

TEST_F(ImportRunTest, ThreeIntoARunOfFiveFillSlotsSixToEight)
{
    PhotoTable table = tableWith(5);
    // Comparing with a default PhotoSlot below proves that enterImported clears this stale
    // template.
    table.slot(6).templatePath = QStringLiteral("stale.png"); // left from an earlier photo of the slot
    const QStringList sources {makePicture(src(QStringLiteral("a.jpg")), {640, 480}),
        makePicture(src(QStringLiteral("b.jpg")), {480, 640}),
        makePicture(src(QStringLiteral("c.bmp")), {1000, 500}, kRed, "bmp")};

    PhotoImport import;
    QSignalSpy progress(&import, &PhotoImport::progress);
    QSignalSpy finished(&import, &PhotoImport::finished);
    ASSERT_TRUE(import.start(request(sources, table)));
    EXPECT_EQ(import.total(), 3);
    EXPECT_FALSE(import.start(request(sources, table))) << "one import at a time";
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.size(), 1);
    // Two cores convert at once, yet done still counts 1, 2, 3 in order and total stays 3.
    ASSERT_EQ(progress.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(progress[i][0].toInt(), i + 1);
        EXPECT_EQ(progress[i][1].toInt(), 3);
    }

    ImportResult result = import.takeResult();
    EXPECT_EQ(importReport(result), QString());
    const QStringList stored = result.storedPaths();
    EXPECT_EQ(stored,
        (QStringList {
            shot(QStringLiteral("a0.bmp")), shot(QStringLiteral("b1.bmp")), shot(QStringLiteral("c2.bmp"))}));

    const ImportEntry entry = enterImported(table, result);
    EXPECT_EQ(entry.firstSlot, 6);
    EXPECT_EQ(entry.count, 3);
    EXPECT_EQ(table.photoCount, 8);
    EXPECT_EQ(table.currentPhoto, 8);
    EXPECT_EQ(table.stripPage, 2);
    // Eight photos end on page 2 with slots 5 to 8. Slot 8 sits at strip position 3, so that
    // thumbnail gets the focus.
    EXPECT_EQ(entry.strip, (StripView {2, 5, 4}));
    EXPECT_EQ(entry.currentPhoto, 8);
    EXPECT_EQ(entry.focusPosition(), 3);
    for (int k = 6; k <= 8; ++k) {
        PhotoSlot expected;
        expected.photoPath = stored[k - 6];
        EXPECT_EQ(table.slot(k), expected) << k;
        EXPECT_TRUE(QFileInfo::exists(cleanCopy(stored[k - 6])));
    }
    EXPECT_EQ(table.slot(5).photoPath, photoName(shoot(), 5));
}

TEST_F(ImportRunTest, UnreadableAndSurplusPicturesAreSkippedAndNamed)
{
    // Seven entries minus the empty one leave six. Four slots are free, so the first four
    // pictures, broken.jpg among them, use up the room. four.jpg and five.jpg become NoRoom even
    // though only three photos are stored.
    PhotoTable table = tableWith(61); // four slots free
    writeFile(src(QStringLiteral("broken.jpg")), "not a picture");
    QStringList sources {makePicture(src(QStringLiteral("one.jpg")), {64, 48}),
        src(QStringLiteral("broken.jpg")), QString(), makePicture(src(QStringLiteral("two.jpg")), {48, 64}),
        makePicture(src(QStringLiteral("three.jpg")), {80, 40}),
        makePicture(src(QStringLiteral("four.jpg")), {64, 48}),
        makePicture(src(QStringLiteral("five.jpg")), {64, 48})};

    ImportResult result = importPictures(request(sources, table));
    ASSERT_EQ(result.outcomes.size(), 6u) << "the empty entry is dropped";
    const ImportStatus expected[] = {ImportStatus::Stored, ImportStatus::Unreadable, ImportStatus::Stored,
        ImportStatus::Stored, ImportStatus::NoRoom, ImportStatus::NoRoom};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(result.outcomes[i].status, expected[i]) << i;
    EXPECT_FALSE(result.outcomes[1].error.isEmpty());
    // Three photos and three clean copies make six files.
    EXPECT_EQ(filesIn(shoot()).size(), 6) << "three photos and their clean copies, nothing else";

    const QString report = importReport(result);
    EXPECT_TRUE(report.contains(QString::fromUtf8(kImportPartialText).arg(3).arg(2))) << report.toStdString();
    EXPECT_TRUE(report.contains(QString::fromUtf8(kImportUnreadableText) + QStringLiteral("\nbroken.jpg")))
        << report.toStdString();

    // Slots 62 to 64 are filled and slot 65 stays free, because its room was spent on the
    // unreadable picture.
    const ImportEntry entry = enterImported(table, result);
    EXPECT_EQ(entry.firstSlot, 62);
    EXPECT_EQ(entry.count, 3);
    EXPECT_EQ(table.photoCount, 64);
    EXPECT_EQ(table.slot(64).photoPath, result.outcomes[3].stored);
    EXPECT_TRUE(table.slot(65).isFree());
}

TEST_F(ImportRunTest, AFullTableImportsNothingAndSaysSo)
{
    PhotoTable table = tableWith(kPhotoSlots);
    const PhotoTable before = table;
    const QStringList sources {makePicture(src(QStringLiteral("one.jpg")), {64, 48})};

    PhotoImport import;
    QSignalSpy finished(&import, &PhotoImport::finished);
    ASSERT_TRUE(import.start(request(sources, table)));
    EXPECT_EQ(import.total(), 0);
    ASSERT_TRUE(finished.wait(5000));
    ImportResult result = import.takeResult();
    EXPECT_EQ(importReport(result), QString::fromUtf8(kImportFullText));
    EXPECT_EQ(enterImported(table, result).count, 0);
    EXPECT_EQ(filesIn(shoot()), QStringList());
    for (int k = 1; k <= kPhotoSlots; ++k)
        EXPECT_EQ(table.slot(k), before.slot(k));
    EXPECT_EQ(table.photoCount, kPhotoSlots);
    EXPECT_EQ(table.stripPage, before.stripPage);
}

TEST_F(ImportRunTest, EntryKeepsTheTableAgreeingWithTheFolder)
{
    // After the import the table is replaced by one with 64 photos, so only one slot is left.
    // Outcome 0 loses its file, outcome 1 goes into slot 65, and outcome 2 no longer fits.
    PhotoTable table = tableWith(60);
    ImportResult result = importPictures(request(smallPictures(3), table));
    ASSERT_EQ(result.count(ImportStatus::Stored), 3);
    const QString gone = result.outcomes[0].stored;
    const QString surplus = result.outcomes[2].stored;

    QFile::remove(gone); // removed by another handler meanwhile
    table = tableWith(64); // photos were shot meanwhile
    const ImportEntry entry = enterImported(table, result);
    EXPECT_EQ(entry.count, 1);
    EXPECT_EQ(table.photoCount, 65);
    EXPECT_EQ(table.slot(65).photoPath, result.outcomes[1].stored);
    EXPECT_EQ(result.outcomes[0].status, ImportStatus::WriteFailed);
    EXPECT_EQ(result.outcomes[2].status, ImportStatus::NoRoom);
    for (const QString& path : {gone, surplus}) {
        EXPECT_FALSE(QFileInfo::exists(path));
        // Only the photo itself was removed above, so its clean copy being gone shows that
        // enterImported deleted it.
        EXPECT_FALSE(QFileInfo::exists(cleanCopy(path)));
    }
    EXPECT_EQ(filesIn(shoot()).size(), 2) << "the entered photo and its clean copy";
}

TEST_F(ImportRunTest, OnlyTheFirstSixtyFourOfASelectionAreTaken)
{
    // 70 copies of one path: an empty table has 65 free slots, but only the first 64 entries are
    // taken. A tiny 8 x 6 picture keeps the run short.
    const QString picture = makePicture(src(QStringLiteral("p.jpg")), {8, 6});
    const QStringList sources(70, picture);
    const ImportResult result = importPictures(request(sources, PhotoTable {}));
    EXPECT_EQ(result.outcomes.size(), std::size_t(kImportSelectionLimit));
    EXPECT_EQ(result.beyondLimit, 6);
    EXPECT_EQ(result.count(ImportStatus::Stored), 64);
    QStringList names = result.storedPaths();
    names.removeDuplicates();
    // Every entry has the same source name, so each one must have drawn again past the names
    // earlier in the list.
    EXPECT_EQ(names.size(), 64) << "every picture under a name of its own";
}

// A pool whose only thread is held until release(), so that pictures are
// still waiting when the import is stopped.
class HeldPool {
public:
    // The first task waits on the semaphore and holds the only thread, so the import's pictures
    // queue behind it. release() must be called before destruction, or waitForDone never returns.
    HeldPool()
    {
        pool.setMaxThreadCount(1);
        pool.start([this] { gate.acquire(); });
    }
    ~HeldPool() { pool.waitForDone(); }
    void release() { gate.release(); }
    QThreadPool pool;
    QSemaphore gate;
};

TEST_F(ImportRunTest, StoppingLeavesTheWaitingPicturesUntouched)
{
    // cancel() comes before release(), while all five pictures are still waiting. So all five
    // become Cancelled, nothing is written and the report says 0 were imported.
    const QStringList sources = smallPictures(5);
    HeldPool held;
    PhotoImport import(nullptr, &held.pool);
    QSignalSpy finished(&import, &PhotoImport::finished);
    ASSERT_TRUE(import.start(request(sources, PhotoTable {})));
    import.cancel();
    held.release();
    ASSERT_TRUE(finished.wait(5000));
    ImportResult result = import.takeResult();
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.count(ImportStatus::Cancelled), 5);
    EXPECT_EQ(filesIn(shoot()), QStringList());
    EXPECT_EQ(importReport(result), QString::fromUtf8(kImportCancelledText).arg(0));
    PhotoTable table;
    EXPECT_EQ(enterImported(table, result).count, 0);
    // A default table stays as it was: nothing stored means nothing is entered.
    EXPECT_EQ(table.currentPhoto, 1);
    EXPECT_EQ(table.stripPage, 1);
}

TEST_F(ImportRunTest, DestroyingARunningImportWaitsAndKeepsFilesWhole)
{
    const QStringList sources = smallPictures(4);
    HeldPool held;
    {
        // The import is destroyed right after the gate opens, while pictures may still be
        // converting. Its destructor cancels the rest and waits for those already running.
        PhotoImport import(nullptr, &held.pool);
        ASSERT_TRUE(import.start(request(sources, PhotoTable {})));
        held.release();
    }
    held.pool.waitForDone();
    QCoreApplication::processEvents(); // late reports must find nothing to touch
    for (const QString& name : filesIn(shoot())) {
        if (!name.endsWith(u".dat")) {
            // Names are listed without a folder, so shot() rebuilds the full path of each clean
            // copy. Every photo must have its clean copy, whether it finished or was stopped.
            EXPECT_TRUE(QFileInfo::exists(shot(cleanCopy(name)))) << name.toStdString();
        }
    }
}

TEST_F(ImportTest, PhotoAndCleanCopyAreWrittenAllOrNone)
{
    const QString source = makePicture(src(QStringLiteral("a.jpg")), {64, 48});
    int renames = 0;
    // The second rename fails, so one file of the group is already in place when the other fails.
    // The empty listing then shows that the first one was taken back.
    FileGroup::setRenameForTesting([&renames](const QString& from, const QString& to) {
        if (++renames == 2)
            return false;
        return QFile::rename(from, to);
    });
    QString error;
    const bool ok = convertForImport(source, shot(QStringLiteral("a1.bmp")), &error);
    // The hook is cleared before the checks, so it cannot carry over into other tests.
    FileGroup::setRenameForTesting({});
    EXPECT_FALSE(ok);
    EXPECT_GE(renames, 2);
    EXPECT_EQ(filesIn(shoot()), QStringList()) << "no photo without its clean copy, no side file";
}

TEST_F(ImportRunTest, ConvertsAtALowerPriorityThanTheWindow)
{
    // The pool's one thread converts, then reports the priority it runs at.
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    // Expiry -1 keeps the single thread alive, so the probe below runs on the very thread that
    // converted.
    pool.setExpiryTimeout(-1);
    const ImportResult result = importPictures(request(smallPictures(2), PhotoTable {}), &pool);
    ASSERT_EQ(result.count(ImportStatus::Stored), 2);
    std::atomic<int> nice {-100};
    pool.start([&nice] {
        errno = 0;
        // With a thread id, getpriority reports that thread's own nice value. The starting value
        // -100 lies outside the valid range, so a probe that never ran would fail the check.
        nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
    });
    pool.waitForDone();
    // A higher nice value means a lower priority, so the worker must be above the calling thread's
    // value.
    EXPECT_GT(nice.load(), ::getpriority(PRIO_PROCESS, 0));
}

} // namespace
} // namespace kf
