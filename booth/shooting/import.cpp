/*
 * Brings outside pictures into the shoot folder as photos. Each source is letterboxed on white to
 * the import size and encoded. It is then written together with its clean copy as one committed
 * file group; the clean copy is a matching companion left beside the source, or else the same
 * bytes. pickImportNames chooses free numbered names before conversion, and PhotoImport converts
 * the pictures on a background batch, each item writing only its own outcome. enterImported then
 * places the stored photos in the next table slots, and importReport turns the outcomes into the
 * user's message.
 */
#include "import.h"

#include "filecommit.h"
#include "imageio.h"
#include "picture.h"
#include "strippager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <exception>

namespace kf {
namespace {

void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

// a * b / c to the nearest integer (halves upward), for positive values.
int roundedRatio(qint64 a, qint64 b, qint64 c)
{
    // Adding c before dividing by 2c rounds halves up. For example, a=5, b=240, c=320 gives
    // (2400+320)/640 = 4, where the exact 3.75 rounds to 4.
    return int((2 * a * b + c) / (2 * c));
}

// The clean copy an earlier run left beside source: source + ".dat", found
// without regard to case. Empty when there is none.
QString findCompanion(const QString& source)
{
    // The exact name is tried first; the case-insensitive directory scan runs only when that name
    // is missing.
    const QString exact = cleanCopy(source);
    if (QFileInfo(exact).isFile())
        return exact;
    const QFileInfo info(source);
    const QString wanted = cleanCopy(info.fileName());
    const QDir dir = info.dir();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

// The companion's bytes when it is a clean copy of ours: a readable
// 320 x 240 picture. Empty otherwise.
QByteArray companionBytes(const QString& source)
{
    const QString companion = findCompanion(source);
    if (companion.isEmpty())
        return {};
    // The size is checked before reading, so an oversized file is never read in full.
    constexpr qint64 kLargestCleanCopy = 1 << 20; // a 320 x 240 bitmap is 230,454 bytes
    QFile file(companion);
    if (file.size() > kLargestCleanCopy || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const QImage image = QImage::fromData(bytes);
    // Only a picture of exactly kImportSize counts. Otherwise the caller makes the clean copy from
    // the new photo instead.
    if (image.isNull() || image.size() != kImportSize)
        return {};
    return bytes;
}

// The picture at source, letterboxed on white at 320 x 240. Null (with
// *error) when the source cannot be read.
QImage letterboxed(const QString& source, QString* error)
{
    if (!QFileInfo(source).isFile()) { // a folder, a device or a pipe would never end
        setError(error, QStringLiteral("%1 is not a picture file").arg(source));
        return {};
    }
    QImage picture;
    QRect place;
    const QSize stored = imageSize(source);
    // When the header gives a size, the picture is decoded already scaled to its placement, so a
    // huge file is never held at full size. Otherwise it is decoded whole and placed by its real
    // size.
    if (stored.isValid()) {
        // Decoded at (about) the size it is shown at; the exact size follows.
        place = letterboxPlacement(stored);
        picture = loadScaled(source, place.size(), error);
    } else {
        picture = loadImage(source, error);
        if (!picture.isNull())
            place = letterboxPlacement(picture.size());
    }
    if (picture.isNull())
        return {};
    // A scaled decode may come back near, but not at, the wanted size, so it is scaled exactly
    // here.
    if (picture.size() != place.size())
        picture = picture.scaled(place.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage canvas(kImportSize, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(place.topLeft(), picture); // transparent parts show the white
    painter.end();
    return canvas;
}

ImportStatus convert(const QString& source, const QString& target, QString* error, bool* usedCompanion)
{
    if (usedCompanion)
        *usedCompanion = false;
    if (target.isEmpty()) {
        setError(error, QStringLiteral("no target name"));
        return ImportStatus::WriteFailed;
    }
    const QString targetClean = cleanCopy(target);
    // Either half already existing refuses the write, so an existing photo or clean copy is never
    // overwritten.
    if (QFileInfo::exists(target) || QFileInfo::exists(targetClean)) {
        setError(error, QStringLiteral("%1 exists already").arg(target));
        return ImportStatus::WriteFailed;
    }
    const QImage photo = letterboxed(source, error);
    if (photo.isNull())
        return ImportStatus::Unreadable;
    const QByteArray companion = companionBytes(source);

    // The photo and its clean copy go in together or not at all.
    const QByteArray bytes = encodeImage(Picture(photo).image(), kSaveTypeWorking, error);
    if (bytes.isEmpty())
        return ImportStatus::WriteFailed;
    FileGroup files;
    files.add(target, bytes);
    // Without a usable companion, the clean copy gets the photo's own bytes.
    files.add(targetClean, companion.isEmpty() ? bytes : companion);
    if (!files.commit(error))
        return ImportStatus::WriteFailed;
    // Set only after the commit succeeds, so a failed write leaves usedCompanion false.
    if (usedCompanion)
        *usedCompanion = !companion.isEmpty();
    // On success any text left in error by earlier steps is cleared.
    if (error)
        error->clear();
    return ImportStatus::Stored;
}

// Shot photos are named Photo1.bmp .. Photo65.bmp; name is case-folded.
bool isShotName(const QString& name)
{
    // Compared lowercase, so callers pass a case-folded name.
    static const QString prefix = QStringLiteral("photo");
    static const QString suffix = QStringLiteral(".bmp");
    if (!name.startsWith(prefix) || !name.endsWith(suffix))
        return false;
    const QStringView digits
        = QStringView(name).mid(prefix.size(), name.size() - prefix.size() - suffix.size());
    // One or two digits with no leading zero: photo7.bmp and photo65.bmp pass this test, while
    // photo07.bmp and photo100.bmp do not. PhotoTable::validSlot then decides on the number
    // itself.
    if (digits.isEmpty() || digits.size() > 2 || digits.front() == u'0')
        return false;
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok && PhotoTable::validSlot(n);
}

} // namespace

// ---------------------------------------------------------------------------

QRect letterboxPlacement(QSize picture)
{
    // An empty size gives a null rectangle. Aspect ratios are compared by cross-multiplying in 64
    // bits, so there is no division and no overflow. A relatively taller picture fills the height
    // and is centred across; a wider one fills the width and is centred down. For example, 1000 x
    // 1000 at 320 x 240 gives width 1000*240/1000 = 240, placed at x = 40. The clamp keeps even a
    // very thin picture at least 1 pixel wide.
    if (picture.isEmpty())
        return {};
    const qint64 w = picture.width();
    const qint64 h = picture.height();
    if (h * kImportWidth == w * kImportHeight)
        return QRect(QPoint(0, 0), kImportSize);
    if (h * kImportWidth > w * kImportHeight) { // relatively taller
        const int width = std::clamp(roundedRatio(w, kImportHeight, h), 1, kImportWidth);
        return QRect((kImportWidth - width) / 2, 0, width, kImportHeight);
    }
    const int height = std::clamp(roundedRatio(h, kImportWidth, w), 1, kImportHeight);
    return QRect(0, (kImportHeight - height) / 2, kImportWidth, height);
}

QSize importedSize(QSize picture)
{
    return letterboxPlacement(picture).size();
}

bool convertForImport(const QString& source, const QString& target, QString* error, bool* usedCompanion)
{
    return convert(source, target, error, usedCompanion) == ImportStatus::Stored;
}

NumberDraw systemNumberDraw()
{
    // bounded(n) draws from 0 to n-1, so the + 1 makes kImportNumberMax itself a possible draw.
    return [] { return int(QRandomGenerator::global()->bounded(kImportNumberMax + 1)); };
}

QStringList pickImportNames(
    const QStringList& sourceNames, const QString& shootFolder, const NumberDraw& draw)
{
    constexpr int kRandomTries = 64;
    constexpr int kNumbers = kImportNumberMax + 1;
    QSet<QString> taken;
    // Every entry counts as taken, including folders and hidden files, and all are compared
    // case-folded.
    const QStringList existing
        = QDir(shootFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& entry : existing)
        taken.insert(entry.toCaseFolded());
    // A name is free only if it is not shaped like a shot photo name, and neither it nor its
    // clean, placed or colour-backup name exists.
    const auto isFree = [&taken](const QString& name) {
        const QString folded = name.toCaseFolded();
        return !isShotName(folded) && !taken.contains(folded) && !taken.contains(cleanCopy(folded))
            && !taken.contains(placedCopy(folded)) && !taken.contains(colourBackup(folded));
    };
    // A null draw falls back to the system generator.
    const NumberDraw& numbers = draw ? draw : systemNumberDraw();

    QStringList names;
    names.reserve(sourceNames.size());
    for (const QString& source : sourceNames) {
        QString chosen;
        int number = 0;
        // Up to 64 random numbers are tried first. If none gives a free name, the numbers after
        // the last draw are tried in turn, wrapping past kImportNumberMax to 0, so every number is
        // checked before the name is left empty.
        for (int i = 0; i < kRandomTries && chosen.isEmpty(); ++i) {
            // The draw is clamped, so an out-of-range draw still gives a name within the
            // numbering.
            number = std::clamp(numbers(), 0, kImportNumberMax);
            const QString candidate = importName(source, number);
            if (isFree(candidate))
                chosen = candidate;
        }
        for (int i = 1; i < kNumbers && chosen.isEmpty(); ++i) {
            const QString candidate = importName(source, (number + i) % kNumbers);
            if (isFree(candidate))
                chosen = candidate;
        }
        // A chosen name is marked taken, so two sources in one batch never get the same name. An
        // empty entry means no number was free.
        if (!chosen.isEmpty())
            taken.insert(chosen.toCaseFolded());
        names.append(chosen);
    }
    return names;
}

int importCapacity(const PhotoTable& table)
{
    // The free slots left, clamped so that an out-of-range photoCount never gives a negative or
    // oversized capacity.
    return std::clamp(kPhotoSlots - table.photoCount, 0, kPhotoSlots);
}

int ImportResult::count(ImportStatus status) const
{
    return int(std::count_if(
        outcomes.begin(), outcomes.end(), [status](const ImportOutcome& o) { return o.status == status; }));
}

QStringList ImportResult::storedPaths() const
{
    QStringList paths;
    for (const ImportOutcome& o : outcomes) {
        if (o.status == ImportStatus::Stored)
            paths.append(o.stored);
    }
    return paths;
}

StripView lastStripPage(int photoCount)
{
    // The last page's number, its first item and the count of items on it.
    const int page = kStripPager.lastPage(photoCount);
    return {page, kStripPager.firstOf(page), kStripPager.itemsOn(page, photoCount)};
}

ImportEntry enterImported(PhotoTable& table, ImportResult& result)
{
    ImportEntry entry;
    // Slots count from 1, and imports go after the last photo.
    int next = std::max(table.photoCount, 0) + 1;
    for (ImportOutcome& o : result.outcomes) {
        if (o.status != ImportStatus::Stored)
            continue;
        // A photo whose file or clean copy has gone since conversion is dropped with both halves
        // removed, so a photo and its clean copy always exist together.
        if (!QFileInfo::exists(o.stored) || !QFileInfo::exists(cleanCopy(o.stored))) {
            QFile::remove(cleanCopy(o.stored)); // whichever half is left
            QFile::remove(o.stored);
            o.stored.clear();
            o.status = ImportStatus::WriteFailed;
            o.error = QStringLiteral("the stored photo has been removed");
            continue;
        }
        if (!PhotoTable::validSlot(next)) {
            // The table filled up meanwhile: the picture is not kept, so no
            // file is left that the table does not know of.
            QFile::remove(cleanCopy(o.stored));
            QFile::remove(o.stored);
            o.stored.clear();
            o.status = ImportStatus::NoRoom;
            o.error = QStringLiteral("no free slot");
            continue;
        }
        PhotoSlot& slot = table.slot(next);
        slot = PhotoSlot {};
        slot.photoPath = o.stored;
        if (entry.count == 0)
            entry.firstSlot = next;
        ++entry.count;
        ++next;
    }
    // When nothing was entered, the table is left untouched.
    if (entry.count == 0)
        return entry;
    // The last imported photo becomes current, and the strip moves to the page that shows it.
    table.photoCount = next - 1;
    table.currentPhoto = table.photoCount;
    entry.strip = lastStripPage(table.photoCount);
    table.stripPage = entry.strip.page;
    entry.currentPhoto = table.currentPhoto;
    return entry;
}

QString importReport(const ImportResult& result)
{
    QStringList parts;
    const int stored = result.count(ImportStatus::Stored);
    const int noRoom = result.count(ImportStatus::NoRoom);
    if (noRoom > 0) {
        // When every outcome is NoRoom, the full-table text replaces the stored and not-stored
        // counts.
        const bool noneTried = noRoom == int(result.outcomes.size());
        parts.append(noneTried ? QString::fromUtf8(kImportFullText)
                               : QString::fromUtf8(kImportPartialText).arg(stored).arg(noRoom));
    }
    const auto listNames = [&](ImportStatus status, const char* heading) {
        QStringList names;
        for (const ImportOutcome& o : result.outcomes) {
            if (o.status == status)
                names.append(QFileInfo(o.source).fileName());
        }
        if (!names.isEmpty())
            parts.append(QString::fromUtf8(heading) + u'\n' + names.join(u'\n'));
    };
    listNames(ImportStatus::Unreadable, kImportUnreadableText);
    listNames(ImportStatus::WriteFailed, kImportWriteFailedText);
    // The cancel note appears only when the cancel actually left some picture unconverted.
    if (result.cancelled && result.count(ImportStatus::Cancelled) > 0)
        parts.append(QString::fromUtf8(kImportCancelledText).arg(stored));
    return parts.join(QStringLiteral("\n\n"));
}

// ---------------------------------------------------------------------------

// One import in flight, shared by the object and the batch's items.
struct PhotoImport::Run {
    std::vector<ImportOutcome> outcomes;
    std::vector<QString> targets; // per outcome; set for the pictures to convert
    std::vector<int> work; // indices of the pictures to convert
    // Sources dropped for being past kImportSelectionLimit; they get no outcome at all.
    int beyondLimit = 0;
    // Atomic because the main thread sets it while items run on the pool.
    std::atomic<bool> cancelled {false};

    // Converts picture work[item]; runs on a background thread.
    void convertItem(int item)
    {
        const int index = work[std::size_t(item)];
        ImportOutcome& o = outcomes[std::size_t(index)];
        // Checked before converting, so a cancel stops items that have not begun. An item already
        // converting finishes its picture.
        if (cancelled)
            return; // stays Cancelled
        try {
            QString error;
            bool companion = false;
            o.status = convert(o.source, targets[std::size_t(index)], &error, &companion);
            o.error = error;
            o.usedCompanion = companion;
            if (o.status == ImportStatus::Stored)
                o.stored = targets[std::size_t(index)];
        } catch (const std::exception& e) { // out of memory on a huge picture
            o.status = ImportStatus::Unreadable;
            o.error = QString::fromLocal8Bit(e.what());
        }
    }
};

PhotoImport::PhotoImport(QObject* parent, QThreadPool* pool)
    : QObject(parent)
    , batch_(nullptr, pool)
{
    connect(&batch_, &BackgroundBatch::progress, this, [this](int done, int total) {
        if (!running_)
            return; // a late report of a run already finished by wait()
        reported_ = done;
        emit progress(done, total);
    });
    // finish is reached either here, when the batch ends, or from wait(). The running_ check turns
    // the second arrival into a no-op.
    connect(&batch_, &BackgroundBatch::finished, this, &PhotoImport::finish);
}

PhotoImport::~PhotoImport()
{
    // The destructor cancels and then waits, so no item is still running once the batch is gone.
    if (run_)
        run_->cancelled = true;
    batch_.cancel();
    batch_.waitForFinished();
}

bool PhotoImport::isRunning() const
{
    return running_;
}

int PhotoImport::total() const
{
    return run_ ? int(run_->work.size()) : 0;
}

int PhotoImport::done() const
{
    return reported_;
}

bool PhotoImport::start(const ImportRequest& request)
{
    // Only one import runs at a time. A batch still busy after its run was finished by wait() also
    // refuses a new start.
    if (running_ || batch_.isRunning())
        return false;
    auto run = std::make_shared<Run>();
    QStringList taken;
    // Empty sources are skipped and do not count toward the selection limit.
    for (const QString& source : request.sources) {
        if (source.isEmpty())
            continue;
        if (taken.size() < kImportSelectionLimit)
            taken.append(source);
        else
            ++run->beyondLimit;
    }
    // Only the first capacity pictures are converted, and the rest are marked NoRoom. For example,
    // 10 sources with capacity 3 convert items 0 to 2 and mark 7 as NoRoom.
    const int converting = std::clamp(request.capacity, 0, int(taken.size()));
    run->outcomes.resize(std::size_t(taken.size()));
    run->targets.resize(std::size_t(taken.size()));
    QStringList fileNames;
    for (qsizetype i = 0; i < taken.size(); ++i) {
        ImportOutcome& o = run->outcomes[std::size_t(i)];
        o.source = taken[i];
        if (i < converting) {
            fileNames.append(QFileInfo(taken[i]).fileName());
        } else {
            o.status = ImportStatus::NoRoom;
            o.error = QStringLiteral("no free slot");
        }
    }
    // fileNames holds only the pictures to convert, so names[i] matches outcome i for every i
    // below converting.
    const QStringList names = pickImportNames(fileNames, request.shootFolder, request.draw);
    for (int i = 0; i < converting; ++i) {
        if (names[i].isEmpty()) {
            run->outcomes[std::size_t(i)].status = ImportStatus::WriteFailed;
            run->outcomes[std::size_t(i)].error = QStringLiteral("no free name");
            continue;
        }
        run->targets[std::size_t(i)] = QDir(request.shootFolder).filePath(names[i]);
        run->work.push_back(i);
    }

    run_ = run;
    result_ = {};
    reported_ = 0;
    running_ = true;
    // With nothing to convert, finish is queued rather than called, so finished is emitted after
    // start returns, as with a real batch. The run check stops a stale queued call from finishing
    // a later run.
    if (run->work.empty()) {
        QMetaObject::invokeMethod(
            this,
            [this, run] {
                if (run == run_)
                    finish();
            },
            Qt::QueuedConnection);
        return true;
    }
    // The batch runs below the window's priority; each item touches only its
    // own outcome.
    batch_.start(int(run->work.size()), [run](int item) { run->convertItem(item); });
    return true;
}

void PhotoImport::cancel()
{
    if (!running_)
        return;
    run_->cancelled = true;
    batch_.cancel();
}

void PhotoImport::wait()
{
    if (!running_)
        return;
    batch_.waitForFinished();
    // Everything is reported as done here, because progress signals arriving after the run is
    // finished are ignored.
    reported_ = total();
    finish();
}

void PhotoImport::finish()
{
    if (!running_)
        return;
    // Waiting again means the outcomes are moved only once no item can still write them.
    batch_.waitForFinished();
    result_.outcomes = std::move(run_->outcomes);
    result_.beyondLimit = run_->beyondLimit;
    // Cancelled when either cancel() set the flag or the batch itself reports a cancel.
    result_.cancelled = run_->cancelled || batch_.wasCancelled();
    running_ = false;
    emit finished();
}

ImportResult importPictures(const ImportRequest& request, QThreadPool* pool)
{
    // A local importer, started and then waited on, so the call returns only after the whole
    // import is done. A queued finish for an empty run is dropped with the object.
    PhotoImport import(nullptr, pool);
    import.start(request);
    import.wait();
    return import.takeResult();
}

} // namespace kf
