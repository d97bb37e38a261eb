#pragma once

// Transmitdlg, the upload window (two progress bars and Cancel), and
// frmMessage, the notice with the album name and the query code (and, when
// there is a token link, its QR code to the right).

#include "albumui.h"
#include "transfer.h"
#include "uploadnotice.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kf::album {

class FrmMessage : public QDialog {
    Q_OBJECT
public:
    FrmMessage(const QString& siteName, const QString& albumName, const QString& checkCode,
        QWidget* parent = nullptr);
    explicit FrmMessage(const UploadNotice& notice, QWidget* parent = nullptr);

    // The QR code's label; null when the notice has none.
    QLabel* qrCode() const { return qrCode_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* box_ = nullptr;
    QLabel* qrCode_ = nullptr;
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
