/*
 * Shows the upload window and, after a successful upload, the notice that gives the album name and
 * query code. FrmMessage builds a frameless, fixed-width box: two instruction labels, the album
 * name and query code in selectable red, and an OK button. When the notice has a QR code, the
 * window grows and the layout margins reserve room beside the text; resizeEvent then places the
 * code there. Transmitdlg owns a Transfer, starts it on the first show and mirrors its progress
 * onto two bars. On success it runs the notice callback and accepts; on any other outcome it
 * rejects. Cancel while running only asks the transfer to stop, and the window closes once
 * finished arrives.
 */
#include "transmitdlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace kf::album {

FrmMessage::FrmMessage(
    const QString& siteName, const QString& albumName, const QString& checkCode, QWidget* parent)
    : FrmMessage(UploadNotice(siteName, albumName, checkCode), parent)
{
}

FrmMessage::FrmMessage(const UploadNotice& notice, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    constexpr int kWidth = 420;
    auto* box = new QGroupBox(QStringLiteral("提示信息"), this);
    // Parents each label to the group box, so the box's layout can hold it and Qt deletes it with
    // the box.
    auto red = [box](const QString& text) {
        auto* l = new QLabel(text, box);
        l->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    auto* first = new QLabel(QStringLiteral("1.您的照片照片已经上传到") + notice.siteName()
            + QStringLiteral("中，查询路径为\\管理空间\\我的相册\\管理相册,相册名为"),
        box);
    first->setWordWrap(true);
    auto* second
        = new QLabel(QStringLiteral("2.请记住您的查询码，以便在网站上找到您的图片。您的查询码为："), box);
    second->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* inner = new QVBoxLayout(box);
    inner->addWidget(first);
    inner->addWidget(red(notice.albumName()));
    inner->addWidget(second);
    inner->addWidget(red(notice.checkCode()));
    setStyleSheet(QStringLiteral("FrmMessage { border: 1px solid #808080; }"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    setFixedWidth(kWidth);
    // A plain notice stops here with box_ and qrCode_ still null, which is how resizeEvent knows
    // to do nothing.
    if (!notice.hasQrCode())
        return;
    // The code goes to the right of the text, in a margin the window grows
    // by: the layout keeps the width it had, so every control stays where
    // it is without the code. A code taller than the text gets a bottom
    // margin for the same reason (a taller window would stretch the text).
    box_ = box;
    qrCode_ = new QLabel(this);
    // Renders at the screen's device pixel ratio, so each module covers whole device pixels and
    // the label's logical size matches the pixmap's device-independent size.
    qrCode_->setPixmap(QPixmap::fromImage(notice.qrCode(devicePixelRatioF())));
    qrCode_->setFixedSize(qrCode_->sizeHint());
    qrCode_->setToolTip(notice.link());
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    layout->getContentsMargins(&left, &top, &right, &bottom);
    // Applies the style sheet before sizeHint is measured, so the height below includes the border
    // and style metrics.
    ensurePolished();
    // The height of the contents alone, with the layout margins removed: the group box plus the OK
    // button.
    const int textHeight = sizeHint().height() - top - bottom;
    // The right margin adds a gap equal to the left margin plus the code's width. The bottom grows
    // only by the code's excess height: a code 200 px tall beside text 150 px tall adds 50.
    layout->setContentsMargins(
        left, top, right + left + qrCode_->width(), bottom + std::max(0, qrCode_->height() - textHeight));
    // Grows the window by exactly the extra right margin, so the layout's content width, and every
    // control in it, stays as it was at kWidth.
    setFixedWidth(kWidth + left + qrCode_->width());
}

void FrmMessage::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (!qrCode_)
        return;
    // Beside the text box, centred on it while it is the taller.
    const QRect text = box_->geometry();
    qrCode_->move(text.right() + 1 + layout()->contentsMargins().left(),
        text.top() + std::max(0, (text.height() - qrCode_->height()) / 2));
}

Transmitdlg::Transmitdlg(
    const AlbumContext& context, const UploadRequest& request, QWidget* parent, AlbumPrompts* prompts)
    : QDialog(parent)
    , context_(context)
    , boxes_(this)
    , transfer_(context.settings, request, prompts ? *prompts : boxes_)
{
    setWindowTitle(QStringLiteral("Snapolia"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    dyBar_ = new QProgressBar(this);
    dyBar_->setRange(0, 100);
    dyBar_->setTextVisible(false);
    mainBar_ = new QProgressBar(this);
    // A placeholder range of 0 to 1 until the first progress signal sets the real total.
    mainBar_->setRange(0, 1);
    mainBar_->setValue(0);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    connect(cancel_, &QPushButton::clicked, this, &Transmitdlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dyBar_);
    layout->addWidget(mainBar_);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    setFixedWidth(360);

    connect(&transfer_, &Transfer::progress, this, [this](int activity, int sent, int total) {
        dyBar_->setValue(activity);
        // Keeps the maximum at least 1 and clamps the value. Total 0 with sent 0 gives range 0 to
        // 1 at value 0, and sent can never pass the maximum.
        mainBar_->setMaximum(std::max(1, total));
        mainBar_->setValue(std::min(sent, std::max(1, total)));
    });
    connect(&transfer_, &Transfer::finished, this, &Transmitdlg::onFinished);
    // The default notice is built from the settings and the transfer's results and runs modally,
    // so accept() waits until the customer presses OK. setNotice can replace it.
    notice_ = [](Transmitdlg& d) {
        FrmMessage notice(UploadNotice::after(d.context_.settings, d.transfer_), &d);
        notice.exec();
    };
}

void Transmitdlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The flag keeps the transfer from starting again if the window is hidden and shown later.
    if (!started_) {
        started_ = true;
        // Deferred to the event loop, so the window finishes showing before the transfer begins.
        QTimer::singleShot(0, &transfer_, &Transfer::start);
    }
}

void Transmitdlg::reject()
{
    // Cancel (or Escape): the transfer stops within a second and then
    // closes the window.
    if (transfer_.isRunning()) {
        // Disabled so the customer cannot request the cancel twice; the dialog stays open until
        // onFinished runs.
        cancel_->setEnabled(false);
        transfer_.cancel();
        return;
    }
    QDialog::reject();
}

void Transmitdlg::onFinished(Transfer::Outcome outcome)
{
    // Set before the notice runs, so succeeded() is already true inside the callback and stays
    // readable after the window closes.
    succeeded_ = outcome == Transfer::Outcome::Succeeded;
    if (succeeded_) {
        if (notice_)
            notice_(*this);
        accept();
    } else {
        // Calls the base class directly, skipping this class's reject and its running check.
        QDialog::reject();
    }
}

} // namespace kf::album
