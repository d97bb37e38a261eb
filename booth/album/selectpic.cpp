/*
 * Builds the album-choosing dialog and its new-album form as widget views over an AlbumChooser,
 * which holds the session state. Presses on the tile and name labels, scroll-bar moves, Exit and
 * OK are forwarded to the chooser. The new-album button goes through newAlbum, which runs the form
 * and passes the accepted name and password to the chooser. The chooser's changed signal calls
 * refresh, which repaints the grid, selection frame and scroll bar from the chooser's state.
 * closeRequested ends the dialog. Loading starts only after the first show.
 */
#include "selectpic.h"

#include "imageio.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kf::album {

namespace {

// Twips to pixels.
constexpr int px(int twips)
{
    return twips / 15;
}
// Tile i sits in column i % 4 and row i / 4, three rows of four. For example, tile 5 lands at
// px(1680), px(1680) = 112, 112. kNameY is each row's name strip, 1080 twips (72 px) below its
// picture.
constexpr int kColumnX[] = {120, 1680, 3240, 4800};
constexpr int kRowY[] = {120, 1680, 3240};
constexpr int kNameY[] = {1200, 2760, 4320};

} // namespace

Regrdit::Regrdit(QWidget* parent, AlbumPrompts& prompts)
    : QDialog(parent)
    , prompts_(prompts)
{
    setWindowTitle(QStringLiteral("Snapolia"));
    setWindowFlags(
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    name_ = new QLineEdit(this);
    protect_ = new QComboBox(this);
    protect_->addItems({QStringLiteral("是"), QStringLiteral("否")});
    // Starts unprotected, so the password field starts disabled. The lambda keeps it enabled only
    // while "是" is selected.
    protect_->setCurrentText(QStringLiteral("否"));
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    password_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    password_->setEnabled(false);
    connect(protect_, &QComboBox::currentTextChanged, this,
        [this](const QString& text) { password_->setEnabled(text == QStringLiteral("是")); });
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &Regrdit::acceptInput);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("相册名称："), name_);
    form->addRow(QStringLiteral("是否加密："), protect_);
    form->addRow(QStringLiteral("输入密码："), password_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setFixedWidth(300);
}

void Regrdit::acceptInput()
{
    const NewAlbumCheck check = checkNewAlbum({name_->text(), protect_->currentText(), password_->text()});
    // On refusal the message is shown and focus goes to the field the check blames. The form stays
    // open for another try.
    if (!check.accepted) {
        prompts_.inform(texts::kHintTitle, check.message);
        (check.focusPassword ? password_ : name_)->setFocus();
        return;
    }
    // Results are published only on acceptance. newAlbum clears them before each showing, so a
    // cancelled form leaves NewAlbumOK false.
    NewAlbumName = check.name;
    NewAlbumPass = check.password;
    NewAlbumOK = true;
    accept(); // hidden; keeps its fields for the next showing
}

SelectPic::SelectPic(const AlbumContext& context, const QString& user, const QString& pass, QWidget* parent,
    AlbumPrompts* prompts)
    : QDialog(parent)
    , context_(context)
    , boxes_(this)
    , prompts_(prompts ? prompts : &boxes_)
    , chooser_(context.settings, user, pass, *prompts_)
{
    setWindowTitle(QStringLiteral("Snapolia"));
    setWindowFlags(
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Loaded once at 89 x 73, which is the tile size px(1335) x px(1095), and reused for every
    // shown tile.
    tilePicture_
        = QPixmap::fromImage(loadScaled(context_.dataPath(QStringLiteral("photo.jpg")), QSize(89, 73)));

    auto* label = new QLabel(QStringLiteral("请选择你要上传到Snapolia的相册"), this);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Picture1"));
    panel->setStyleSheet(QStringLiteral("#Picture1 { background: #c8f0c8; }"));
    panel->setFixedSize(px(6240), px(4740));
    // The selection outline is 100 x 103 px. refresh moves it 5 px up and left of the chosen
    // picture, so it encloses the picture and its name strip, which ends 93 px below the picture's
    // top.
    frame_ = new QFrame(panel);
    frame_->setStyleSheet(QStringLiteral("border: 3px solid red; background: transparent;"));
    frame_->resize(px(1500), px(1545));
    frame_->hide();
    for (int i = 0; i < AlbumChooser::kTiles; ++i) {
        const int x = px(kColumnX[i % 4]);
        auto* tile = new QLabel(panel);
        tile->setGeometry(x, px(kRowY[i / 4]), px(1335), px(1095));
        tile->setScaledContents(true);
        tile->setCursor(Qt::PointingHandCursor);
        // Both labels of a tile are filtered, so a press on either becomes the same clickTile
        // call.
        tile->installEventFilter(this);
        auto* name = new QLabel(panel);
        name->setGeometry(x, px(kNameY[i / 4]), px(1320), px(315));
        name->setAlignment(Qt::AlignCenter);
        name->setFrameShape(QFrame::Box);
        name->installEventFilter(this);
        tiles_[i] = tile;
        names_[i] = name;
    }
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->setFixedHeight(panel->height());
    // Each scroll value moves the grid by one row; value 1 starts it at the fifth album.
    scroll_->setPageStep(1);
    connect(scroll_, &QScrollBar::valueChanged, &chooser_, &AlbumChooser::scrollTo);

    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    auto* create = new QPushButton(QStringLiteral("新建相册"), this);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    connect(exit, &QPushButton::clicked, &chooser_, &AlbumChooser::exit);
    connect(create, &QPushButton::clicked, this, &SelectPic::newAlbum);
    connect(ok, &QPushButton::clicked, &chooser_, &AlbumChooser::ok);
    connect(&chooser_, &AlbumChooser::changed, this, &SelectPic::refresh);
    // Whether Exit or OK requested the close, a chosen album accepts and anything else rejects.
    // choice() then reports the outcome.
    connect(&chooser_, &AlbumChooser::closeRequested, this, [this] {
        if (chooser_.chosen())
            accept();
        else
            reject();
    });

    auto* grid = new QHBoxLayout;
    grid->addWidget(panel);
    grid->addWidget(scroll_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exit);
    buttons->addWidget(create);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    refresh();
}

void SelectPic::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // loaded_ keeps later shows from loading again. The zero-delay timer defers load until the
    // show event has returned.
    if (!loaded_) {
        loaded_ = true;
        // Once the window is up: its connection waits on the event loop.
        QTimer::singleShot(0, &chooser_, &AlbumChooser::load);
    }
}

bool SelectPic::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < AlbumChooser::kTiles; ++i) {
            if (watched == tiles_[i] || watched == names_[i]) {
                chooser_.clickTile(i);
                // Returning true consumes the press. Other events and other watched objects go to
                // the base filter.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SelectPic::refresh()
{
    const auto& tiles = chooser_.tiles();
    for (int i = 0; i < AlbumChooser::kTiles; ++i) {
        tiles_[i]->setVisible(tiles[i].shown);
        // Hidden tiles also drop their picture and text, so nothing from an earlier page lingers.
        // The tooltip repeats the name, which may be wider than the 88 px strip.
        tiles_[i]->setPixmap(tiles[i].shown ? tilePicture_ : QPixmap());
        names_[i]->setVisible(tiles[i].shown);
        names_[i]->setText(tiles[i].shown ? tiles[i].name : QString());
        names_[i]->setToolTip(names_[i]->text());
    }
    const int sel = chooser_.selectedTile();
    frame_->setVisible(sel >= 0);
    if (sel >= 0) {
        frame_->move(tiles_[sel]->x() - px(80), tiles_[sel]->y() - px(80));
        frame_->raise();
    }
    // Blocks valueChanged while syncing, so setting the value does not call scrollTo and
    // re-trigger changed.
    const QSignalBlocker block(scroll_);
    scroll_->setMaximum(chooser_.scrollMaximum());
    scroll_->setValue(chooser_.scrollPosition());
    scroll_->setVisible(chooser_.scrollVisible());
}

void SelectPic::newAlbum()
{
    // Created once and reused; as a child of this dialog it is deleted with it.
    if (!regrdit_)
        regrdit_ = new Regrdit(this, *prompts_);
    regrdit_->NewAlbumOK = false;
    regrdit_->NewAlbumName.clear();
    regrdit_->NewAlbumPass.clear();
    regrdit_->exec();
    if (!regrdit_->NewAlbumOK)
        return;
    // In the tests, a successful creation appends the album and resets the scroll position to 0.
    chooser_.makeAlbum(regrdit_->NewAlbumName, regrdit_->NewAlbumPass);
}

AlbumChoice SelectPic::choice() const
{
    AlbumChoice c;
    c.AlbumChosen = chooser_.chosen();
    c.AlbumId = chooser_.albumId();
    c.AlbumName = chooser_.albumName();
    return c;
}

} // namespace kf::album
