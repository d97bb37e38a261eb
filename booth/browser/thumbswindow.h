#pragma once

// frmThumbs: the photo browser window. The left half browses a folder as a
// scrolling 3 x 4 grid of thumbnails with hover tools (turn left, view,
// turn right), picking and a selection band; the right half is the upload
// list with its counter line. All decisions are PhotoBrowser's; this class
// lays out the controls, forwards their events and redraws on its signals.
// Thumbnails come from ThumbnailLoader in the background, cell by cell.

#include "albumwindows.h"
#include "photobrowser.h"
#include "places.h"
#include "shell/session.h"
#include "thumbnails.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

class QComboBox;
class QFileSystemModel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QTimer;
class QToolButton;
class QTreeView;

namespace kf {
class BigWindow;
class Prompts;
} // namespace kf

namespace kf::browser {

// Everything the browser needs from the booth.
struct BrowserContext {
    QString appFolder;
    QString shootFolder; // the browser opens on it
    QString uploadFolder; // AppFolder/PhotoSaved/picture
    BrowserHost* host = nullptr; // hidden while the browser is shown
    AlbumWindows* albumWindows = nullptr; // behind "确定"
    AlbumServer server; // from the operator's album settings
    Prompts* prompts = nullptr; // message boxes over the window when null
};

// The context of a run: its folders and the operator's album server.
inline BrowserContext browserContextOf(const BoothSession& session, BrowserHost* host, AlbumWindows* albums)
{
    BrowserContext context;
    context.appFolder = session.appFolder;
    context.shootFolder = session.shootFolder;
    context.uploadFolder = session.uploadFolder();
    context.host = host;
    context.albumWindows = albums;
    context.server = albumServerOf(session.config);
    return context;
}

// Opens the browser over parent (the main window's upload button): the
// main window hides and returns when the browser closes. The window deletes
// itself on close.
class ThumbsWindow;
ThumbsWindow* openPhotoBrowser(QWidget* parent, const BrowserContext& context);

// A picture cell: draws its image fitted and centred, turned by its angle,
// on a white ground; placeholder while loading.
class PictureCell : public QWidget {
    Q_OBJECT
public:
    explicit PictureCell(QWidget* parent);
    void setPicture(const QString& path, const QImage& image, int angle);
    void setAngle(int angle);
    void setLoading(const QString& path);
    QString path() const { return path_; }
    bool loading() const { return loading_; }
    const QImage& image() const { return image_; }

signals:
    void pressed(Qt::MouseButton button);
    void doubleClicked();
    void hovered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void render();
    QString path_;
    QImage image_;
    QImage shown_;
    int angle_ = 0;
    bool loading_ = false;
};

// A name label that keeps pointer events to itself (the hover tools stay).
class NameLabel : public QLabel {
    Q_OBJECT
public:
    explicit NameLabel(QWidget* parent);
    void setMarkColour(const QColor& colour);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

// A panel that reports presses, moves and releases on its background.
class Panel : public QWidget {
    Q_OBJECT
public:
    Panel(QWidget* parent, const QColor& colour);

signals:
    void pressed(Qt::MouseButton button, QPoint at);
    void moved(Qt::MouseButtons buttons, QPoint at);
    void released(Qt::MouseButton button, QPoint at);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The selection band: translucent yellow (opacity 100 of 255) painted over
// the thumbnails by the window itself, so it shows without a compositor.
class BandOverlay : public QWidget {
    Q_OBJECT
public:
    explicit BandOverlay(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ThumbsWindow : public QWidget {
    Q_OBJECT
public:
    explicit ThumbsWindow(const BrowserContext& context, QWidget* parent = nullptr);
    ~ThumbsWindow() override;

    PhotoBrowser& logic() { return *logic_; }
    ThumbnailLoader& thumbnails() { return *thumbs_; }
    // Shows folder in the folder tree and lists it (a folder change).
    void changeFolder(const QString& folder);

    // The controls, named as in the window's design.
    QComboBox* Drive1 = nullptr;
    QTreeView* Dir1 = nullptr;
    QListWidget* File1 = nullptr;
    QLabel* Label3 = nullptr;
    Panel* Picture1 = nullptr;
    std::array<PictureCell*, 12> Thumb {};
    std::array<NameLabel*, 12> lblThumb {};
    std::array<QToolButton*, 3> Image1 {};
    QScrollBar* VScroll1 = nullptr;
    QLabel* Label2 = nullptr;
    Panel* Picture2 = nullptr;
    std::array<PictureCell*, 8> ImagXprAdd {};
    std::array<NameLabel*, 8> Label1 {};
    QScrollBar* VScroll2 = nullptr;
    QPushButton* XpButton1 = nullptr; // 确定
    QPushButton* XpButton2 = nullptr; // 退出
    QPushButton* XpButtAdd = nullptr;
    QPushButton* XpButAddAll = nullptr;
    QPushButton* XpButtDel = nullptr;
    QPushButton* XpButDelAll = nullptr;
    QProgressBar* addProgress = nullptr;
    QTimer* Timer1 = nullptr;
    BandOverlay* FormSelect = nullptr;
    BigWindow* Big = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void buildControls();
    void showGrid();
    void showMarks();
    void showList();
    void showBand();
    void hideTools();
    void showTools(int position);
    void thumbnailLoaded(const QString& path, const Thumbnail& thumb);
    void listThumbnailLoaded(const QString& path, const Thumbnail& thumb);
    void driveChosen(int index);
    // Selects folder in the tree, its parents expanded, without a change.
    void revealFolder(const QString& folder);
    void okClicked();
    void addAllClicked();
    void viewClicked();
    void stepHint();

    BrowserContext context_;
    std::unique_ptr<Prompts> ownPrompts_;
    std::unique_ptr<PhotoBrowser> logic_;
    std::unique_ptr<ThumbnailLoader> thumbs_;
    std::unique_ptr<ThumbnailLoader> listThumbs_;
    QFileSystemModel* dirModel_ = nullptr;
    QList<Place> places_;
    QStringList listedNames_;
    QString listedFolder_;
    int hintLeft_ = 3000;
    bool closing_ = false;
};

} // namespace kf::browser
