// Every reader the booth applies to an album server's reply.
#pragma once
#include "protocol.h"

namespace kf::fuzz {

inline void readReply(const QString& reply)
{
    using namespace kf::album;
    (void)replyCode(reply);
    (void)chooserUserId(reply);
    (void)uploadAccount(reply);
    (void)isCompleteSignIn(reply);
    (void)albumEntry(reply);
    (void)endsAlbumList(reply);
    (void)newAlbumId(reply);
    (void)registrationToken(reply);
    const QString block = reply.mid(3);
    (void)userIdOfBlock(block);
    (void)blockForAlbum(block, QStringLiteral("42"));
    (void)checkCode(QStringLiteral("2026121302101212"), block);
}

} // namespace kf::fuzz
