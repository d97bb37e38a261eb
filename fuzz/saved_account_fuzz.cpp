// data/data.dat as the sign-in window reads it.
#include "fuzzsupport.h"
#include "savedaccount.h"

using namespace kf::album;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray file = kf::fuzz::bytes(data, size);
    (void)parseSavedAccount(file);
    // fromLatin1 maps each byte to one character, so bytes that are not valid UTF-8 still reach
    // valueOfLine without being replaced.
    const QString line = QString::fromLatin1(file);
    (void)valueOfLine(line, 10);
    (void)valueOfLine(line, 8);
    return 0;
}
