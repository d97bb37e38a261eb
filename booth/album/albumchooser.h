#pragma once

// The album chooser's logic: its own album connection (sign-in, album list,
// new albums) and the grid of 12 tiles, 4 per row, paged by rows.

#include "albumconnection.h"
#include "albumprompts.h"
#include "protocol.h"
#include "serverconfig.h"

#include <QObject>
#include <array>

namespace kf::album {

class AlbumChooser : public QObject {
    Q_OBJECT
public:
    static constexpr int kTiles = 12;
    static constexpr int kColumns = 4;
    struct Tile {
        bool shown = false;
        QString name;
        QString id;
    };

    AlbumChooser(AlbumSettings settings, QString user, QString password, AlbumPrompts& prompts,
        QObject* parent = nullptr);

    void setWaitMs(int ms) { connection_.setWaitMs(ms); }

    // Connects, signs in and reads the album list (LoadAlbums).
    void load();
    bool isBusy() const { return connection_.isBusy(); }

    const QList<AlbumEntry>& albums() const { return albums_; }
    QString userId() const { return userId_; }
    int scrollMaximum() const { return scrollMax_; }
    bool scrollVisible() const { return scrollMax_ > 0; }
    int scrollPosition() const { return scrollPos_; }
    const std::array<Tile, kTiles>& tiles() const { return tiles_; }
    int selectedTile() const { return selected_; }

    void scrollTo(int position);
    void clickTile(int index);
    // OK: asks for a tile when none is selected; a selected tile without an
    // album does nothing; otherwise the album is chosen and the chooser closes.
    void ok();
    void exit();
    // Sends the create-album request for a name and password that Regrdit
    // accepted; the new album is appended and the grid returns to row 0.
    void makeAlbum(const QString& name, const QString& password);

    bool chosen() const { return chosen_; }
    QString albumId() const { return albumId_; }
    QString albumName() const { return albumName_; }

signals:
    void changed();
    void closeRequested();

private:
    void onGreeting(const AlbumConnection::Result& r);
    void onSignIn(const AlbumConnection::Result& r);
    void onAlbum(const AlbumConnection::Result& r);
    bool tcpError(const AlbumConnection::Result& r);
    void showAlbums();
    void setPicture(int position);

    AlbumSettings settings_;
    QString user_;
    QString password_;
    AlbumPrompts& prompts_;
    AlbumConnection connection_;
    QList<AlbumEntry> albums_;
    QString userId_;
    std::array<Tile, kTiles> tiles_;
    int scrollMax_ = 0;
    int scrollPos_ = 0;
    int selected_ = -1;
    bool chosen_ = false;
    QString albumId_;
    QString albumName_;
};

// Regrdit's check of a new album. Album names holding ":" or a TAB are
// refused: they would break the album list.
struct NewAlbumForm {
    QString name;
    QString protect = QStringLiteral("否"); // "是" or "否"
    QString password;
    bool passwordEnabled() const { return protect == QStringLiteral("是"); }
};
struct NewAlbumCheck {
    bool accepted = false;
    QString message; // when refused: the text ("温馨提示")
    bool focusPassword = false;
    QString name;
    QString password; // empty when not protected
};
NewAlbumCheck checkNewAlbum(const NewAlbumForm& form);

} // namespace kf::album
