#pragma once

// Transmitdlg, the upload window (two progress bars and Cancel), and
// frmMessage, the notice with the album name and the query code.

#include "albumui.h"
#include "transfer.h"

#include <QDialog>

class QProgressBar;
class QPushButton;

namespace kf::album {

class FrmMessage : public QDialog {
    Q_OBJECT
public:
    FrmMessage(const QString& siteName, const QString& albumName, const QString& checkCode,
        QWidget* parent = nullptr);
};

class Transmitdlg : public QDialog {
    Q_OBJECT
public:
    Transmitdlg(const AlbumContext& context, const UploadRequest& request, QWidget* parent = nullptr,
        AlbumPrompts* prompts = nullptr);

    bool succeeded() const { return succeeded_; }
    Transfer& transfer() { return transfer_; }
    QProgressBar* activityBar() const { return dyBar_; }
    QProgressBar* filesBar() const { return mainBar_; }
    // Shows the notice after a successful transfer (tests replace it).
    void setNotice(std::function<void(Transmitdlg&)> notice) { notice_ = std::move(notice); }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void onFinished(Transfer::Outcome outcome);

    AlbumContext context_;
    MessageBoxAlbumPrompts boxes_;
    Transfer transfer_;
    QProgressBar* dyBar_;
    QProgressBar* mainBar_;
    QPushButton* cancel_;
    std::function<void(Transmitdlg&)> notice_;
    bool started_ = false;
    bool succeeded_ = false;
};

} // namespace kf::album
