/*
 * Declares the two dialogs. Regrdit is a fixed-size form whose accepted name and password are read
 * from public fields. SelectPic lays out label views over an owned AlbumChooser and reports the
 * outcome through choice().
 */
#pragma once

// SelectPic, the album chooser, and Regrdit, its new-album window.

#include "albumchooser.h"
#include "albumui.h"

#include <QDialog>
#include <array>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QScrollBar;

namespace kf::album {

class Regrdit : public QDialog {
    Q_OBJECT
public:
    Regrdit(QWidget* parent, AlbumPrompts& prompts);
    // Set when it closed with OK.
    bool NewAlbumOK = false;
    // Valid only when NewAlbumOK is true; SelectPic::newAlbum clears it before each showing.
    QString NewAlbumName;
    QString NewAlbumPass;

    void acceptInput();
    QLineEdit* nameField() const { return name_; }
    QComboBox* protectBox() const { return protect_; }
    QLineEdit* passwordField() const { return password_; }

private:
    AlbumPrompts& prompts_;
    QLineEdit* name_;
    QComboBox* protect_;
    QLineEdit* password_;
};

class SelectPic : public QDialog {
    Q_OBJECT
public:
    SelectPic(const AlbumContext& context, const QString& user, const QString& pass,
        QWidget* parent = nullptr, AlbumPrompts* prompts = nullptr);

    AlbumChoice choice() const;
    AlbumChooser& chooser() { return chooser_; }
    // The new-album step after Regrdit (XpButton3).
    void newAlbum();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    AlbumContext context_;
    // Must stay declared before prompts_ and chooser_. The constructor points prompts_ at it and
    // hands *prompts_ to chooser_, and members initialise in declaration order.
    MessageBoxAlbumPrompts boxes_;
    AlbumPrompts* prompts_;
    AlbumChooser chooser_;
    QPixmap tilePicture_;
    std::array<QLabel*, AlbumChooser::kTiles> tiles_ {};
    std::array<QLabel*, AlbumChooser::kTiles> names_ {};
    QFrame* frame_ = nullptr;
    QScrollBar* scroll_ = nullptr;
    Regrdit* regrdit_ = nullptr;
    bool loaded_ = false;
};

} // namespace kf::album
