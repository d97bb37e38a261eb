// The booth's side of an album session: a server's bytes arriving in
// pieces, cut into replies by the connection's whole-reply rule, each reply
// read by every reader. The input drives the pieces: a control byte c
// followed by
//   c = 0          nothing: the quiet time passes, the reply so far is whole
//   c = 1..127     a piece of c bytes (fewer at the end of the input)
//   c = 128..255   the last piece c - 127 times over, in one read
// A reply over the limit ends the session as the connection does.
#include "albumconnection.h"
#include "fuzzsupport.h"
#include "replyreaders.h"

#include <cstdlib>

using kf::album::ReplyBuffer;

static void take(ReplyBuffer& buffer)
{
    if (buffer.isEmpty())
        return;
    kf::fuzz::readReply(buffer.text());
    buffer.clear();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReplyBuffer buffer;
    QByteArray piece;
    std::size_t at = 0;
    while (at < size) {
        const unsigned c = data[at++];
        if (c == 0) {
            take(buffer);
            continue;
        }
        QByteArray read;
        if (c < 128) {
            const std::size_t n = std::min<std::size_t>(c, size - at);
            piece = kf::fuzz::bytes(data + at, n);
            at += n;
            read = piece;
        } else {
            read = piece.repeated(int(c) - 127);
        }
        switch (buffer.append(read)) {
        case ReplyBuffer::State::TooLong:
            if (!buffer.isEmpty())
                std::abort(); // the bytes must be gone
            return 0;
        case ReplyBuffer::State::Whole:
            // Taken at once: the whole text must read as a sign-in too.
            if (!kf::album::isCompleteSignIn(buffer.text()))
                std::abort();
            take(buffer);
            break;
        case ReplyBuffer::State::Partial:
            if (buffer.size() > ReplyBuffer::kMaxBytes)
                std::abort();
            break;
        }
    }
    take(buffer); // the server closed or went quiet
    return 0;
}
