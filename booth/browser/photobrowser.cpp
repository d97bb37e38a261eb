/*
 * Keeps one customer session's browser state and turns the window's forwarded events into state
 * changes and signals. setFolder lists a folder's pictures and builds parallel per-index keys,
 * angles and pick flags. The scroll, hover, pick and band methods move indices over those arrays.
 * Adding collects indices into AddTask records that a BackgroundBatch turns into upload copies,
 * and finishAdding appends the good copies to the list and their keys to listedKeys_, which is
 * what makes a label Listed. open resets everything and recreates the upload folder; close stops
 * adding and removes the folder.
 */
#include "photobrowser.h"

#include "backgroundbatch.h"
#include "browsergrid.h"
#include "picturefiles.h"
#include "shell/cleanup.h"
#include "shell/prompts.h"
#include "uploadcopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kf::browser {
namespace {

// Title shared by both warning prompts below: pictures that failed to add, and a copy that could
// not be deleted.
const QString kTipTitle = QStringLiteral("温馨提示");

} // namespace

// Only stores its arguments; prompts_ is a reference, so the Prompts object must outlive this
// browser.
PhotoBrowser::PhotoBrowser(const QString& uploadFolder, Prompts& prompts, QObject* parent)
    : QObject(parent)
    , uploadFolder_(uploadFolder)
    , prompts_(prompts)
{
}

PhotoBrowser::~PhotoBrowser()
{
    // A running add is cancelled and waited for so no worker is still copying when addBatch_ is
    // destroyed; finishAdding is not called, so those copies never reach the list.
    if (addBatch_) {
        addBatch_->cancel();
        addBatch_->waitForFinished();
    }
}

void PhotoBrowser::open()
{
    // Removing first and then creating gives a folder without a previous session's copies; a
    // failed create is only logged and open carries on.
    removeUploadFolder(uploadFolder_, true);
    if (!QDir().mkpath(uploadFolder_))
        qWarning("photo browser: cannot create the upload folder %s", qPrintable(uploadFolder_));
    // The bytes still present right after recreating the folder, subtracted in updateCounter so
    // the counter reflects only this session's copies.
    baseSize_ = folderSize(uploadFolder_);
    list_.clear();
    listedKeys_.clear();
    counter_.clear();
    folder_.clear();
    names_.clear();
    keys_.clear();
    angles_.clear();
    picked_.clear();
    scroll_ = 0;
    hover_ = -1;
    pick_ = -1;
    caught_.clear();
    bandShown_ = false;
    emit gridChanged();
    emit listChanged();
}

void PhotoBrowser::close()
{
    // Adding is stopped before the folder is removed so no worker writes a new copy into it
    // afterwards.
    if (addBatch_) {
        addBatch_->cancel();
        addBatch_->waitForFinished();
        addBatch_.reset();
        addTasks_.reset();
    }
    bandShown_ = false;
    removeUploadFolder(uploadFolder_, true);
    // The existence check only logs; close returns normally either way.
    if (QFileInfo::exists(uploadFolder_))
        qWarning("photo browser: the upload folder %s could not be removed", qPrintable(uploadFolder_));
}

// ---- the folder ----

void PhotoBrowser::setFolder(const QString& folder)
{
    // keys_, angles_ and picked_ are rebuilt parallel to names_, so every index below fileCount()
    // is valid in all three; a folder of 14 photos gives indices 0..13 in natural order.
    folder_ = folder;
    names_ = listPictures(folder);
    const int n = fileCount();
    keys_.resize(n);
    // Each key is computed once here, so mark() and startAdding compare a picture with listedKeys_
    // without touching the file system.
    for (int i = 0; i < n; ++i)
        keys_[i] = copyKey(path(i));
    angles_.fill(0, n);
    picked_.fill(false, n);
    pick_ = -1;
    caught_.clear();
    hover_ = -1;
    bandShown_ = false;
    // The old scroll value is kept but clamped: value 10 with a new folder of 14 pictures has
    // maximum 2, so the grid starts at 2. Picks are cleared because indices now name other files.
    scroll_ = clampScroll(scroll_, n);
    emit gridChanged();
    emit marksChanged();
    emit bandChanged();
}

QString PhotoBrowser::path(int index) const
{
    // Out-of-range indices, including the -1 of no hover or no pick, give an empty path.
    if (index < 0 || index >= fileCount())
        return {};
    return joinPath(folder_, names_.at(index));
}

int PhotoBrowser::angle(int index) const
{
    // Checked against angles_, which setFolder keeps at fileCount() entries; 0 outside.
    return index >= 0 && index < angles_.size() ? angles_.at(index) : 0;
}

Mark PhotoBrowser::mark(int index) const
{
    if (index < 0 || index >= fileCount())
        return Mark::Plain;
    // Listed is tested before the pick flag, so a listed picture shows Listed whatever picked_
    // holds.
    if (listedKeys_.contains(keys_.at(index)))
        return Mark::Listed;
    return picked_.at(index) ? Mark::Picked : Mark::Plain;
}

// ---- the grid ----

int PhotoBrowser::scrollMaximum() const
{
    return browser::scrollMaximum(fileCount());
}

void PhotoBrowser::scrollTo(int value)
{
    // Clamped to 0..scrollMaximum; an unchanged result emits nothing, and a real scroll drops the
    // hover because the hovered cell now shows a different picture.
    const int v = clampScroll(value, fileCount());
    if (v == scroll_)
        return;
    scroll_ = v;
    hover_ = -1;
    emit gridChanged();
}

int PhotoBrowser::shownTo() const
{
    // One past the last shown index: with 14 pictures and scroll 2 pictures 2..13 fill the page;
    // with 5 pictures and scroll 0 it is 5, leaving 7 cells empty.
    return std::min(scroll_ + kPageSize, fileCount());
}

// ---- hover tools ----

void PhotoBrowser::hover(int index)
{
    // Anything outside the folder's indices becomes -1, which turnLeft and turnRight treat as
    // nothing hovered.
    hover_ = (index >= 0 && index < fileCount()) ? index : -1;
}

void PhotoBrowser::turnLeft()
{
    if (hover_ < 0)
        return;
    // Three left turns from 0 give 90, 180 and 270, a fourth gives 0 again; a right turn from 0
    // gives -90.
    angles_[hover_] = browser::turnLeft(angles_[hover_]);
    emit angleChanged(hover_);
}

void PhotoBrowser::turnRight()
{
    if (hover_ < 0)
        return;
    angles_[hover_] = browser::turnRight(angles_[hover_]);
    emit angleChanged(hover_);
}

// ---- picking and the band ----

void PhotoBrowser::clearPicks()
{
    // Resets the single pick, every pick flag and the band's catch together; callers emit
    // marksChanged themselves.
    picked_.fill(false);
    pick_ = -1;
    caught_.clear();
}

void PhotoBrowser::pick(int index)
{
    // pick_ is set even for a listed picture, so add() can still pass it on (startAdding then
    // skips it as listed) while its label stays Listed.
    if (index < 0 || index >= fileCount())
        return;
    clearPicks();
    pick_ = index;
    if (mark(index) != Mark::Listed)
        picked_[index] = true;
    emit marksChanged();
}

void PhotoBrowser::bandPress(QPoint at)
{
    // Start and end both sit at the press point, so the band is empty until the first move;
    // earlier picks are dropped at once.
    bandStart_ = at;
    bandEnd_ = at;
    clearPicks();
    bandShown_ = false;
    emit marksChanged();
    emit bandChanged();
}

void PhotoBrowser::bandMove(QPoint at, bool leftButtonOnly)
{
    // Only the end corner is clamped to the thumbnail area. bandChanged fires on every move while
    // the left button alone is held, so the drawn band follows the pointer, and once more when
    // that stops, to hide it.
    bandEnd_ = clampBandEnd(at);
    const bool shown = leftButtonOnly;
    if (shown || bandShown_ != shown) {
        bandShown_ = shown;
        emit bandChanged();
    }
}

void PhotoBrowser::bandRelease(QPoint at)
{
    bandEnd_ = clampBandEnd(at);
    clearPicks();
    // The catch covers only the pictures on the current page. Caught listed pictures stay in
    // caught_ without a pick flag; add() passes them on and startAdding skips them.
    caught_ = bandCatch(bandStart_, bandEnd_, shownFrom(), shownTo());
    for (int i : std::as_const(caught_)) {
        if (mark(i) != Mark::Listed)
            picked_[i] = true;
    }
    bandShown_ = false;
    emit marksChanged();
    emit bandChanged();
}

void PhotoBrowser::bandDismiss()
{
    // Picked flags set by the band stay, and no marksChanged is emitted.
    caught_.clear();
    bandShown_ = false;
    emit bandChanged();
}

QRect PhotoBrowser::band() const
{
    return bandRect(bandStart_, bandEnd_);
}

// ---- adding ----

bool PhotoBrowser::adding() const
{
    // True only while both pointers are set: from startAdding until finishAdding or close clears
    // them.
    return addBatch_ && addTasks_;
}

void PhotoBrowser::addOne(int index)
{
    if (index < 0 || index >= fileCount())
        return;
    // Ignores the pick and the band; startAdding refuses it while another add runs.
    startAdding({index});
}

void PhotoBrowser::add()
{
    // The band's catch takes precedence over a single pick; the catch is consumed only once adding
    // actually starts, so a refused call leaves it in place.
    QList<int> indices = caught_;
    if (indices.isEmpty() && pick_ >= 0)
        indices.append(pick_);
    if (indices.isEmpty() || adding())
        return;
    caught_.clear();
    startAdding(indices);
}

void PhotoBrowser::addAll()
{
    // Every index in folder order; listed ones are filtered in startAdding, and if all are listed
    // the call only pages the list to its end.
    QList<int> indices;
    for (int i = 0; i < fileCount(); ++i)
        indices.append(i);
    startAdding(indices);
}

void PhotoBrowser::startAdding(const QList<int>& indices)
{
    if (adding() || indices.isEmpty())
        return;
    // The tasks vector is shared with the worker lambda; each worker writes only its own record's
    // ok and error, which finishAdding reads once the batch has ended.
    auto tasks = std::make_shared<QVector<AddTask>>();
    QSet<QString> planned;
    for (int i : indices) {
        if (i < 0 || i >= fileCount())
            continue;
        const QString key = keys_.at(i);
        // A picture whose copy is listed (or planned in this run: a.jpg after
        // a.bmp) is only marked.
        if (listedKeys_.contains(key) || planned.contains(key))
            continue;
        planned.insert(key);
        // Each task snapshots the source path, display name, copy path and current angle, so later
        // turns or a folder change do not reach a running copy.
        tasks->append({path(i), names_.at(i), copyPath(uploadFolder_, path(i)), angles_.at(i)});
    }
    // Nothing new to copy, such as every chosen picture already listed: the list moves to its last
    // page and redraws, without addingChanged.
    if (tasks->isEmpty()) {
        list_.setValue(list_.maximum());
        emit marksChanged();
        emit listChanged();
        return;
    }
    addTasks_ = tasks;
    addBatch_ = std::make_unique<BackgroundBatch>();
    connect(addBatch_.get(), &BackgroundBatch::progress, this, &PhotoBrowser::addProgress);
    connect(addBatch_.get(), &BackgroundBatch::finished, this, &PhotoBrowser::finishAdding);
    emit addingChanged(true);
    // Emitted before any copy completes so a progress display can start at 0 of the total.
    emit addProgress(0, int(tasks->size()));
    addBatch_->start(int(tasks->size()), [tasks](int index) {
        AddTask& task = (*tasks)[index];
        task.ok = makeUploadCopy(task.picture, task.angle, task.copy, &task.error);
    });
}

void PhotoBrowser::finishAdding()
{
    // Reachable both from the batch's finished signal and from waitForAdding; whichever comes
    // second finds the pointers cleared and returns.
    if (!addBatch_ || !addTasks_)
        return;
    addBatch_->waitForFinished();
    const auto tasks = addTasks_;
    addTasks_.reset();
    // The batch is the sender: it goes once control is back in the loop.
    addBatch_.release()->deleteLater();

    QStringList failed;
    // Results are read in task order, so new list entries follow the order the indices were given,
    // folder order for add all.
    for (const AddTask& task : std::as_const(*tasks)) {
        if (task.ok) {
            list_.append({task.copy, task.name});
            // The key is read back from the copy's file name, which equals the picture's copyKey,
            // so mark() now reports Listed for that picture and for any sibling sharing its key.
            listedKeys_.insert(keyOfCopy(task.copy));
        } else if (!task.error.isEmpty()) {
            failed.append(task.name);
            qWarning("photo browser: %s not added: %s", qPrintable(task.picture), qPrintable(task.error));
        }
        // A task without an error was never started (adding was cancelled).
    }
    // Paged to the end so the newest entries show, then the counter is recomputed from the
    // folder's bytes.
    list_.setValue(list_.maximum());
    updateCounter();
    emit addingChanged(false);
    emit marksChanged();
    emit listChanged();
    if (!failed.isEmpty()) {
        prompts_.inform(kTipTitle,
            QStringLiteral("以下相片无法读取或保存，未能添加：\n") + failed.join(QLatin1Char('\n')),
            Prompts::Icon::Warning);
    }
}

void PhotoBrowser::cancelAdding()
{
    // Only tells the batch to stop; the cleanup happens in finishAdding, where tasks that never
    // ran carry neither ok nor an error and are dropped silently.
    if (addBatch_)
        addBatch_->cancel();
}

void PhotoBrowser::waitForAdding()
{
    if (!adding())
        return;
    // Blocks until the batch ends, then finishes at once, so the caller sees the updated list on
    // return without running the event loop.
    addBatch_->waitForFinished();
    finishAdding();
}

void PhotoBrowser::updateCounter()
{
    // The size is the folder's current bytes minus baseSize_: two copies of 900,000 bytes on a
    // folder that opened with 0 count 1,800,000.
    counter_ = UploadList::counterText(list_.count(), folderSize(uploadFolder_) - baseSize_);
}

// ---- the list ----

void PhotoBrowser::setListValue(int value)
{
    list_.setValue(value);
    emit listChanged();
}

int PhotoBrowser::entryAtSlot(int slot) const
{
    const UploadList::Page page = list_.page();
    const int entry = page.first + slot;
    // Maps a visible slot to an entry on the current page: with a page from 8 to 12, slot 3 gives
    // 11 and slot 6 gives -1 because 14 is past the last entry.
    return (slot >= 0 && entry <= page.last) ? entry : -1;
}

void PhotoBrowser::pickEntry(int slot)
{
    // A slot without an entry clears the pick, since entryAtSlot gives -1.
    list_.setPick(entryAtSlot(slot));
    emit listChanged();
}

void PhotoBrowser::clearEntryPick()
{
    list_.setPick(-1);
    emit listChanged();
}

void PhotoBrowser::removeAtSlot(int slot)
{
    const int entry = entryAtSlot(slot);
    if (entry >= 0)
        removeEntry(entry);
}

void PhotoBrowser::removePicked()
{
    if (list_.pick() >= 0)
        removeEntry(list_.pick());
}

void PhotoBrowser::removeEntry(int entry)
{
    if (adding() || entry < 0 || entry >= list_.count())
        return;
    const UploadEntry e = list_.at(entry);
    // A copy already gone from disk does not block removal; only an existing copy that cannot be
    // deleted keeps its entry.
    if (QFileInfo::exists(e.copyPath) && !QFile::remove(e.copyPath)) {
        // The copy would still be uploaded: keep the entry that names it.
        qWarning("photo browser: cannot delete %s", qPrintable(e.copyPath));
        prompts_.inform(kTipTitle, QStringLiteral("无法从上传列表中删除：") + e.name, Prompts::Icon::Warning);
        return;
    }
    list_.removeAt(entry);
    // Without the key, mark() falls back to the picture's pick flag.
    listedKeys_.remove(keyOfCopy(e.copyPath));
    updateCounter();
    emit marksChanged();
    emit listChanged();
}

void PhotoBrowser::removeAll()
{
    if (adding())
        return;
    // Clears the list by removing and recreating the whole upload folder rather than entry by
    // entry; all pick flags are cleared too.
    removeUploadFolder(uploadFolder_, true);
    QDir().mkpath(uploadFolder_);
    list_.clear();
    listedKeys_.clear();
    picked_.fill(false);
    updateCounter();
    emit marksChanged();
    emit listChanged();
}

// ---- OK ----

bool PhotoBrowser::ok(AlbumWindows& windows, QWidget* owner, const AlbumServer& server)
{
    if (adding())
        return false;
    // Sign-in, then the album chooser only when the account asks for one, then the upload. A
    // failed sign-in or a declined chooser returns false. albumId_ and albumName_ hold the order's
    // album only while windows.upload runs and are cleared before returning.
    const SignIn account = windows.signIn(owner, server);
    bool finished = false;
    if (account.succeeded) {
        UploadOrder order;
        order.user = account.user;
        order.pass = account.pass;
        order.folder = uploadFolder_;
        order.server = server;
        albumId_.clear();
        albumName_.clear();
        albumChosen_ = false;
        if (!account.chooseAlbum) {
            // An account without an album choice goes straight to the upload with empty album id
            // and name.
            albumChosen_ = true;
        } else {
            const AlbumChoice choice = windows.chooseAlbum(owner, account, server);
            if (choice.chosen) {
                albumId_ = choice.albumId;
                albumName_ = choice.albumName;
                albumChosen_ = true;
            }
        }
        if (albumChosen_) {
            order.albumId = albumId_;
            order.albumName = albumName_;
            finished = windows.upload(owner, order);
            albumChosen_ = false;
        }
    }
    albumId_.clear();
    albumName_.clear();
    return finished;
}

} // namespace kf::browser
