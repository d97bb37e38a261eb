#pragma once

// The album service's TCP protocol: the texts both sides exchange, their
// byte form on the wire (GBK, scrambled), and the values the booth derives
// from them (query code, photo names, registration batches). Pure functions
// without sockets, shared by the booth and by servers.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kf::album {

// ---- Wire form -------------------------------------------------------------

// Byte i of one message (from 0) XOR (0x5C + 59 * i) mod 256. The same rule
// scrambles and unscrambles; a message is scrambled whole.
// offset: where the bytes stand in their message (a piece of one).
QByteArray scramble(QByteArray bytes, qsizetype offset = 0);

// Text <-> GBK bytes. Characters GBK cannot hold become "?".
QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);

// What is written to the socket for a request or reply text, and back.
QByteArray encodeMessage(const QString& text);
QString decodeMessage(const QByteArray& wire);

// Characters as the even-length rule counts them (a Chinese character is
// one, although it is two bytes on the wire).
qsizetype characterCount(const QString& text);

// ---- Requests (booth -> server) ---------------------------------------------

// Every builder applies the even-length rule: a request of odd length is
// built in its alternative form, one space longer.
QString signInRequest(const QString& user, const QString& password);
QString firstAlbumRequest(const QString& userId);
QString nextAlbumRequest(const QString& userId);
QString makeAlbumRequest(const QString& userId, const QString& caption, const QString& albumPassword);
// photos: "full*small?" for each photo of this request.
QString registerRequest(
    const QString& checkCode, const QString& userBlock, const QString& user, const QString& photos);
QString goodbyeRequest();

// A request as a server reads it (both forms of every request).
struct Request {
    enum class Kind { Unknown, SignIn, FirstAlbum, NextAlbum, MakeAlbum, Register, Goodbye };
    Kind kind = Kind::Unknown;
    QString user; // SignIn, Register (the account in "Photo=")
    QString password; // SignIn
    QString userId; // FirstAlbum, NextAlbum, MakeAlbum
    QString caption; // MakeAlbum
    QString albumPassword; // MakeAlbum
    QString checkCode; // Register
    QString userBlock; // Register
    QList<QPair<QString, QString>> photos; // Register: full, small
};
Request parseRequest(const QString& text);

// ---- Replies (server -> booth) ----------------------------------------------

inline constexpr char kSignedIn[] = "666";
inline constexpr char kNoSuchUser[] = "221";
inline constexpr char kWrongPassword[] = "223";
inline constexpr char kAlbumEntry[] = "600";
inline constexpr char kAlbumMade[] = "640";
inline constexpr char kRegistrationRefused[] = "240";

// The first three characters of a reply.
QString replyCode(const QString& reply);

// Sign-in reply "666" as the album chooser reads it: the user id after
// "UserID=" up to the next ":". Empty when the field is missing.
QString chooserUserId(const QString& reply);

// Sign-in reply "666" as the upload reads it.
struct UploadAccount {
    QString userBlock; // from "UserID=" up to the separator before "Counter="
    QString counter; // the 4 characters after "Counter="
};
// Empty when the reply lacks "UserID=", "Counter=" or the 4 counter
// characters.
std::optional<UploadAccount> uploadAccount(const QString& reply);

// True once a sign-in reply holds everything the booth reads from it.
bool isCompleteSignIn(const QString& reply);

struct AlbumEntry {
    QString name;
    QString id;
};
// One "600" entry reply: the album, or nothing when the reply ends the list
// (another code, or no more than 4 characters) or carries no TAB.
std::optional<AlbumEntry> albumEntry(const QString& reply);
// True when the reply ends the album list.
bool endsAlbumList(const QString& reply);

// The id of a "640" reply: what follows "AlbumID=", or without that field
// the reply from its 8th character on.
QString newAlbumId(const QString& reply);

// The lookup token of an accepted registration, "200 Token=<token>": what
// follows "200 Token=" when it is 1 to 64 ASCII letters, digits, "-" or "_".
// Empty for any other reply (older services answer with the code alone).
inline constexpr qsizetype kMaxTokenLength = 64;
QString registrationToken(const QString& reply);

// Server-side reply texts.
QString signInReply(const QString& userId, const QString& albumId, const QString& counter);
QString albumEntryReply(const AlbumEntry& entry);
QString albumMadeReply(const QString& albumId);

// ---- Registration data ------------------------------------------------------

// "yyyymmddhhmmss" followed by the month again: 16 digits.
QString postStamp(const QDateTime& localTime);
// The user id of a user block: after "UserID=" up to its first ":".
QString userIdOfBlock(const QString& userBlock);
// The query code: the stamp from its 3rd character, then the user id.
QString checkCode(const QString& postStamp, const QString& userBlock);
// The block cut right after "AlbumID=" with albumId appended; unchanged
// when albumId is empty or the block has no "AlbumID=".
QString blockForAlbum(const QString& userBlock, const QString& albumId);

struct SentPhoto {
    QString full; // remote name of the full-size copy
    QString small; // remote name of the small copy
};
inline constexpr int kPhotosPerRequest = 15;
// The photo lists of the registration requests: every photo, at most 15 per
// request, in the order sent.
QStringList registrationBatches(const QList<SentPhoto>& photos);

// ---- Upload names -----------------------------------------------------------

// The base of a photo's upload copies: its file name up to the first space,
// or without a space up to the first "."; the list position (decimal) when
// that base is empty or holds a character outside printable ASCII or one of
// the protocol's separators. A base already in taken (letter case ignored)
// gets "-" and the list position appended; the result is added to taken.
QString photoBase(const QString& fileName, int index, QStringList* taken);

// The remote name of a sent file: the local name before its last ".", a
// random number 100000..999999, the upload counter (characters that are not
// letters or digits become "0"), cut at the first "." and given ".jpg".
QString remoteName(const QString& localFileName, const QString& counter, int random);

} // namespace kf::album
