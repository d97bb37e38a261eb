// Album server replies as the booth reads them: the wire bytes are decoded
// and every reader runs over each prefix (a reply arriving byte by byte) and
// over the whole.
#include "fuzzsupport.h"
#include "protocol.h"

using namespace kf::album;

static void readReply(const QString& reply)
{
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray wire = kf::fuzz::bytes(data, size);
    if (size <= 256) {
        for (qsizetype n = 0; n <= wire.size(); ++n)
            readReply(decodeMessage(wire.left(n)));
    }
    readReply(decodeMessage(wire));
    readReply(fromGbk(wire));
    return 0;
}
