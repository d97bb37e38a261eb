#pragma once

// The sign-in window's logic: the fields, the saved account in data.dat and
// the members the photo browser reads (Succeeded, User, Pass, and whether an
// album is to be chosen).

#include "albumprompts.h"
#include "savedaccount.h"

#include <QString>

namespace kf::album {

class AccountForm {
public:
    explicit AccountForm(QString dataDatPath, RandomSource random = systemRandom());

    // Fields as the window shows them.
    QString account;
    QString password;
    bool remember = false; // CheckCopy "保存用户名和密码"
    bool chooseAlbum = false; // XpCheSelPic "选择相册"

    // Read by the caller after the window closed.
    bool Succeeded = false;
    QString User;
    QString Pass;

    // Each time the window becomes active: offers the saved account.
    void activate();
    enum class Ok { Accepted, EmptyAccount, EmptyPassword };
    // OK: checks the fields (messages through prompts), sets the members
    // and saves the account.
    Ok ok(AlbumPrompts& prompts);
    void cancel();

private:
    QString path_;
    RandomSource random_;
};

} // namespace kf::album
