/*
 * Runs the album chooser as a chain of callbacks on one AlbumConnection: load opens it, the
 * greeting triggers sign-in, the sign-in reply yields the user id, and each album reply asks for
 * the next album until the list ends. A failure either closes the connection and asks the window
 * to close, or leaves the grid as it is. Albums are shown twelve at a time, four per row, and
 * scrolling moves by whole rows. changed tells the window to redraw; closeRequested tells it to
 * close.
 */
#include "albumchooser.h"

namespace kf::album {

AlbumChooser::AlbumChooser(
    AlbumSettings settings, QString user, QString password, AlbumPrompts& prompts, QObject* parent)
    : QObject(parent)
    , settings_(std::move(settings))
    , user_(std::move(user))
    , password_(std::move(password))
    , prompts_(prompts)
{
}

void AlbumChooser::load()
{
    // Clears any earlier run and shows the empty grid at once, before the connection is made.
    selected_ = -1;
    userId_.clear();
    albums_.clear();
    showAlbums();
    connection_.open(settings_.server.host(), settings_.server.port(),
        [this](const AlbumConnection::Result& r) { onGreeting(r); });
}

bool AlbumChooser::tcpError(const AlbumConnection::Result& r)
{
    // Only socket errors are shown to the customer here; time-outs, closes and cancels are left to
    // each caller.
    if (r.status != AlbumConnection::Status::Error)
        return false;
    prompts_.inform(texts::kTcpErrorTitle, r.error);
    connection_.close();
    emit closeRequested();
    return true;
}

void AlbumChooser::onGreeting(const AlbumConnection::Result& r)
{
    if (tcpError(r))
        return;
    if (!r.ok()) {
        connection_.close();
        // No connection closes the chooser; no greeting leaves it open with
        // an empty grid.
        if (!r.reachedServer)
            emit closeRequested();
        return;
    }
    connection_.request(
        signInRequest(user_, password_), [this](const AlbumConnection::Result& r) { onSignIn(r); });
}

void AlbumChooser::onSignIn(const AlbumConnection::Result& r)
{
    if (tcpError(r))
        return;
    if (!r.ok()) {
        connection_.close();
        emit closeRequested();
        return;
    }
    // Sign-in counts only when the reply has the signed-in code and a user id. Each other code
    // gets its own message, and any refusal closes the chooser.
    const QString code = replyCode(r.text);
    const QString id = chooserUserId(r.text);
    if (code != QLatin1String(kSignedIn) || id.isEmpty()) {
        if (code == QLatin1String(kNoSuchUser))
            prompts_.inform(texts::kHintTitle, texts::kNoSuchUser);
        else if (code == QLatin1String(kWrongPassword))
            prompts_.inform(texts::kHintTitle, texts::kWrongPassword);
        else
            prompts_.inform({}, texts::kUnknownError);
        connection_.close();
        emit closeRequested();
        return;
    }
    userId_ = id;
    connection_.request(firstAlbumRequest(userId_), [this](const AlbumConnection::Result& r) { onAlbum(r); });
}

void AlbumChooser::onAlbum(const AlbumConnection::Result& r)
{
    if (tcpError(r))
        return;
    if (!r.ok()) {
        // Nothing of the list is shown.
        albums_.clear();
        connection_.close();
        showAlbums();
        return;
    }
    // The end marker shows the gathered list; any other reply is one entry, and the next entry is
    // asked for at once.
    if (endsAlbumList(r.text)) {
        showAlbums();
        return;
    }
    if (const auto entry = albumEntry(r.text))
        albums_.append(*entry);
    else
        qWarning("album list: entry without a TAB skipped");
    connection_.request(nextAlbumRequest(userId_), [this](const AlbumConnection::Result& r) { onAlbum(r); });
}

void AlbumChooser::showAlbums()
{
    const int n = int(albums_.size());
    // Smallest whole number not below (n - 12) / 4, at least 0.
    scrollMax_ = n > kTiles ? (n - kTiles + kColumns - 1) / kColumns : 0;
    setPicture(0);
}

void AlbumChooser::scrollTo(int position)
{
    setPicture(std::clamp(position, 0, scrollMax_));
}

void AlbumChooser::setPicture(int position)
{
    scrollPos_ = position;
    tiles_ = {};
    const int n = int(albums_.size());
    // With 17 albums, position 1 shows albums 4 to 15, and the last position, 2, shows albums 8 to
    // 16 and leaves tiles 9 to 11 hidden.
    const int first = n > kTiles ? kColumns * position : 0;
    const int last = position == scrollMax_ ? n - 1 : first + kTiles - 1;
    for (int e = first, t = 0; e <= last && t < kTiles; ++e, ++t)
        tiles_[t] = Tile {true, albums_[e].name, albums_[e].id};
    emit changed();
}

void AlbumChooser::clickTile(int index)
{
    if (index < 0 || index >= kTiles)
        return;
    selected_ = index;
    emit changed();
}

void AlbumChooser::ok()
{
    if (selected_ < 0) {
        prompts_.inform(texts::kHintTitle, QStringLiteral("请选择要上传到的相册"));
        return;
    }
    const Tile& tile = tiles_[selected_];
    if (!tile.shown)
        return;
    albumId_ = tile.id;
    albumName_ = tile.name;
    connection_.close();
    chosen_ = true;
    emit closeRequested();
}

void AlbumChooser::exit()
{
    connection_.close();
    emit closeRequested();
}

void AlbumChooser::makeAlbum(const QString& name, const QString& password)
{
    // The request needs a signed-in connection with no request in flight; otherwise it is skipped
    // with only a log line.
    if (userId_.isEmpty() || !connection_.isConnected() || connection_.isBusy()) {
        qWarning("new album: no signed-in album connection");
        return;
    }
    connection_.request(
        makeAlbumRequest(userId_, name, password), [this, name](const AlbumConnection::Result& r) {
            if (tcpError(r))
                return;
            if (!r.ok()) {
                connection_.close();
                return;
            }
            // A refused album is only logged, and a transport failure closes the connection;
            // neither case closes the chooser.
            if (replyCode(r.text) != QLatin1String(kAlbumMade)) {
                qWarning("new album refused: %s", qPrintable(r.text.left(40)));
                return;
            }
            albums_.append({name, newAlbumId(r.text)});
            showAlbums();
        });
}

NewAlbumCheck checkNewAlbum(const NewAlbumForm& form)
{
    NewAlbumCheck c;
    if (form.name.isEmpty()) {
        c.message = QStringLiteral("相册名不能为空");
        return c;
    }
    if (form.name.contains(QLatin1Char(':')) || form.name.contains(QLatin1Char('\t'))) {
        c.message = QStringLiteral("相册名不能包含冒号（:）或制表符");
        return c;
    }
    c.name = form.name;
    // Any protect value other than 否 keeps the password. Only 是 requires a non-empty one, so any
    // other value passes with an empty password.
    if (form.protect != QStringLiteral("否")) {
        if (form.password.isEmpty() && form.protect == QStringLiteral("是")) {
            c.message = QStringLiteral("密码不能为空");
            c.focusPassword = true;
            return c;
        }
        c.password = form.password;
    }
    c.accepted = true;
    return c;
}

} // namespace kf::album
