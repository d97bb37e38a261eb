/*
 * Builds the photo browser window: drive list, folder tree and file list on the left, a page of
 * thumbnail cells with a scroll bar in the middle, and eight cells of the upload list on the
 * right. The PhotoBrowser held in logic_ keeps all state. The window forwards clicks, drags and
 * buttons to it as page positions or twips, and redraws from its gridChanged, marksChanged,
 * listChanged and bandChanged signals. Two ThumbnailLoaders feed the cells: each cell waits in a
 * loading state until a loaded() signal with its path arrives. Geometry is given in twips and
 * turned into pixels through layout.
 */
#include "thumbswindow.h"

#include "browsergrid.h"
#include "picture.h"
#include "shell/bigwindow.h"
#include "shell/layout.h"
#include "shell/messageboxprompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QTransform>
#include <QTreeView>

namespace kf::browser {
namespace {

using layout::px;
using layout::TwipRect;

// The window size is given in twips and converted with px() in buildControls.
constexpr int kWindowWidth = 11850;
constexpr int kWindowHeight = 8610;
const QColor kWindowColour = bgr(0x00E0E0E0);
const QColor kThumbAreaColour = bgr(0x008080FF);
const QColor kListColour = bgr(0x0080FF80);
// Name labels are coloured with these marks in showMarks and showList.
const QColor kPickedColour = bgr(0xFF0000);
const QColor kListedColour = bgr(0x0000FF);

// The upload list's eight slots, in twips: two columns of four, slot k being entry page.first + k.
constexpr TwipRect kListViews[8]
    = {{60, 90, 1500, 1455}, {1650, 90, 1500, 1455}, {60, 1980, 1500, 1455}, {1650, 1980, 1500, 1455},
        {60, 3870, 1500, 1455}, {1650, 3870, 1500, 1455}, {60, 5760, 1500, 1455}, {1650, 5760, 1500, 1455}};
// Each slot's name label top; the first row's two labels differ.
constexpr int kListLabelTops[8] = {1530, 1500, 3420, 3420, 5310, 5310, 7200, 7200};

QRect rectIn(const TwipRect& r)
{
    return r.pixels();
}

// Converts panel pixels to twips, since the band methods of logic_ and cellAt work in twips.
QPoint twipsOf(QPoint pixels)
{
    return pixels * layout::kTwipsPerPixel;
}

// Used by both loaders and by every broken-picture mark, so cached and broken images share one
// box.
QSize thumbBox()
{
    return QSize(px(kThumbWidth), px(kThumbHeight));
}

QFont buttonFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    return font;
}

// The hover tools' small icons: a turn to the left, a magnifier, a turn to
// the right.
QIcon toolIcon(int tool)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 60, 140), 2));
    if (tool == 1) {
        p.drawEllipse(QRectF(2, 2, 8, 8));
        p.drawLine(QPointF(9, 9), QPointF(14, 14));
    } else {
        const bool left = tool == 0;
        p.drawArc(QRectF(3, 3, 10, 10), left ? 90 * 16 : 90 * 16, left ? 270 * 16 : -270 * 16);
        QPainterPath head;
        const double x = 8;
        head.moveTo(x, 0.5);
        head.lineTo(left ? x - 4 : x + 4, 3);
        head.lineTo(x, 5.5);
        p.setBrush(QColor(30, 60, 140));
        p.drawPath(head);
    }
    p.end();
    return QIcon(pm);
}

// Runs f with the scroll bar's signals held back.
template <typename F> void quietly(QScrollBar* bar, F f)
{
    // The blocker lives until f returns, so valueChanged is not emitted for changes made inside f.
    const QSignalBlocker block(bar);
    f();
}

} // namespace

// ---- PictureCell ----

PictureCell::PictureCell(QWidget* parent)
    : QWidget(parent)
{
    // Tracking makes mouseMoveEvent arrive with no button held, which is what emits hovered().
    setMouseTracking(true);
    // paintEvent fills the whole rectangle, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Clearing loading_ stops later loaded() signals from matching this cell.
void PictureCell::setPicture(const QString& path, const QImage& image, int angle)
{
    path_ = path;
    image_ = image;
    angle_ = angle;
    loading_ = false;
    render();
}

// Rotating and scaling are costly, so an unchanged angle returns early.
void PictureCell::setAngle(int angle)
{
    if (angle == angle_)
        return;
    angle_ = angle;
    render();
}

// The path is kept so that thumbnailLoaded and listThumbnailLoaded can match the cell. The image
// is dropped, so only the grey loading fill is painted.
void PictureCell::setLoading(const QString& path)
{
    path_ = path;
    image_ = QImage();
    shown_ = QImage();
    angle_ = 0;
    loading_ = true;
    update();
}

// Rebuilds shown_ from image_ and angle_. For example, angle 90 turns a 100x75 thumbnail into
// 75x100. The result is then scaled down only if it exceeds the cell; smaller images keep their
// size.
void PictureCell::render()
{
    shown_ = QImage();
    if (!image_.isNull()) {
        // Positive angles turn to the left (counter-clockwise on screen).
        const QImage turned = angle_ % 360 == 0
            ? image_
            : image_.transformed(QTransform().rotate(-angle_), Qt::SmoothTransformation);
        // boundedTo returns the same size only when the turned image already fits in the cell.
        shown_ = turned.size().boundedTo(size()) == turned.size()
            ? turned
            : turned.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    update();
}

void PictureCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A light grey fill marks a cell still waiting for its thumbnail; a loaded cell is white.
    p.fillRect(rect(), loading_ ? QColor(0xf4, 0xf4, 0xf4) : Qt::white);
    if (!shown_.isNull())
        p.drawImage((width() - shown_.width()) / 2, (height() - shown_.height()) / 2, shown_);
    p.setPen(QColor(0xa0, 0xa0, 0xa0));
    // The border is shrunk by one pixel so its right and bottom edges stay inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PictureCell::mousePressEvent(QMouseEvent* event)
{
    emit pressed(event->button());
}

void PictureCell::mouseDoubleClickEvent(QMouseEvent*)
{
    emit doubleClicked();
}

void PictureCell::mouseMoveEvent(QMouseEvent* event)
{
    // Moves with a button held, such as a band drag, do not show the hover tools.
    if (event->buttons() == Qt::NoButton)
        emit hovered();
}

// ---- NameLabel, Panel, BandOverlay ----

NameLabel::NameLabel(QWidget* parent)
    : QLabel(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setMouseTracking(true);
}

void NameLabel::setMarkColour(const QColor& colour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colour);
    setPalette(pal);
}

void NameLabel::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press keeps it from reaching the Panel behind the label, which would otherwise
    // start a band or clear a pick.
    event->accept();
}

void NameLabel::mouseMoveEvent(QMouseEvent* event)
{
    // Accepting the move likewise keeps the Panel from emitting moved(), so the hover tools stay
    // shown over a label.
    event->accept();
}

Panel::Panel(QWidget* parent, const QColor& colour)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colour);
    setPalette(pal);
    // Tracking lets moved() fire without buttons, which the window uses to hide the hover tools.
    setMouseTracking(true);
}

void Panel::mousePressEvent(QMouseEvent* event)
{
    // Positions are in the panel's own pixels; the window turns them into twips.
    emit pressed(event->button(), event->position().toPoint());
}

void Panel::mouseMoveEvent(QMouseEvent* event)
{
    emit moved(event->buttons(), event->position().toPoint());
}

void Panel::mouseReleaseEvent(QMouseEvent* event)
{
    emit released(event->button(), event->position().toPoint());
}

BandOverlay::BandOverlay(QWidget* parent)
    : QWidget(parent)
{
    // The overlay lets the mouse through, so the panel under it keeps getting the drag while the
    // band is shown.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void BandOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 255, 0, 100));
}

// ---- ThumbsWindow ----

ThumbsWindow* openPhotoBrowser(QWidget* parent, const BrowserContext& context)
{
    // The window deletes itself on close. The host's main window is hidden here and shown again by
    // closeEvent. The folder is set only after show().
    auto* window = new ThumbsWindow(context, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (context.host)
        context.host->hideMain();
    window->show();
    window->changeFolder(context.shootFolder);
    return window;
}

ThumbsWindow::ThumbsWindow(const BrowserContext& context, QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint
            | Qt::MSWindowsFixedSizeDialogHint)
    , context_(context)
{
    setObjectName(QStringLiteral("frmThumbs"));
    setWindowTitle(QStringLiteral("Snapolia"));
    // Without prompts in the context, the window makes its own and points its copy of the context
    // at them. This must come before logic_, which is given a reference to them.
    if (!context_.prompts) {
        ownPrompts_ = std::make_unique<MessageBoxPrompts>(this);
        context_.prompts = ownPrompts_.get();
    }
    logic_ = std::make_unique<PhotoBrowser>(context_.uploadFolder, *context_.prompts);
    thumbs_ = std::make_unique<ThumbnailLoader>(thumbBox());
    // The grid loader keeps the default 600 thumbnails; the upload list's copies get a separate
    // cache of 64.
    listThumbs_ = std::make_unique<ThumbnailLoader>(thumbBox(), 64);
    buildControls();
    move(0, 0);

    connect(logic_.get(), &PhotoBrowser::gridChanged, this, &ThumbsWindow::showGrid);
    connect(logic_.get(), &PhotoBrowser::marksChanged, this, &ThumbsWindow::showMarks);
    connect(logic_.get(), &PhotoBrowser::listChanged, this, &ThumbsWindow::showList);
    connect(logic_.get(), &PhotoBrowser::bandChanged, this, &ThumbsWindow::showBand);
    connect(logic_.get(), &PhotoBrowser::angleChanged, this, [this](int index) {
        // Turns outside the shown page have no cell and are ignored.
        const int pos = index - logic_->shownFrom();
        if (pos >= 0 && pos < kPageSize)
            Thumb[pos]->setAngle(logic_->angle(index));
    });
    // While adding runs, the add-all button changes its text and acts as a stop through
    // addAllClicked, and the other listed buttons are disabled.
    connect(logic_.get(), &PhotoBrowser::addingChanged, this, [this](bool running) {
        addProgress->setVisible(running);
        XpButAddAll->setText(running ? QStringLiteral("停止") : QStringLiteral("全部添加"));
        for (QPushButton* b : {XpButton1, XpButtAdd, XpButtDel, XpButDelAll})
            b->setEnabled(!running);
    });
    connect(logic_.get(), &PhotoBrowser::addProgress, this, [this](int done, int total) {
        // A maximum of at least 1 keeps the range from collapsing to 0..0 when total is 0, which
        // would make QProgressBar show a busy indicator.
        addProgress->setMaximum(std::max(1, total));
        addProgress->setValue(done);
    });
    connect(thumbs_.get(), &ThumbnailLoader::loaded, this, &ThumbsWindow::thumbnailLoaded);
    connect(listThumbs_.get(), &ThumbnailLoader::loaded, this, &ThumbsWindow::listThumbnailLoaded);

    logic_->open();
    places_ = machinePlaces();
    for (const Place& p : std::as_const(places_))
        Drive1->addItem(p.label, p.root);
    // The place holding the application folder is preselected with signals blocked, so driveChosen
    // does not run and change the folder.
    const int drive = placeOf(places_, context_.appFolder);
    if (drive >= 0) {
        const QSignalBlocker block(Drive1);
        Drive1->setCurrentIndex(drive);
        dirModel_->setRootPath(places_.at(drive).root);
        Dir1->setRootIndex(dirModel_->index(places_.at(drive).root));
    }
}

ThumbsWindow::~ThumbsWindow()
{
    // If the window was never closed through closeEvent, logic_ is closed here. closing_ keeps
    // close() from being called twice.
    if (!closing_)
        logic_->close();
}

void ThumbsWindow::buildControls()
{
    // All geometry is in twips and goes through px().
    setFixedSize(px(kWindowWidth), px(kWindowHeight));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWindowColour);
    setPalette(pal);
    setMouseTracking(true);

    Drive1 = new QComboBox(this);
    Drive1->setGeometry(rectIn({120, 120, 2655, 300}));
    // activated fires only on a user choice, not on the setCurrentIndex calls made elsewhere.
    connect(Drive1, &QComboBox::activated, this, &ThumbsWindow::driveChosen);

    dirModel_ = new QFileSystemModel(this);
    // The tree lists directories only, without the . and .. entries.
    dirModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    Dir1 = new QTreeView(this);
    Dir1->setGeometry(rectIn({120, 480, 2655, 4080}));
    Dir1->setModel(dirModel_);
    Dir1->setHeaderHidden(true);
    // Only the name column stays visible.
    for (int c = 1; c < dirModel_->columnCount(); ++c)
        Dir1->hideColumn(c);
    connect(
        Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
            if (index.isValid())
                changeFolder(dirModel_->filePath(index));
        });

    // The tree's folders are read in the background; once the parents of
    // the shown folder are in, it is selected and scrolled into view.
    connect(dirModel_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        const QString shown = logic_->folder();
        // The loaded folder counts when it is the shown folder, one of its parents, or the root.
        if (shown == loaded || shown.startsWith(loaded + QLatin1Char('/')) || loaded == QLatin1String("/")) {
            revealFolder(shown);
            // The model sorts the new rows a little later, which moves them.
            QTimer::singleShot(250, this,
                [this] { Dir1->scrollTo(Dir1->currentIndex(), QAbstractItemView::PositionAtCenter); });
        }
    });

    File1 = new QListWidget(this);
    File1->setGeometry(rectIn({120, 4560, 2655, 3330}));

    Label3 = new QLabel(QStringLiteral("双击左键或单击右键添加相片到右边上传框内"), this);
    Label3->setAutoFillBackground(true);
    Label3->adjustSize();
    Label3->move(px(3000), px(120));

    Picture1 = new Panel(this, kThumbAreaColour);
    Picture1->setGeometry(rectIn(kThumbArea));
    // Each connection computes the index as shownFrom() plus i at click time, so the same
    // connections stay right while the page scrolls.
    for (int i = 0; i < kPageSize; ++i) {
        const Cell cell = cellAt(i);
        Thumb[i] = new PictureCell(Picture1);
        Thumb[i]->setGeometry(rectIn(cell.view));
        Thumb[i]->hide();
        lblThumb[i] = new NameLabel(Picture1);
        lblThumb[i]->setGeometry(rectIn(cell.label));
        lblThumb[i]->hide();
        // A left press picks the picture and a right press adds it to the upload list.
        connect(Thumb[i], &PictureCell::pressed, this, [this, i](Qt::MouseButton button) {
            const int index = logic_->shownFrom() + i;
            if (button == Qt::LeftButton)
                logic_->pick(index);
            else if (button == Qt::RightButton)
                logic_->addOne(index);
        });
        connect(Thumb[i], &PictureCell::doubleClicked, this,
            [this, i] { logic_->addOne(logic_->shownFrom() + i); });
        connect(Thumb[i], &PictureCell::hovered, this, [this, i] { showTools(i); });
    }
    static const char* const tips[3] = {"左旋转", "查看", "右旋转"};
    for (int t = 0; t < 3; ++t) {
        Image1[t] = new QToolButton(Picture1);
        Image1[t]->setIcon(toolIcon(t));
        Image1[t]->setIconSize(QSize(14, 14));
        Image1[t]->setAutoRaise(false);
        Image1[t]->setToolTip(QString::fromUtf8(tips[t]));
        Image1[t]->resize(px(kToolSize), px(kToolSize));
        Image1[t]->hide();
    }
    connect(Image1[0], &QToolButton::clicked, this, [this] { logic_->turnLeft(); });
    connect(Image1[1], &QToolButton::clicked, this, &ThumbsWindow::viewClicked);
    connect(Image1[2], &QToolButton::clicked, this, [this] { logic_->turnRight(); });
    FormSelect = new BandOverlay(Picture1);

    connect(Picture1, &Panel::pressed, this,
        [this](Qt::MouseButton, QPoint at) { logic_->bandPress(twipsOf(at)); });
    connect(Picture1, &Panel::moved, this, [this](Qt::MouseButtons buttons, QPoint at) {
        hideTools();
        logic_->bandMove(twipsOf(at), buttons == Qt::LeftButton);
    });
    connect(Picture1, &Panel::released, this,
        [this](Qt::MouseButton, QPoint at) { logic_->bandRelease(twipsOf(at)); });

    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setGeometry(rectIn({7800, 360, 375, 7605}));
    // One page step scrolls by a full page of cells. showGrid writes the value back with signals
    // blocked, so it does not call scrollTo again.
    VScroll1->setPageStep(kPageSize);
    connect(VScroll1, &QScrollBar::valueChanged, this, [this](int v) { logic_->scrollTo(v); });

    Label2 = new QLabel(this);
    Label2->setGeometry(rectIn({8160, 120, 3255, 255}));

    Picture2 = new Panel(this, kListColour);
    Picture2->setGeometry(rectIn({8160, 360, 3255, 7605}));
    for (int k = 0; k < 8; ++k) {
        ImagXprAdd[k] = new PictureCell(Picture2);
        ImagXprAdd[k]->setGeometry(rectIn(kListViews[k]));
        ImagXprAdd[k]->hide();
        Label1[k] = new NameLabel(Picture2);
        Label1[k]->setGeometry(rectIn({kListViews[k].left, kListLabelTops[k], 1500, 255}));
        Label1[k]->hide();
        connect(ImagXprAdd[k], &PictureCell::pressed, this, [this, k](Qt::MouseButton button) {
            if (button == Qt::LeftButton)
                logic_->pickEntry(k);
            else if (button == Qt::RightButton)
                logic_->removeAtSlot(k);
        });
        // A double click or a right press on a list slot removes that entry; a left press picks
        // it.
        connect(ImagXprAdd[k], &PictureCell::doubleClicked, this, [this, k] { logic_->removeAtSlot(k); });
        connect(ImagXprAdd[k], &PictureCell::hovered, this, &ThumbsWindow::hideTools);
    }
    // Pressing the list's empty background clears the picked entry.
    connect(Picture2, &Panel::pressed, this, [this] { logic_->clearEntryPick(); });
    connect(Picture2, &Panel::moved, this, &ThumbsWindow::hideTools);

    VScroll2 = new QScrollBar(Qt::Vertical, this);
    VScroll2->setGeometry(rectIn({11400, 360, 375, 7635}));
    // The bar stays hidden until showList decides whether it is needed.
    VScroll2->hide();
    connect(VScroll2, &QScrollBar::valueChanged, this, [this](int v) { logic_->setListValue(v); });

    const auto button = [this](const char* text, const TwipRect& r) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setGeometry(rectIn(r));
        b->setFont(buttonFont());
        return b;
    };
    XpButton1 = button("确定", {120, 8040, 1095, 495});
    XpButton2 = button("退出", {1440, 8040, 1095, 495});
    XpButtAdd = button("添加", {3720, 8040, 975, 495});
    XpButAddAll = button("全部添加", {6480, 8040, 855, 495});
    XpButtDel = button("删除", {8520, 8040, 855, 495});
    XpButDelAll = button("全部删除", {10320, 8040, 855, 495});
    connect(XpButton1, &QPushButton::clicked, this, &ThumbsWindow::okClicked);
    connect(XpButton2, &QPushButton::clicked, this, &QWidget::close);
    connect(XpButtAdd, &QPushButton::clicked, this, [this] { logic_->add(); });
    connect(XpButAddAll, &QPushButton::clicked, this, &ThumbsWindow::addAllClicked);
    connect(XpButtDel, &QPushButton::clicked, this, [this] { logic_->removePicked(); });
    connect(XpButDelAll, &QPushButton::clicked, this, [this] { logic_->removeAll(); });

    addProgress = new QProgressBar(this);
    addProgress->setGeometry(rectIn({4800, 8100, 1560, 375}));
    addProgress->setTextVisible(false);
    addProgress->hide();

    Timer1 = new QTimer(this);
    // Every 100 ms stepHint moves the hint label.
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &ThumbsWindow::stepHint);
    Timer1->start();

    Big = new BigWindow(this);
}

void ThumbsWindow::changeFolder(const QString& folder)
{
    const QModelIndex index = dirModel_->index(folder);
    // When the folder is not the tree's current one, the drive list and the tree root switch to
    // the place holding it. The combo's signals are blocked so driveChosen does not run again.
    if (index.isValid() && Dir1->currentIndex() != index) {
        const int drive = placeOf(places_, folder);
        if (drive >= 0 && Drive1->currentIndex() != drive) {
            const QSignalBlocker block(Drive1);
            Drive1->setCurrentIndex(drive);
            dirModel_->setRootPath(places_.at(drive).root);
            Dir1->setRootIndex(dirModel_->index(places_.at(drive).root));
        }
    }
    revealFolder(folder);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Pending grid thumbnails of the old folder are dropped before logic_ reads the new one, which
    // emits gridChanged.
    thumbs_->cancel();
    logic_->setFolder(folder);
    QApplication::restoreOverrideCursor();
}

void ThumbsWindow::revealFolder(const QString& folder)
{
    const QModelIndex index = folder.isEmpty() ? QModelIndex() : dirModel_->index(folder);
    // A folder the model has not read yet gives an invalid index; the directoryLoaded handler
    // calls this again once it is in.
    if (!index.isValid())
        return;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        Dir1->expand(parent);
    // Signals are blocked so that selecting the folder does not call changeFolder again.
    const QSignalBlocker block(Dir1->selectionModel());
    Dir1->setCurrentIndex(index);
    Dir1->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void ThumbsWindow::driveChosen(int index)
{
    // A negative or out-of-range index from the combo is ignored.
    if (index < 0 || index >= places_.size())
        return;
    const QString root = places_.at(index).root;
    dirModel_->setRootPath(root);
    Dir1->setRootIndex(dirModel_->index(root));
    changeFolder(root);
}

void ThumbsWindow::showGrid()
{
    const PhotoBrowser& b = *logic_;
    // The file list is refilled only when the folder or its names changed, so scrolling does not
    // rebuild it.
    if (listedFolder_ != b.folder() || listedNames_ != b.names()) {
        listedFolder_ = b.folder();
        listedNames_ = b.names();
        File1->clear();
        File1->addItems(listedNames_);
    }
    {
        // The scroll bar is updated with signals blocked, so setting its value does not scroll
        // logic_ again.
        const QSignalBlocker block(VScroll1);
        VScroll1->setRange(0, b.scrollMaximum());
        VScroll1->setValue(b.scrollValue());
        VScroll1->setVisible(b.scrollVisible());
    }
    hideTools();
    QStringList wanted;
    for (int pos = 0; pos < kPageSize; ++pos) {
        const int index = b.shownFrom() + pos;
        // Positions past shownTo() hide their cell and label, as on a short last page.
        if (index >= b.shownTo()) {
            Thumb[pos]->hide();
            lblThumb[pos]->hide();
            continue;
        }
        const QString path = b.path(index);
        lblThumb[pos]->setText(b.names().at(index));
        Thumbnail th;
        // A cached thumbnail is shown at once, with a broken-picture mark if it is null. Otherwise
        // the cell waits and its path is requested.
        if (thumbs_->lookup(path, &th)) {
            Thumb[pos]->setPicture(path,
                th.image.isNull() ? brokenPicture(thumbBox(), b.names().at(index)) : th.image,
                b.angle(index));
        } else {
            Thumb[pos]->setLoading(path);
            wanted.append(path);
        }
        Thumb[pos]->show();
        lblThumb[pos]->show();
    }
    // The next page is read ahead once this one is on its way.
    for (int index = b.shownTo(); index < std::min(b.shownTo() + kPageSize, b.fileCount()); ++index)
        wanted.append(b.path(index));
    // Each request drops the one not yet started, so only the latest page and its read-ahead stay
    // queued.
    if (!wanted.isEmpty())
        thumbs_->request(wanted);
    // The band overlay is kept above the cells.
    FormSelect->raise();
    showMarks();
}

void ThumbsWindow::thumbnailLoaded(const QString& path, const Thumbnail& thumb)
{
    for (int pos = 0; pos < kPageSize; ++pos) {
        // Only visible cells still waiting for this path take the thumbnail. A thumbnail for a
        // page scrolled away finds no cell and just stays cached.
        if (Thumb[pos]->isHidden() || !Thumb[pos]->loading() || Thumb[pos]->path() != path)
            continue;
        const int index = logic_->shownFrom() + pos;
        const QImage image
            = thumb.image.isNull() ? brokenPicture(thumbBox(), QFileInfo(path).fileName()) : thumb.image;
        Thumb[pos]->setPicture(path, image, logic_->angle(index));
    }
}

void ThumbsWindow::showMarks()
{
    // A listed mark wins over a picked mark; any other picture gets the palette's button colour.
    const QColor plain = palette().color(QPalette::Button);
    for (int pos = 0; pos < kPageSize; ++pos) {
        const Mark m = logic_->mark(logic_->shownFrom() + pos);
        lblThumb[pos]->setMarkColour(m == Mark::Listed ? kListedColour
                : m == Mark::Picked                    ? kPickedColour
                                                       : plain);
    }
}

void ThumbsWindow::showList()
{
    const UploadList& list = logic_->list();
    {
        // The list's bar is updated with signals blocked, so setListValue is not called back.
        const QSignalBlocker block(VScroll2);
        VScroll2->setRange(0, list.maximum());
        VScroll2->setValue(list.value());
        VScroll2->setVisible(list.barVisible());
    }
    const UploadList::Page page = list.page();
    const QColor plain = palette().color(QPalette::Button);
    QStringList wanted;
    for (int k = 0; k < 8; ++k) {
        const int entry = page.first + k;
        // page.last is inclusive; slots past it, or all slots when the list is empty, are hidden.
        if (list.count() == 0 || entry > page.last) {
            ImagXprAdd[k]->hide();
            Label1[k]->hide();
            continue;
        }
        const UploadEntry& e = list.at(entry);
        Label1[k]->setText(e.name);
        Label1[k]->setMarkColour(entry == list.pick() ? kPickedColour : plain);
        Thumbnail th;
        // Looked up each time: a copy removed and made again under its name
        // (turned otherwise) is read afresh.
        if (listThumbs_->lookup(e.copyPath, &th)) {
            // List cells always show angle 0.
            ImagXprAdd[k]->setPicture(
                e.copyPath, th.image.isNull() ? brokenPicture(thumbBox(), e.name) : th.image, 0);
        } else {
            ImagXprAdd[k]->setLoading(e.copyPath);
            wanted.append(e.copyPath);
        }
        ImagXprAdd[k]->show();
        Label1[k]->show();
    }
    // As for the grid, the newest request replaces the pending one of the list loader.
    if (!wanted.isEmpty())
        listThumbs_->request(wanted);
    Label2->setText(logic_->counterText());
}

void ThumbsWindow::listThumbnailLoaded(const QString& path, const Thumbnail& thumb)
{
    for (int k = 0; k < 8; ++k) {
        // The name for the broken-picture mark is read from the slot's label, set by showList.
        if (ImagXprAdd[k]->loading() && ImagXprAdd[k]->path() == path)
            ImagXprAdd[k]->setPicture(
                path, thumb.image.isNull() ? brokenPicture(thumbBox(), Label1[k]->text()) : thumb.image, 0);
    }
}

void ThumbsWindow::showBand()
{
    if (!logic_->bandShown()) {
        FormSelect->hide();
        return;
    }
    const QRect band = logic_->band();
    // The band comes in twips; its corner and size are each divided into pixels of the panel.
    FormSelect->setGeometry(QRect(QPoint(band.left(), band.top()) / layout::kTwipsPerPixel,
        QSize(band.width(), band.height()) / layout::kTwipsPerPixel));
    FormSelect->raise();
    FormSelect->show();
}

void ThumbsWindow::hideTools()
{
    for (QToolButton* tool : Image1)
        tool->hide();
}

void ThumbsWindow::showTools(int position)
{
    // Hovering a position with no picture shows no tools.
    const int index = logic_->shownFrom() + position;
    if (index >= logic_->shownTo())
        return;
    const TwipRect view = cellAt(position).view;
    // The cell is lowered and the tools raised, so the tools draw over it.
    Thumb[position]->lower();
    for (int t = 0; t < 3; ++t) {
        const QPoint at = toolPlace(t, view);
        Image1[t]->move(px(at.x()), px(at.y()));
        Image1[t]->raise();
        Image1[t]->show();
    }
    // The hovered index is passed to logic_, which viewClicked and the turn buttons act on.
    logic_->hover(index);
}

void ThumbsWindow::viewClicked()
{
    const QString path = logic_->path(logic_->hoverIndex());
    // No file at the hovered index gives an empty path, and nothing is shown.
    if (path.isEmpty())
        return;
    Big->setFile(path);
    Big->show();
    Big->raise();
}

void ThumbsWindow::addAllClicked()
{
    // The button stops a running add; otherwise it starts adding all.
    if (logic_->adding())
        logic_->cancelAdding();
    else
        logic_->addAll();
}

void ThumbsWindow::okClicked()
{
    // Without album windows there is nothing to hand the upload to, so the window only warns and
    // stays open.
    if (!context_.albumWindows) {
        qWarning("photo browser: no album windows to hand the upload to");
        return;
    }
    // The window closes only when ok() reports success.
    if (logic_->ok(*context_.albumWindows, this, context_.server))
        close();
}

void ThumbsWindow::stepHint()
{
    // hintStep works in twips, so the label's width is converted before the next left edge is
    // computed.
    const int width = Label3->width() * layout::kTwipsPerPixel;
    hintLeft_ = hintStep(hintLeft_, width);
    Label3->move(px(hintLeft_), Label3->y());
}

void ThumbsWindow::mouseMoveEvent(QMouseEvent* event)
{
    // Moving over the window's own background hides the hover tools.
    hideTools();
    QWidget::mouseMoveEvent(event);
}

void ThumbsWindow::closeEvent(QCloseEvent* event)
{
    // closing_ makes the shutdown run once, however often close is requested, and tells the
    // destructor that logic_ is already closed. Both loaders are cancelled, the viewer is closed
    // and the host's main window is shown again.
    if (!closing_) {
        closing_ = true;
        Timer1->stop();
        thumbs_->cancel();
        listThumbs_->cancel();
        FormSelect->hide();
        Big->close();
        logic_->close();
        if (context_.host)
            context_.host->showMain();
    }
    event->accept();
}

} // namespace kf::browser
