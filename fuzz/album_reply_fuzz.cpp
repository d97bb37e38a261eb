// Album server replies as the booth reads them: the wire bytes are decoded
// and every reader runs over each prefix (a reply arriving byte by byte) and
// over the whole.
#include "fuzzsupport.h"
#include "protocol.h"
#include "replyreaders.h"

using namespace kf::album;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray wire = kf::fuzz::bytes(data, size);
    if (size <= 256) {
        for (qsizetype n = 0; n <= wire.size(); ++n)
            kf::fuzz::readReply(decodeMessage(wire.left(n)));
    }
    kf::fuzz::readReply(decodeMessage(wire));
    kf::fuzz::readReply(fromGbk(wire));
    return 0;
}
