#pragma once

// The album windows as the photo browser opens them:
//
//   kf::album::AlbumContext ctx = kf::album::albumContext(session);
//   kf::album::Accountdlg& signIn = ...;          // kept: hidden after OK
//   signIn.exec();
//   if (signIn.Succeeded) {
//       kf::album::AlbumChoice choice;             // AlbumId, AlbumName, AlbumChosen
//       if (!signIn.XpCheSelPic()) choice.AlbumChosen = true;
//       else choice = kf::album::chooseAlbum(this, ctx, signIn.User, signIn.Pass);
//       if (choice.AlbumChosen)
//           kf::album::runUpload(this, ctx, {signIn.User, signIn.Pass, session.uploadFolder(),
//                                            choice.AlbumId, choice.AlbumName});
//   }

#include "albumprompts.h"
#include "serverconfig.h"
#include "transfer.h"

#include <QString>

class QWidget;

namespace kf {
struct BoothSession;
}

namespace kf::album {

struct AlbumContext {
    AlbumSettings settings;
    QString dataFolder; // where the booth writes: the program's folder or the user's data folder
    QString siteAddress; // opened by the sign-in window's link
    QString dataPath(const QString& name) const;
};
AlbumContext albumContext(const BoothSession& session);

// Message boxes over a parent window.
class MessageBoxAlbumPrompts : public AlbumPrompts {
public:
    explicit MessageBoxAlbumPrompts(QWidget* parent)
        : parent_(parent)
    {
    }
    void inform(const QString& title, const QString& text) override;
    bool askOkCancel(const QString& title, const QString& text) override;

private:
    QWidget* parent_;
};

struct AlbumChoice {
    bool AlbumChosen = false;
    QString AlbumId;
    QString AlbumName;
};
// Shows SelectPic modally (it signs in and lists the albums).
AlbumChoice chooseAlbum(
    QWidget* parent, const AlbumContext& context, const QString& user, const QString& pass);

// Shows Transmitdlg modally; on success it has shown the notice. True when
// the photos were sent and registered.
bool runUpload(QWidget* parent, const AlbumContext& context, const UploadRequest& request);

} // namespace kf::album
