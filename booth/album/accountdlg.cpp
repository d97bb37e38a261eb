/*
 * Builds the sign-in dialog around an AccountForm: the widgets hold what the customer sees, and
 * toForm and fromForm copy values between the widgets and the form. Showing the window loads any
 * saved account into the fields. OK hands the fields to the form's check and closes only when the
 * form accepts them. Cancel and the close button clear the outcome. The caller reads Succeeded,
 * User, Pass and XpCheSelPic once the dialog has closed.
 */
#include "accountdlg.h"

#include "shell/cursorfile.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace kf::album {

// Messages go to the message-box prompts until setPrompts replaces them; boxes_ is declared before
// prompts_, so it already exists when its address is taken.
Accountdlg::Accountdlg(const AlbumContext& context, QWidget* parent)
    : QDialog(parent)
    , context_(context)
    , form_(context.dataPath(QStringLiteral("data.dat")))
    , boxes_(this)
    , prompts_(&boxes_)
{
    setWindowTitle(QStringLiteral("Snapolia"));
    setWindowFlags(
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    // Label3 with the link Label4 in its gap.
    auto* intro = new QLabel(this);
    intro->setWordWrap(true);
    intro->setTextFormat(Qt::RichText);
    intro->setText(
        QStringLiteral("请输入您在Snapolia上的用户名和密码，如果您还没有用户名和密码，请点击 "
                       "<a href=\"site\" style=\"color:red; text-decoration:underline\">%1</a> 进行注册。")
            .arg(context_.settings.siteName.toHtmlEscaped()));
    intro->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    link_ = intro;
    // The href is never read: a click anywhere on the link opens the configured site address.
    connect(intro, &QLabel::linkActivated, this,
        [this] { QDesktopServices::openUrl(QUrl::fromUserInput(context_.siteAddress)); });
    // A cursor file in the data folder wins; without one the link gets the usual pointing hand.
    if (const auto cursor = loadCursorFile(context_.dataPath(QStringLiteral("harrow.cur"))))
        intro->setCursor(*cursor);
    else
        intro->setCursor(Qt::PointingHandCursor);

    account_ = new QLineEdit(this);
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    password_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    checkCopy_ = new QCheckBox(QStringLiteral("保存用户名和密码"), this);
    selectAlbum_ = new QCheckBox(QStringLiteral("选择相册"), this);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &Accountdlg::acceptInput);
    connect(cancel, &QPushButton::clicked, this, &Accountdlg::cancelInput);

    auto* grid = new QGridLayout(this);
    grid->addWidget(intro, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("帐  户："), this), 1, 0);
    grid->addWidget(account_, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("密  码："), this), 2, 0);
    grid->addWidget(password_, 2, 1, 1, 2);
    grid->addWidget(checkCopy_, 3, 1);
    grid->addWidget(selectAlbum_, 3, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 4, 0, 1, 3);
    setFixedWidth(380);
}

bool Accountdlg::XpCheSelPic() const
{
    // This reads the check box itself rather than the form, so it reports the box as the customer
    // last left it.
    return selectAlbum_->isChecked();
}

void Accountdlg::toForm()
{
    form_.account = account_->text();
    form_.password = password_->text();
    form_.remember = checkCopy_->isChecked();
    form_.chooseAlbum = selectAlbum_->isChecked();
}

void Accountdlg::fromForm()
{
    account_->setText(form_.account);
    password_->setText(form_.password);
    checkCopy_->setChecked(form_.remember);
    Succeeded = form_.Succeeded;
    User = form_.User;
    Pass = form_.Pass;
}

void Accountdlg::showEvent(QShowEvent* event)
{
    // The widgets are copied in first, so when no saved account exists activate leaves what was
    // typed before and fromForm writes it back unchanged.
    toForm();
    form_.activate();
    fromForm();
    QDialog::showEvent(event);
}

void Accountdlg::acceptInput()
{
    toForm();
    // An empty field keeps the dialog open with the cursor in that field; the form has already
    // shown its message.
    const AccountForm::Ok result = form_.ok(*prompts_);
    if (result == AccountForm::Ok::EmptyAccount) {
        account_->setFocus();
        return;
    }
    if (result == AccountForm::Ok::EmptyPassword) {
        password_->setFocus();
        return;
    }
    // This copies the outcome back. With remember unticked the form has cleared both fields, so
    // the boxes come back empty.
    fromForm();
    accept(); // hides the window; it keeps its check boxes
}

void Accountdlg::cancelInput()
{
    // The form clears both fields and Succeeded; User and Pass were already emptied by activate
    // when the window was shown.
    form_.cancel();
    fromForm();
    reject();
}

void Accountdlg::closeEvent(QCloseEvent* event)
{
    // The close button marks the sign-in as failed without touching the form's fields.
    Succeeded = false;
    QDialog::closeEvent(event);
}

} // namespace kf::album
