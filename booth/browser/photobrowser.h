#pragma once

// The photo browser's logic (frmThumbs without its widgets): the folder's
// pictures and their turns, the scrolling grid, hover tools, picking and the
// selection band, and the upload list with its copies in the upload folder.
// The window only forwards its events here and redraws on the signals;
// tests drive this class directly.

#include "albumwindows.h"
#include "uploadlist.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace kf {
class BackgroundBatch;
class Prompts;
} // namespace kf

namespace kf::browser {

// The mark of a thumbnail's name label. Listed (its copy is in the upload
// list) always wins over Picked.
enum class Mark { Plain, Picked, Listed };

class PhotoBrowser : public QObject {
    Q_OBJECT
public:
    PhotoBrowser(const QString& uploadFolder, Prompts& prompts, QObject* parent = nullptr);
    ~PhotoBrowser() override;

    // Opening: the upload folder is emptied completely (a previous
    // customer's copies never travel with the next one's) and created anew;
    // the state is reset. Closing stops adding and removes the folder
    // completely.
    void open();
    void close();
    QString uploadFolder() const { return uploadFolder_; }

    // ---- the folder and its pictures ----
    // Lists folder's pictures (a change or a re-listing): every angle back
    // to 0, picks cleared, labels of listed pictures red, the grid shown
    // from the same index limited to the new maximum.
    void setFolder(const QString& folder);
    QString folder() const { return folder_; }
    int fileCount() const { return int(names_.size()); }
    const QStringList& names() const { return names_; }
    QString path(int index) const;
    int angle(int index) const;
    Mark mark(int index) const;

    // ---- the grid ----
    int scrollValue() const { return scroll_; }
    int scrollMaximum() const;
    bool scrollVisible() const { return scrollMaximum() != 0; }
    void scrollTo(int value);
    int shownFrom() const { return scroll_; }
    int shownTo() const;

    // ---- hover tools (act on the hovered picture) ----
    void hover(int index);
    void leaveHover() { hover_ = -1; }
    int hoverIndex() const { return hover_; }
    void turnLeft();
    void turnRight();

    // ---- picking and the band (positions in twips of the thumbnail area) ----
    void pick(int index);
    int pickIndex() const { return pick_; }
    void bandPress(QPoint at);
    void bandMove(QPoint at, bool leftButtonOnly);
    void bandRelease(QPoint at);
    // A press on the band itself drops it.
    void bandDismiss();
    bool bandShown() const { return bandShown_; }
    QRect band() const;
    const QList<int>& caught() const { return caught_; }

    // ---- the upload list ----
    const UploadList& list() const { return list_; }
    // Empty until the first add or removal.
    QString counterText() const { return counter_; }
    // Adding runs in the background; these are refused while it runs.
    bool adding() const;
    void addOne(int index); // double-click or right press on a thumbnail
    void add(); // "添加": the band's catch, else the picked picture
    void addAll(); // "全部添加"
    void cancelAdding();
    void waitForAdding(); // blocks until adding ends (tests)
    // The list's scroll position and picking (slot 0..7 of the shown page).
    void setListValue(int value);
    int entryAtSlot(int slot) const;
    void pickEntry(int slot);
    void clearEntryPick();
    void removeAtSlot(int slot);
    void removePicked(); // "删除"
    void removeAll(); // "全部删除"

    // ---- OK: sign-in, album chooser, upload ----
    // Returns true when the upload finished and the browser is to close.
    bool ok(AlbumWindows& windows, QWidget* owner, const AlbumServer& server);
    // The album of the last upload order (empty after the sequence ends).
    QString albumId() const { return albumId_; }
    QString albumName() const { return albumName_; }
    bool albumChosen() const { return albumChosen_; }

signals:
    void gridChanged(); // folder, scroll or layout
    void marksChanged();
    void angleChanged(int index);
    void bandChanged();
    void listChanged(); // entries, page, pick or counter
    void addingChanged(bool running);
    void addProgress(int done, int total);

private:
    struct AddTask {
        QString picture;
        QString name;
        QString copy;
        int angle = 0;
        bool ok = false;
        QString error;
    };
    void startAdding(const QList<int>& indices);
    void finishAdding();
    void updateCounter();
    void clearPicks();
    void removeEntry(int entry);

    QString uploadFolder_;
    Prompts& prompts_;
    qint64 baseSize_ = 0;

    QString folder_;
    QStringList names_;
    QVector<QString> keys_;
    QVector<int> angles_;
    QVector<bool> picked_;
    QSet<QString> listedKeys_;
    int scroll_ = 0;
    int hover_ = -1;
    int pick_ = -1;

    QPoint bandStart_;
    QPoint bandEnd_;
    bool bandShown_ = false;
    QList<int> caught_;

    UploadList list_;
    QString counter_;
    std::unique_ptr<BackgroundBatch> addBatch_;
    std::shared_ptr<QVector<AddTask>> addTasks_;

    QString albumId_;
    QString albumName_;
    bool albumChosen_ = false;
};

} // namespace kf::browser
