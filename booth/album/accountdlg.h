#pragma once

// Accountdlg: the sign-in window. Keep one and show it each time: it is
// hidden after OK and keeps its check boxes.

#include "accountform.h"
#include "albumui.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kf::album {

class Accountdlg : public QDialog {
    Q_OBJECT
public:
    explicit Accountdlg(const AlbumContext& context, QWidget* parent = nullptr);

    // Read after the window closed.
    bool Succeeded = false;
    QString User;
    QString Pass;
    bool XpCheSelPic() const;

    AccountForm& form() { return form_; }
    // Prompts used for its messages (tests replace them).
    void setPrompts(AlbumPrompts* prompts) { prompts_ = prompts; }

    void acceptInput(); // but1
    void cancelInput(); // but2

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void toForm();
    void fromForm();

    AlbumContext context_;
    AccountForm form_;
    MessageBoxAlbumPrompts boxes_;
    AlbumPrompts* prompts_;
    QLabel* link_;
    QLineEdit* account_;
    QLineEdit* password_;
    QCheckBox* checkCopy_;
    QCheckBox* selectAlbum_;
};

} // namespace kf::album
