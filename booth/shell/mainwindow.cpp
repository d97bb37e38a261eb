/*
 * Builds the booth's main window: a background view, fixed-place image buttons, a red line, a
 * message label and a grey frame, all placed from twip layout constants. Subsystems reach the
 * window only through the Services object. Through it they mount their controls under the line,
 * show messages and register steps run by startUp and by the start timer, and they receive its
 * signals. Button skins are keyed by skin entry. Normal and hover pictures are read lazily and
 * cached, then swapped as HoverState reports where the pointer is. Closing runs closeCleanup once.
 */
#include "mainwindow.h"

#include "cleanup.h"
#include "cursorfile.h"
#include "imagebutton.h"
#include "imageview.h"
#include "layout.h"
#include "messageboxprompts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace kf {

namespace {

// Converts a rectangle in twips to a rectangle in pixels.
QRect pixels(const layout::TwipRect& r)
{
    return r.pixels();
}

// Converts each coordinate of a twip point separately through layout::px.
QPoint pixels(const QPoint& twips)
{
    return QPoint(layout::px(twips.x()), layout::px(twips.y()));
}

// Message label font: the design asks for SimSun 10.5; the CJK fonts of the
// system stand in where it is missing.
QFont messageFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("Noto Sans CJK SC")});
    f.setPointSizeF(10.5);
    return f;
}

// The design name of the button a skin entry dresses.
QString skinButtonName(const ButtonSkin& s)
{
    // Placement and Sort entries carry an index, so index 3 gives Image2_3 or cmdSort3.
    switch (s.control) {
    case SkinControl::Shot:
        return QStringLiteral("cmdShot");
    case SkinControl::Camera:
        return QStringLiteral("cmdCamera");
    case SkinControl::Import:
        return QStringLiteral("cmdphoto");
    case SkinControl::Adjust:
        return QStringLiteral("cmdadjust");
    case SkinControl::Keyup:
        return QStringLiteral("cmdkeyup");
    case SkinControl::Setup:
        return QStringLiteral("cmdsetup");
    case SkinControl::Exit:
        return QStringLiteral("cmdexit");
    case SkinControl::Delete:
        return QStringLiteral("cmdDel");
    case SkinControl::Help:
        return QStringLiteral("cmdHelp");
    case SkinControl::Messenger:
        return QStringLiteral("ImageQQ");
    case SkinControl::Messenger2:
        return QStringLiteral("ImageQQ1");
    case SkinControl::SubNext:
        return QStringLiteral("cmdSubNext");
    case SkinControl::SubPre:
        return QStringLiteral("cmdSubPre");
    case SkinControl::PhotoNext:
        return QStringLiteral("cmdPhotoNext");
    case SkinControl::PhotoPre:
        return QStringLiteral("cmdPhotoPre");
    case SkinControl::Placement:
        return QStringLiteral("Image2_%1").arg(s.index);
    case SkinControl::Sort:
        return QStringLiteral("cmdSort%1").arg(s.index);
    }
    // Reached only for a control value outside the enum; the empty name then matches no named
    // button.
    return {};
}

// An unreadable file gives a null pixmap. showSkinPicture treats a null pixmap as nothing to show.
QPixmap readPicture(const QString& path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

} // namespace

// Forwards each service to the window's private members, so subsystems never hold the window
// itself.
class MainWindow::Services final : public MainWindowServices {
public:
    explicit Services(MainWindow& window)
        : w_(window)
    {
    }
    QWidget* windowWidget() override { return &w_; }
    BoothSession& session() override { return w_.session_; }
    Prompts& prompts() override { return *w_.prompts_; }
    void mount(QWidget* control) override { w_.mount(control); }
    void showMessage(const QString& text) override { w_.showMessage(text); }
    // Hides the label without clearing its text; the next showMessage replaces the text.
    void hideMessage() override { w_.message_->hide(); }
    void keepMessageInFront() override
    {
        if (w_.message_->isVisible())
            w_.message_->raise();
    }
    void focusBackground() override { w_.background_->setFocus(); }
    void pointerOverPlainArea() override { w_.onPlainAreaHover(); }
    // startUp walks this list once, so steps added after startUp never run.
    void addStartUpStep(std::function<void()> step) override { w_.startUpSteps_.push_back(std::move(step)); }
    // Steps run in the order they were added. main adds the camera before the updater for this
    // reason.
    void addStartTimerStep(std::function<void()> step) override
    {
        w_.startTimerSteps_.push_back(std::move(step));
    }
    void setPhotoBrowserAction(std::function<void()> action) override
    {
        w_.browserAction_ = std::move(action);
    }

private:
    MainWindow& w_;
};

// No maximise hint is requested. The window starts centred on the primary screen's available area
// when a primary screen exists.
MainWindow::MainWindow(BoothSession& session, StepTimer& timer, QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , session_(session)
    , timer_(timer)
    , services_(std::make_unique<Services>(*this))
    , prompts_(std::make_unique<MessageBoxPrompts>(this))
{
    setObjectName(QStringLiteral("frmmain"));
    setWindowTitle(QStringLiteral("Snapolia"));
    // A sizable border, but nothing moves when the window is resized.
    resize(layout::px(layout::kMainWidth), layout::px(layout::kMainHeight));
    buildControls();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// closed_ is set first so hideEvent stays silent while children go. The children are guarded with
// QPointer because deleting one child may delete another. A child already gone is then null, and
// deleting null does nothing.
MainWindow::~MainWindow()
{
    // The subsystems hang off the window and hold on to its services: they
    // go first, while the services still exist.
    closed_ = true;
    const QObjectList children = this->children();
    const QList<QPointer<QObject>> guarded(children.begin(), children.end());
    for (const QPointer<QObject>& child : guarded)
        delete child.data();
}

MainWindowServices& MainWindow::services()
{
    return *services_;
}

void MainWindow::buildControls()
{
    background_ = new ImageView(this);
    background_->setObjectName(QStringLiteral("ImagXpress1"));
    background_->setGeometry(pixels(layout::kBackground));
    background_->setFocusPolicy(Qt::StrongFocus);
    background_->setMouseTracking(true);

    // Each button gets its object name from the design name and a fixed place in pixels.
    auto button = [this](const char* name, const QRect& place) {
        auto* b = new ImageButton(QString::fromLatin1(name), this);
        b->setFixedPlace(place);
        return b;
    };
    browserButton_ = button("cmdkeyup", pixels(layout::kKeyup));
    exitButton_ = button("cmdexit", pixels(layout::kExit));
    helpButton_ = button("cmdHelp", pixels(layout::kHelp));

    banner_ = button("Image1", pixels(layout::kBanner));
    banner_->setToolTip(QStringLiteral("Snapolia网"));
    messenger_ = button("ImageQQ", pixels(layout::kMessenger));
    messenger_->setToolTip(QStringLiteral("QQ交谈"));
    messenger2_ = button("ImageQQ1", pixels(layout::kMessenger2));
    messenger2_->setToolTip(QStringLiteral("QQ交谈"));
    // Only skin variant B shows it; applySkinVariant decides.
    messenger2_->hide();

    // Mounted controls go below the line, the message label and the frame.
    bannerLine_ = new QWidget(this);
    bannerLine_->setObjectName(QStringLiteral("Line1"));
    bannerLine_->setAutoFillBackground(true);
    bannerLine_->setPalette(QPalette(Qt::red));
    bannerLine_->setAttribute(Qt::WA_TransparentForMouseEvents);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("LabelMsg"));
    message_->setFont(messageFont());
    message_->setAutoFillBackground(true);
    QPalette msgPalette = message_->palette();
    msgPalette.setColor(QPalette::Window, bgr(0x0080FF80));
    msgPalette.setColor(QPalette::WindowText, Qt::black);
    message_->setPalette(msgPalette);
    message_->move(pixels(layout::kLabelMsg));
    message_->hide();

    bottomFrame_ = new QWidget(this);
    bottomFrame_->setObjectName(QStringLiteral("Frame1"));
    bottomFrame_->setGeometry(pixels(layout::kFrame1));
    bottomFrame_->setAutoFillBackground(true);
    bottomFrame_->setPalette(QPalette(QColor(160, 160, 160)));

    // Runs after every control exists, because it resizes the line, toggles messenger2_ and
    // narrows the banner.
    applySkinVariant();

    // Only these three are adopted here. Subsystem buttons are adopted when they are mounted.
    for (ImageButton* b : {browserButton_, exitButton_, helpButton_})
        adoptSkinButton(b);
    // At most one messenger shows a border: hovering either one clears the other, and hovering
    // help or the background clears both.
    connect(helpButton_, &ImageButton::pointerMoved, this, [this] { setMessengerBorders(false, false); });
    connect(background_, &ImageView::mouseMoved, this, [this] {
        onPlainAreaHover();
        setMessengerBorders(false, false);
    });
    connect(messenger_, &ImageButton::pointerMoved, this, [this] { setMessengerBorders(true, false); });
    connect(messenger2_, &ImageButton::pointerMoved, this, [this] { setMessengerBorders(false, true); });
    // Key codes from the background view reach subsystems only through the services' backgroundKey
    // signal.
    connect(
        background_, &ImageView::keyPressed, this, [this](int code) { emit services_->backgroundKey(code); });
    connect(background_, &ImageView::mousePressed, this,
        [this](Qt::MouseButton button) { onBackgroundPressed(button); });

    // Does nothing until a subsystem has called setPhotoBrowserAction.
    connect(browserButton_, &ImageButton::pressed, this, [this] {
        if (browserAction_)
            browserAction_();
    });
    connect(exitButton_, &ImageButton::pressed, this, &MainWindow::exitPressed);
    connect(helpButton_, &ImageButton::pressed, this, &MainWindow::helpPressed);
    connect(banner_, &ImageButton::pressed, this, &MainWindow::bannerPressed);
    connect(messenger_, &ImageButton::pressed, this, [this] { emit messengerPressed(false); });
    connect(messenger2_, &ImageButton::pressed, this, [this] { emit messengerPressed(true); });
}

void MainWindow::applySkinVariant()
{
    // Variant B changes the line's extent, shows the second messenger, and narrows the banner
    // while clearing its tooltip.
    const bool b = session_.variant == SkinVariant::B;
    const int from = layout::px(b ? layout::kLineFromXB : layout::kLineFromX);
    const int to = layout::px(b ? layout::kLineToXB : layout::kLineToX);
    // A 3-pixel line centred on its y.
    bannerLine_->setGeometry(from, layout::px(layout::kLineY) - 1, to - from + 1, 3);
    messenger2_->setVisible(b);
    if (b) {
        QRect r = pixels(layout::kBanner);
        r.setWidth(layout::px(layout::kBannerWidthB));
        banner_->setFixedPlace(r);
        banner_->setToolTip(QString());
    }
}

// A null control is ignored. Reparenting is skipped when the control already belongs to the
// window.
void MainWindow::mount(QWidget* control)
{
    if (!control)
        return;
    if (control->parentWidget() != this)
        control->setParent(this);
    control->stackUnder(bannerLine_);
    // Mounted image buttons get skin pictures and hover swapping like the built-in ones.
    if (auto* b = qobject_cast<ImageButton*>(control))
        adoptSkinButton(b);
}

void MainWindow::adoptSkinButton(ImageButton* button)
{
    // Entries with an empty key are skipped. Every other entry whose design name equals the
    // button's object name is recorded with empty caches, replacing any earlier record under that
    // key.
    for (const ButtonSkin& s : skinButtons()) {
        if (s.key.isEmpty() || skinButtonName(s) != button->objectName())
            continue;
        byKey_[s.key] = SkinnedButton {button, &s, {}, {}, false};
        const QString key = s.key;
        connect(button, &ImageButton::pointerMoved, this, [this, key] { onButtonHover(key); });
    }
}

// Searches only direct children. Mounted controls qualify because mount reparents them to the
// window.
ImageButton* MainWindow::skinButton(const ButtonSkin& skin) const
{
    return findChild<ImageButton*>(skinButtonName(skin), Qt::FindDirectChildrenOnly);
}

// Stops at the first button whose normal picture fails to load and returns how many loaded before
// it. Skin entries without a matching button are skipped and not counted.
int MainWindow::loadSkin()
{
    const QString mainPicture = session_.path(QString::fromLatin1(kMainPicture));
    // The window's own background, then the background view.
    QPalette pal = palette();
    const QImage background(mainPicture);
    if (!background.isNull())
        pal.setBrush(QPalette::Window, QPixmap::fromImage(background));
    setPalette(pal);
    background_->setFile(mainPicture);

    int loaded = 0;
    for (const ButtonSkin& s : skinButtons()) {
        ImageButton* b = skinButton(s);
        if (!b)
            continue;
        if (!b->loadPicture(session_.dataPath(s.normal)))
            break;
        ++loaded;
        const auto it = byKey_.find(s.key);
        // The normal picture is cached only when the recorded button is the one just loaded.
        if (it != byKey_.end() && it->second.button == b)
            it->second.normal = b->picture();
    }
    return loaded;
}

void MainWindow::showSkinPicture(const QString& key, bool hover)
{
    const auto it = byKey_.find(key);
    if (it == byKey_.end())
        return;
    // Each picture is read from disk once; hovering only swaps pictures.
    SkinnedButton& e = it->second;
    // hoverRead is set even when the read fails, so a missing hover picture is not retried on
    // every hover. A null normal picture is read again on each restore.
    if (hover && !e.hoverRead) {
        e.hoverRead = true;
        e.hover = readPicture(session_.dataPath(e.skin->hover));
    }
    if (!hover && e.normal.isNull())
        e.normal = readPicture(session_.dataPath(e.skin->normal));
    const QPixmap& picture = hover ? e.hover : e.normal;
    // A null picture leaves the button's current picture in place.
    if (!picture.isNull())
        e.button->setPicture(picture);
}

void MainWindow::restoreButtons()
{
    showSkinPicture(hover_.hoverKey(), false);
}

void MainWindow::onButtonHover(const QString& key)
{
    // An empty hover key means nothing needs to change, so no picture is read.
    const HoverState::Change c = hover_.overButton(key);
    if (c.hover.isEmpty())
        return;
    showSkinPicture(c.restore, false);
    showSkinPicture(c.hover, true);
}

// The picture under hover_'s current key is restored before overPlainArea updates hover_.
void MainWindow::onPlainAreaHover()
{
    restoreButtons();
    hover_.overPlainArea();
}

void MainWindow::setMessengerBorders(bool first, bool second)
{
    messenger_->setBorder(first);
    messenger2_->setBorder(second);
}

// Only the left button drags, and only once the widget has a native window.
void MainWindow::onBackgroundPressed(Qt::MouseButton button)
{
    // Drag the window by its background.
    if (button == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
}

// adjustSize fits the label to the new text, and raise puts it above controls mounted since.
void MainWindow::showMessage(const QString& text)
{
    message_->setText(text);
    message_->adjustSize();
    message_->show();
    message_->raise();
}

// The skin is loaded before the start-up steps run, so those steps find the skin pictures already
// set.
void MainWindow::startUp()
{
    QCoreApplication::processEvents();
    loadSkin();
    QCoreApplication::processEvents();
    for (const auto& step : startUpSteps_)
        step();
    if (const auto cursor = loadCursorFile(session_.dataPath(QStringLiteral("harrow.cur"))))
        banner_->setCursor(*cursor);
    background_->setFocus();
    // Fires once, right after the window has loaded.
    startTimerPending_ = true;
    timer_.after(1, this, [this] { startTimerFired(); });
}

// The flag makes the steps run at most once, even if the timer fires again.
void MainWindow::startTimerFired()
{
    if (!startTimerPending_)
        return;
    startTimerPending_ = false;
    for (const auto& step : startTimerSteps_)
        step();
}

// closed_ makes the closing signal and the clean-up happen once, even if close arrives twice.
// Listeners of closing run before any files are removed, and the event is always accepted.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!closed_) {
        closed_ = true;
        emit services_->closing();
        closeCleanup(session_.shootFolder, session_.uploadFolder());
    }
    event->accept();
}

// A hide from the program, such as the browser's hideMain, emits hidden once. hiddenByProgram_
// blocks repeats until the next programmatic show, and closed_ silences it while closing or
// destroying.
void MainWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimising is the window system's business; only another booth window
    // taking this one's place counts.
    if (!event->spontaneous() && !closed_ && !hiddenByProgram_) {
        hiddenByProgram_ = true;
        emit services_->hidden();
    }
}

// Only a programmatic show after a programmatic hide emits shownAgain, so the first show after
// startUp emits nothing.
void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous() && hiddenByProgram_) {
        hiddenByProgram_ = false;
        emit services_->shownAgain();
    }
}

} // namespace kf
