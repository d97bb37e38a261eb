// Album requests as a server reads them, and the upload names made from
// outside file names and counters.
#include "fuzzsupport.h"
#include "protocol.h"

using namespace kf::album;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray wire = kf::fuzz::bytes(data, size);
    (void)parseRequest(decodeMessage(wire));
    const QString text = fromGbk(wire);
    (void)parseRequest(text);
    (void)characterCount(text);
    QStringList taken {QStringLiteral("a")};
    (void)photoBase(text, 3, &taken);
    (void)photoBase(text, 4, &taken);
    const qsizetype half = text.size() / 2;
    (void)remoteName(text.left(half), text.mid(half), 123456);
    return 0;
}
