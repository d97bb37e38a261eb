// The album service reading a booth's bytes: the pieces as they arrive go
// through the server's request reader (limit, GBK, both request forms);
// each request's names are checked as the service checks them and its
// photo names looked up in a small storage folder. The input drives the
// pieces as in album_session:
//   c = 0          a read that returns no bytes
//   c = 1..127     a piece of c bytes (fewer at the end of the input)
//   c = 128..255   the last piece c - 127 times over, in one read
#include "albumserver.h"
#include "fuzzsupport.h"
#include "names.h"
#include "photostorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

using namespace albumd;

namespace {

const PhotoStorage& storage()
{
    static QTemporaryDir dir;
    static const PhotoStorage s = [] {
        if (!dir.isValid())
            std::abort();
        const PhotoStorage made(dir.path() + QStringLiteral("/storage"));
        made.ensureAccountFolder(QStringLiteral("alice"));
        for (const char* name : {"alice/a.jpg", "alice/a_s.jpg", "b.jpg"}) {
            QFile f(made.root() + QLatin1Char('/') + QLatin1String(name));
            if (!f.open(QIODevice::WriteOnly))
                std::abort();
        }
        return made;
    }();
    return s;
}

void lookUp(const QString& user, const QString& file)
{
    const QString found = storage().locate(user, file);
    // Only the two places a photo may lie, never anything that leaves the
    // account's folder.
    if (!found.isEmpty() && found != file && found != user + QLatin1Char('/') + file)
        std::abort();
    if (!found.isEmpty() && storage().absolutePath(found).isEmpty())
        std::abort();
}

void check(const kf::album::Request& r)
{
    (void)isAccountName(r.user);
    (void)nameKey(r.user);
    (void)isPassword(r.password);
    (void)isAlbumName(r.caption);
    (void)isAlbumPassword(r.albumPassword);
    for (const auto& [full, small] : r.photos) {
        lookUp(r.user, full);
        lookUp(r.user, small);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int limit = Settings().maxRequestBytes;
    RequestReader reader(limit);
    QByteArray piece;
    std::size_t at = 0;
    while (at < size) {
        const unsigned c = data[at++];
        QByteArray read;
        if (c > 0 && c < 128) {
            const std::size_t n = std::min<std::size_t>(c, size - at);
            piece = kf::fuzz::bytes(data + at, n);
            at += n;
            read = piece;
        } else if (c >= 128) {
            read = piece.repeated(int(c) - 127);
        }
        // The session reads no more than the reader has room for.
        const RequestReader::Outcome got = reader.feed(read.left(reader.room()));
        switch (got.kind) {
        case RequestReader::Outcome::Kind::Refused:
            return 0; // refused and closed
        case RequestReader::Outcome::Kind::Request:
            if (!reader.isEmpty())
                std::abort();
            check(got.request);
            break;
        case RequestReader::Outcome::Kind::Incomplete:
            if (reader.room() < 1)
                std::abort();
            break;
        }
    }
    return 0;
}
