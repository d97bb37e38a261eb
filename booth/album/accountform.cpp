/*
 * Holds the sign-in fields and their outcome without any widgets, so both the dialog and tests can
 * drive it: activate before each showing, then ok or cancel.
 */
#include "accountform.h"

namespace kf::album {

AccountForm::AccountForm(QString dataDatPath, RandomSource random)
    : path_(std::move(dataDatPath))
    , random_(std::move(random))
{
}

void AccountForm::activate()
{
    // Only a saved account changes the fields and ticks remember; without one, the earlier values
    // stay.
    if (const auto saved = readSavedAccount(path_)) {
        account = saved->user;
        password = saved->password;
        remember = true;
    }
    Succeeded = false;
    User.clear();
    Pass.clear();
}

AccountForm::Ok AccountForm::ok(AlbumPrompts& prompts)
{
    const QString title = QStringLiteral("参数错误");
    if (account.isEmpty()) {
        prompts.inform(title, QStringLiteral("必须输入正确的用户名"));
        return Ok::EmptyAccount;
    }
    if (password.isEmpty()) {
        prompts.inform(title, QStringLiteral("必须输入正确的用户密码"));
        return Ok::EmptyPassword;
    }
    User = account;
    Pass = password;
    Succeeded = true;
    // Not remembering still writes the file, with empty values.
    if (!remember) {
        account.clear();
        password.clear();
    }
    // The saved copy therefore holds the typed account only when remember was ticked; User and
    // Pass keep it either way.
    writeSavedAccount(path_, {account, password}, random_);
    return Ok::Accepted;
}

void AccountForm::cancel()
{
    Succeeded = false;
    account.clear();
    password.clear();
}

} // namespace kf::album
