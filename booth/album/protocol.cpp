/*
 * The album service's wire format: GBK text XOR-scrambled into bytes, request builders and their
 * parser, reply builders and readers, registration fields and upload file names. Every request
 * built here has an even character count. When the plain form would be odd, one space goes at a
 * fixed place. parseRequest undoes this by parsing both ways and keeping a result only when
 * rebuilding it gives back the exact text. Replies are read by their three-character code and by
 * searching for named fields.
 */
#include "protocol.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace kf::album {

namespace {

const QString kUserIdField = QStringLiteral("UserID=");
const QString kAlbumIdField = QStringLiteral("AlbumID=");
const QString kCounterField = QStringLiteral("Counter=");

bool isOdd(const QString& text)
{
    // Counts code points, not UTF-16 units, so one emoji changes the parity by one.
    return characterCount(text) % 2 != 0;
}

// A character that may stand in a photo base or a remote name: printable
// ASCII without the separators of the photo list and the request, and
// without path separators.
bool isNameCharacter(QChar c)
{
    // Only 0x21..0x7E qualify, so space and all non-ASCII characters are rejected, as well as the
    // listed separators.
    const char16_t u = c.unicode();
    if (u < 0x21 || u > 0x7E)
        return false;
    return !QStringView(u":*?\\/\"<>|").contains(c);
}

} // namespace

QByteArray scramble(QByteArray bytes, qsizetype offset)
{
    char* p = bytes.data();
    // Each byte is XORed with a key that depends only on its position offset+i. Applying it twice
    // restores the bytes, so encodeMessage and decodeMessage share it. A piece passed with its
    // start offset scrambles exactly as it would inside the whole message.
    for (qsizetype i = 0, n = bytes.size(); i < n; ++i)
        p[i] = char(quint8(p[i]) ^ quint8((0x5C + 59 * (offset + i)) & 0xFF));
    return bytes;
}

QByteArray toGbk(const QString& text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QString fromGbk(const QByteArray& bytes)
{
    // Text goes out as GBK but is read as GB18030, a superset of GBK, so anything encoded here
    // decodes again.
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

QByteArray encodeMessage(const QString& text)
{
    return scramble(toGbk(text));
}

QString decodeMessage(const QByteArray& wire)
{
    return fromGbk(scramble(wire));
}

qsizetype characterCount(const QString& text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair counts once and a lone surrogate counts as one character: "a" plus one
        // emoji (3 UTF-16 units) counts 2.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

// ---- Requests ----------------------------------------------------------------

QString signInRequest(const QString& user, const QString& password)
{
    // User "abc" with password "de" makes 23 characters, which is odd. The padded form puts a
    // space before ":Pass=" and has 24.
    const QString normal = QStringLiteral("Verify User=") + user + QStringLiteral(":Pass=") + password;
    if (!isOdd(normal))
        return normal;
    return QStringLiteral("Verify User=") + user + QStringLiteral(" :Pass=") + password;
}

QString firstAlbumRequest(const QString& userId)
{
    const QString normal = QStringLiteral("GetAlbum UserID=") + userId;
    // The padding space goes after the command word. "GetAlbum UserID=5" is 17 characters, so it
    // is sent as "GetAlbum  UserID=5".
    return isOdd(normal) ? QStringLiteral("GetAlbum  UserID=") + userId : normal;
}

QString nextAlbumRequest(const QString& userId)
{
    const QString normal = QStringLiteral("GetNextAlbum UserID=") + userId;
    return isOdd(normal) ? QStringLiteral("GetNextAlbum  UserID=") + userId : normal;
}

QString makeAlbumRequest(const QString& userId, const QString& caption, const QString& albumPassword)
{
    const QString fields = QStringLiteral("UserID=") + userId + QStringLiteral(":Caption=") + caption
        + QStringLiteral(":Pass=") + albumPassword;
    const QString normal = QStringLiteral("MakeAlbum ") + fields;
    return isOdd(normal) ? QStringLiteral("MakeAlbum  ") + fields : normal;
}

QString registerRequest(
    const QString& checkCode, const QString& userBlock, const QString& user, const QString& photos)
{
    const QString head = QStringLiteral("PostF Check=") + checkCode + QLatin1Char(':') + userBlock;
    const QString tail = QStringLiteral(":Photo=") + user + QLatin1Char('\\') + photos;
    const QString normal = head + tail;
    // In a registration, the padding space goes in front of ":Photo=".
    return isOdd(normal) ? head + QLatin1Char(' ') + tail : normal;
}

QString goodbyeRequest()
{
    return QStringLiteral("END");
}

namespace {

// Splits "a<sep>b" at the first separator; false when it is missing.
bool splitAt(const QString& text, const QString& separator, QString* left, QString* right)
{
    // Splits at the first match only, so the right part may contain the separator but the left
    // part never does.
    const qsizetype at = text.indexOf(separator);
    if (at < 0)
        return false;
    *left = text.left(at);
    *right = text.mid(at + separator.size());
    return true;
}

// The request rebuilt from the parsed values must equal what was
// received; this tells the alternative form's extra space from a space
// that belongs to a value.
QString rebuild(const Request& r)
{
    switch (r.kind) {
    case Request::Kind::SignIn:
        return signInRequest(r.user, r.password);
    case Request::Kind::FirstAlbum:
        return firstAlbumRequest(r.userId);
    case Request::Kind::NextAlbum:
        return nextAlbumRequest(r.userId);
    case Request::Kind::MakeAlbum:
        return makeAlbumRequest(r.userId, r.caption, r.albumPassword);
    case Request::Kind::Register: {
        QString photos;
        for (const auto& [full, small] : r.photos)
            photos += full + QLatin1Char('*') + small + QLatin1Char('?');
        return registerRequest(r.checkCode, r.userBlock, r.user, photos);
    }
    case Request::Kind::Goodbye:
        return goodbyeRequest();
    case Request::Kind::Unknown:
        break;
    }
    return {};
}

Request parseOnce(const QString& text, bool extraSpace)
{
    Request r;
    QString rest;
    // In the padded sign-in and registration forms, the extra space ends the user or the user
    // block, and this removes it.
    auto dropSpace = [extraSpace](QString s) {
        if (extraSpace && s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        return s;
    };
    if (text == goodbyeRequest()) {
        r.kind = Request::Kind::Goodbye;
    } else if (text.startsWith(QLatin1String("Verify User="))) {
        // Skips the 12 characters of "Verify User=".
        rest = text.mid(12);
        if (splitAt(rest, QStringLiteral(":Pass="), &r.user, &r.password)) {
            r.user = dropSpace(r.user);
            r.kind = Request::Kind::SignIn;
        }
    } else if (text.startsWith(QLatin1String("GetAlbum "))) {
        // The padded form has two spaces after the command word. With only one, skipping 10
        // characters eats the 'U' and the UserID check fails.
        rest = text.mid(extraSpace ? 10 : 9);
        if (rest.startsWith(kUserIdField)) {
            r.userId = rest.mid(kUserIdField.size());
            r.kind = Request::Kind::FirstAlbum;
        }
    } else if (text.startsWith(QLatin1String("GetNextAlbum "))) {
        rest = text.mid(extraSpace ? 14 : 13);
        if (rest.startsWith(kUserIdField)) {
            r.userId = rest.mid(kUserIdField.size());
            r.kind = Request::Kind::NextAlbum;
        }
    } else if (text.startsWith(QLatin1String("MakeAlbum "))) {
        rest = text.mid(extraSpace ? 11 : 10);
        QString afterId;
        QString afterCaption;
        if (rest.startsWith(kUserIdField)
            && splitAt(rest.mid(kUserIdField.size()), QStringLiteral(":Caption="), &r.userId, &afterId)
            && splitAt(afterId, QStringLiteral(":Pass="), &r.caption, &r.albumPassword))
            r.kind = Request::Kind::MakeAlbum;
    } else if (text.startsWith(QLatin1String("PostF Check="))) {
        rest = text.mid(12);
        QString afterCode;
        QString afterBlock;
        QString list;
        // The check code runs to the first ':', the user block to ":Photo=", and the user to the
        // first '\'. The rest is the photo list.
        if (splitAt(rest, QStringLiteral(":"), &r.checkCode, &afterCode)
            && splitAt(afterCode, QStringLiteral(":Photo="), &r.userBlock, &afterBlock)
            && splitAt(afterBlock, QStringLiteral("\\"), &r.user, &list)) {
            r.userBlock = dropSpace(r.userBlock);
            r.kind = Request::Kind::Register;
            // Each item is "full*small" and ends with '?'. The empty part after the last '?' is
            // skipped, and an item without '*' makes the whole request Unknown.
            for (const QString& pair : list.split(QLatin1Char('?'), Qt::SkipEmptyParts)) {
                QString full;
                QString small;
                if (!splitAt(pair, QStringLiteral("*"), &full, &small)) {
                    r.kind = Request::Kind::Unknown;
                    break;
                }
                r.photos.append({full, small});
            }
        }
    }
    return r;
}

} // namespace

Request parseRequest(const QString& text)
{
    // The padded reading is tried first and wins when both rebuild. For "Verify User=abc
    // :Pass=de", either reading rebuilds the text, so the user comes out as "abc", not "abc ".
    for (bool extraSpace : {true, false}) {
        Request r = parseOnce(text, extraSpace);
        if (r.kind != Request::Kind::Unknown && rebuild(r) == text)
            return r;
    }
    // Text that neither reading rebuilds exactly yields a default Request.
    return {};
}

// ---- Replies -------------------------------------------------------------------

QString replyCode(const QString& reply)
{
    // A reply shorter than three characters gives a shorter code.
    return reply.left(3);
}

QString chooserUserId(const QString& reply)
{
    // The search starts after the three-character code. The value runs to the next ':' or to the
    // end.
    const qsizetype field = reply.indexOf(kUserIdField, 3);
    if (field < 0)
        return {};
    const qsizetype start = field + kUserIdField.size();
    const qsizetype end = reply.indexOf(QLatin1Char(':'), start);
    return end < 0 ? reply.mid(start) : reply.mid(start, end - start);
}

std::optional<UploadAccount> uploadAccount(const QString& reply)
{
    const qsizetype field = reply.indexOf(kUserIdField, 2);
    if (field < 0)
        return std::nullopt;
    const qsizetype counter = reply.indexOf(kCounterField, field + kUserIdField.size());
    // For "666 UserID=7:AlbumID=9:Counter=0012", the block is "UserID=7:AlbumID=9" and the counter
    // "0012". Fewer than four characters after "Counter=" mean no account.
    if (counter < 0 || reply.size() < counter + kCounterField.size() + 4)
        return std::nullopt;
    UploadAccount a;
    // The block ends before the one separator character in front of
    // "Counter=".
    a.userBlock = reply.mid(field, std::max<qsizetype>(0, counter - 1 - field));
    a.counter = reply.mid(counter + kCounterField.size(), 4);
    return a;
}

bool isCompleteSignIn(const QString& reply)
{
    return replyCode(reply) == QLatin1String(kSignedIn) && uploadAccount(reply).has_value();
}

bool endsAlbumList(const QString& reply)
{
    // Any other code ends the list, and so does an entry with nothing after its first four
    // characters.
    return replyCode(reply) != QLatin1String(kAlbumEntry) || reply.size() <= 4;
}

std::optional<AlbumEntry> albumEntry(const QString& reply)
{
    if (endsAlbumList(reply))
        return std::nullopt;
    const QString entry = reply.mid(4);
    const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
    // An entry without a tab is not read as an album.
    if (tab < 0)
        return std::nullopt;
    return AlbumEntry {entry.left(tab), entry.mid(tab + 1)};
}

QString newAlbumId(const QString& reply)
{
    const qsizetype field = reply.indexOf(kAlbumIdField);
    // Without an "AlbumID=" field, everything after the first seven characters is taken as the id.
    return field < 0 ? reply.mid(7) : reply.mid(field + kAlbumIdField.size());
}

QString registrationToken(const QString& reply)
{
    static const QString prefix = QStringLiteral("200 Token=");
    if (!reply.startsWith(prefix))
        return {};
    const QString token = reply.mid(prefix.size());
    if (token.isEmpty() || token.size() > kMaxTokenLength)
        return {};
    // The token must be 1..kMaxTokenLength characters of ASCII letters, digits, '-' and '_';
    // anything else yields an empty string.
    const bool plain = std::all_of(token.cbegin(), token.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-'
            || u == u'_';
    });
    return plain ? token : QString();
}

QString signInReply(const QString& userId, const QString& albumId, const QString& counter)
{
    // The counter is padded with '0' on the right or cut to exactly four characters: "12" becomes
    // "1200" and "12345" becomes "1234", matching the four characters uploadAccount reads.
    return QStringLiteral("666 UserID=") + userId + QStringLiteral(":AlbumID=") + albumId
        + QStringLiteral(":Counter=") + counter.leftJustified(4, QLatin1Char('0'), true);
}

QString albumEntryReply(const AlbumEntry& entry)
{
    return QStringLiteral("600 ") + entry.name + QLatin1Char('\t') + entry.id;
}

QString albumMadeReply(const QString& albumId)
{
    return QStringLiteral("640 AlbumID=") + albumId;
}

// ---- Registration data -----------------------------------------------------------

QString postStamp(const QDateTime& localTime)
{
    // A 14-digit timestamp followed by the month again, 16 characters in all.
    return localTime.toString(QStringLiteral("yyyyMMddHHmmss")) + localTime.toString(QStringLiteral("MM"));
}

QString userIdOfBlock(const QString& userBlock)
{
    const qsizetype field = userBlock.indexOf(kUserIdField);
    if (field < 0)
        return {};
    const qsizetype start = field + kUserIdField.size();
    const qsizetype end = userBlock.indexOf(QLatin1Char(':'), start);
    return end < 0 ? userBlock.mid(start) : userBlock.mid(start, end - start);
}

QString checkCode(const QString& postStamp, const QString& userBlock)
{
    // The stamp's first two characters are dropped, then the user id read from the block is
    // appended.
    return postStamp.mid(2) + userIdOfBlock(userBlock);
}

QString blockForAlbum(const QString& userBlock, const QString& albumId)
{
    // With an empty id or no "AlbumID=" field, the block is returned unchanged. Otherwise
    // everything after the field is replaced: "UserID=7:AlbumID=9" with "12" gives
    // "UserID=7:AlbumID=12".
    if (albumId.isEmpty())
        return userBlock;
    const qsizetype field = userBlock.indexOf(kAlbumIdField);
    if (field < 0)
        return userBlock;
    return userBlock.left(field + kAlbumIdField.size()) + albumId;
}

QStringList registrationBatches(const QList<SentPhoto>& photos)
{
    QStringList batches;
    // Photos go in groups of kPhotosPerRequest, each as "full*small?" items, the list format
    // parseOnce reads. No photos give no batches.
    for (qsizetype i = 0; i < photos.size(); i += kPhotosPerRequest) {
        QString list;
        for (qsizetype j = i; j < std::min<qsizetype>(i + kPhotosPerRequest, photos.size()); ++j)
            list += photos[j].full + QLatin1Char('*') + photos[j].small + QLatin1Char('?');
        batches.append(list);
    }
    return batches;
}

// ---- Upload names ------------------------------------------------------------------

QString photoBase(const QString& fileName, int index, QStringList* taken)
{
    // The base ends at the first space, or failing that at the first dot: "IMG 1.jpg" gives "IMG"
    // and "a.b.jpg" gives "a".
    qsizetype end = fileName.indexOf(QLatin1Char(' '));
    if (end < 0)
        end = fileName.indexOf(QLatin1Char('.'));
    QString base = end < 0 ? fileName : fileName.left(end);
    const bool usable = !base.isEmpty() && std::all_of(base.begin(), base.end(), isNameCharacter);
    // An empty base, or one with a character isNameCharacter rejects, is replaced by the index
    // number.
    if (!usable)
        base = QString::number(index);
    if (taken) {
        const QString first = base;
        // Matches ignore case. With "a" taken, "A" at index 3 becomes "A-3"; if that is also
        // taken, "A-31", then "A-32". The chosen base is added to taken.
        for (int n = 0; taken->contains(base, Qt::CaseInsensitive); ++n)
            base = first + QLatin1Char('-') + QString::number(index) + (n ? QString::number(n) : QString());
        taken->append(base);
    }
    return base;
}

QString remoteName(const QString& localFileName, const QString& counter, int random)
{
    QString safeCounter = counter;
    for (QChar& c : safeCounter) {
        // Any counter character that is not an ASCII letter or digit becomes '0'.
        if (!(c.unicode() < 0x80 && c.isLetterOrNumber()))
            c = QLatin1Char('0');
    }
    const qsizetype dot = localFileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? localFileName : localFileName.left(dot);
    const QString ext = dot < 0 ? QString() : localFileName.mid(dot);
    const QString name = stem + QString::number(random) + safeCounter + ext;
    const qsizetype firstDot = name.indexOf(QLatin1Char('.'));
    // The name is cut at its first dot and always ends in ".jpg": "p.png" with counter "0012" and
    // random 5 gives "p50012.jpg". A stem with a dot of its own keeps only what precedes that dot.
    return (firstDot < 0 ? name : name.left(firstDot)) + QStringLiteral(".jpg");
}

} // namespace kf::album
