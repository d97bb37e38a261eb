/*
 * Implements the frameless, modal colour panel. It builds a rounded mask, a drawn background and
 * five rows of label, scroll bar and text box, then the buttons, all placed in twips converted by
 * px(). Each slider change goes through the ColourPanel, which rewrites the photo; applied() then
 * emits photoChanged or warns the user. Typed values feed the sliders, and slider changes write
 * back to the boxes with signals blocked. Dragging the background with the left button moves the
 * window.
 */
#include "adjustcolorwindow.h"

#include "imageview.h"
#include "shell/layout.h"
#include "shell/prompts.h"
#include "shootingtexts.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QSignalBlocker>

namespace kf {
namespace {

using layout::px;

// Places in twips.
constexpr int kWidth = 4485;
constexpr int kHeight = 2175;
constexpr int kScreenLeft = 8450;
constexpr int kScreenTop = 2480;
// One entry per colour value; label, slider and text box of a row each use their own tops.
constexpr int kRowTops[kColourValues] = {120, 450, 750, 1050, 1350};
constexpr int kSliderTops[kColourValues] = {150, 450, 750, 1050, 1350};
constexpr int kTextTops[kColourValues] = {90, 390, 690, 990, 1290};
constexpr int kLabelLeft = 120;
constexpr int kSliderLeft = 810;
constexpr int kSliderWidth = 3015;
constexpr int kSliderHeight = 255;
constexpr int kTextLeft = 3900;
constexpr int kTextWidth = 465;
constexpr int kTextHeight = 285;
constexpr int kButtonTop = 1650;
constexpr int kResetLeft = 1200;
constexpr int kOkLeft = 3030;
constexpr int kButtonWidth = 1095;
constexpr int kButtonHeight = 375;

// Index i here is the index passed to the panel, so this order must match the panel's values.
const char* const kLabelTexts[kColourValues] = {
    texts::kBrightnessLabel, texts::kContrastLabel, texts::kRedLabel, texts::kGreenLabel, texts::kBlueLabel};

// The panel's background picture: a soft light gradient with a thin rim.
QImage backgroundPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(236, 244, 252));
    g.setColorAt(1, QColor(200, 220, 240));
    p.fillRect(image.rect(), g);
    p.setPen(QPen(QColor(120, 150, 190), 2));
    p.setRenderHint(QPainter::Antialiasing);
    // Half of kCornerSize, the same radius the constructor's mask uses, so the rim follows the
    // clipped edge.
    p.drawRoundedRect(QRectF(image.rect()).adjusted(1, 1, -1, -1), AdjustColorWindow::kCornerSize / 2.0,
        AdjustColorWindow::kCornerSize / 2.0);
    p.end();
    return image;
}

// Keeps the pointer as the hourglass for a scope, normal again however it ends.
class BusyPointer {
public:
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

} // namespace

QPoint AdjustColorWindow::screenPlace()
{
    return QPoint(px(kScreenLeft), px(kScreenTop));
}

AdjustColorWindow::AdjustColorWindow(const QString& photo, Prompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , panel_(photo)
    , prompts_(prompts)
{
    setObjectName(QStringLiteral("frmAdjustColor"));
    setModal(true);
    const QSize size(px(kWidth), px(kHeight));
    setFixedSize(size);

    // Panel loading: the backup first, then the outline, the place and the
    // background, then the controls at 0. Nothing is applied yet.
    panel_.begin();

    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, size.width(), size.height()), kCornerSize / 2.0, kCornerSize / 2.0);
    // The mask is a polygon approximating the rounded rectangle; the corners outside it are
    // neither drawn nor clickable.
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
    move(screenPlace());

    background = new ImageView(this);
    background->setObjectName(QStringLiteral("bg_ImagX"));
    background->setGeometry(0, 0, size.width(), size.height());
    background->setPicture(Picture(backgroundPicture(size)));
    connect(background, &ImageView::mousePressed, this,
        [this](Qt::MouseButton b, Qt::KeyboardModifiers, int, int) { backgroundPressed(b); });
    connect(background, &ImageView::mouseMoved, this,
        [this](Qt::MouseButtons b, Qt::KeyboardModifiers, int, int) { backgroundMoved(b); });
    connect(background, &ImageView::mouseReleased, this, [this] { dragging_ = false; });

    for (int i = 0; i < kColourValues; ++i) {
        const auto k = static_cast<std::size_t>(i);
        auto* label = new QLabel(QString::fromUtf8(kLabelTexts[i]), this);
        label->move(px(kLabelLeft), px(kRowTops[i]));
        label->adjustSize();
        labels[k] = label;

        auto* slider = new QScrollBar(Qt::Horizontal, this);
        slider->setObjectName(QStringLiteral("HScroll%1").arg(i));
        slider->setGeometry(px(kSliderLeft), px(kSliderTops[i]), px(kSliderWidth), px(kSliderHeight));
        slider->setRange(kColourMin, kColourMax);
        slider->setSingleStep(kColourSmallStep);
        slider->setPageStep(kColourLargeStep);
        // Set before the connections below exist, so building the rows applies nothing to the
        // photo.
        slider->setValue(0);
        sliders[k] = slider;

        auto* text = new QLineEdit(QStringLiteral("0"), this);
        text->setObjectName(QStringLiteral("Text1_%1").arg(i));
        text->setGeometry(px(kTextLeft), px(kTextTops[i]), px(kTextWidth), px(kTextHeight));
        text->setAlignment(Qt::AlignRight);
        valueBoxes[k] = text;

        connect(slider, &QScrollBar::valueChanged, this, [this, i](int v) { sliderChanged(i, v); });
        // textEdited fires only on user typing, not on setText, so the slider's write-back cannot
        // loop through here.
        connect(text, &QLineEdit::textEdited, this, [this, i](const QString& t) { textChanged(i, t); });
    }

    auto button = [this](const char* caption, int left) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setGeometry(px(left), px(kButtonTop), px(kButtonWidth), px(kButtonHeight));
        b->setAutoDefault(false);
        return b;
    };
    resetButton = button(texts::kResetButton, kResetLeft);
    resetButton->setObjectName(QStringLiteral("btnReset"));
    okButton = button(texts::kOkButton, kOkLeft);
    okButton->setObjectName(QStringLiteral("btnCancel"));
    // Apply-all and save sit at the OK button's place and start hidden; this constructor connects
    // none of their clicks.
    applyAllButton = button(texts::kApplyAllButton, kOkLeft);
    applyAllButton->setObjectName(QStringLiteral("btnApply"));
    applyAllButton->hide();
    saveButton = button(texts::kSaveButton, kOkLeft);
    saveButton->setObjectName(QStringLiteral("cmdsave"));
    saveButton->hide();
    connect(resetButton, &QPushButton::clicked, this, &AdjustColorWindow::resetPressed);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

AdjustColorWindow::~AdjustColorWindow() = default;

void AdjustColorWindow::sliderChanged(int index, int value)
{
    // No second change starts while the photo is being rewritten.
    setEnabled(false);
    {
        // The box mirrors the slider; its signals are blocked while it is set.
        const QSignalBlocker block(valueBoxes[static_cast<std::size_t>(index)]);
        valueBoxes[static_cast<std::size_t>(index)]->setText(QString::number(value));
    }
    QString error;
    bool ok;
    {
        // The hourglass lasts only for the rewrite and is restored before applied() may show a
        // message.
        BusyPointer busy;
        ok = panel_.setValue(index, value, &error);
    }
    // Reported while the dialog is still disabled; it is enabled again afterwards.
    applied(ok, error);
    setEnabled(true);
}

void AdjustColorWindow::applied(bool ok, const QString& error)
{
    if (!ok) {
        // On failure nothing is undone: the slider keeps its new value and photoChanged is not
        // emitted.
        qWarning("colour adjustment of %s failed: %s", qPrintable(panel_.photo()), qPrintable(error));
        prompts_.inform(QString::fromUtf8(texts::kTipCaption), QString::fromUtf8(texts::kColourNotApplied),
            Prompts::Icon::Warning);
        return;
    }
    emit photoChanged(panel_.photo());
}

void AdjustColorWindow::textChanged(int index, const QString& text)
{
    const std::optional<int> v = ColourPanel::valueFromText(text);
    // When valueFromText gives nothing, the slider is left unchanged while the box keeps the typed
    // text.
    if (!v)
        return;
    // A changed value runs the slider change.
    sliders[static_cast<std::size_t>(index)]->setValue(*v);
}

void AdjustColorWindow::resetPressed()
{
    for (int i = 0; i < kColourValues; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // The blockers end with each pass, so zeroing five rows triggers no sliderChanged; one
        // reset() call replaces five rewrites.
        const QSignalBlocker blockSlider(sliders[k]);
        const QSignalBlocker blockText(valueBoxes[k]);
        sliders[k]->setValue(0);
        valueBoxes[k]->setText(QStringLiteral("0"));
    }
    QString error;
    bool ok;
    {
        BusyPointer busy;
        ok = panel_.reset(&error);
    }
    applied(ok, error);
}

void AdjustColorWindow::backgroundPressed(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    dragging_ = true;
    // The cursor's offset from the window's top-left; later moves keep it, so the window does not
    // jump to the cursor.
    dragOffset_ = QCursor::pos() - pos();
}

void AdjustColorWindow::backgroundMoved(Qt::MouseButtons buttons)
{
    // The left button is checked again so the drag stops at once if the release never arrived.
    if (dragging_ && buttons.testFlag(Qt::LeftButton))
        move(QCursor::pos() - dragOffset_);
}

} // namespace kf
