/*
 * Glue between the booth session and the album windows. It builds an AlbumContext from the
 * session's operator config, data folder and site address. It shows prompts as message boxes over
 * a parent window, and it runs SelectPic and Transmitdlg modally, returning the choice or the
 * upload's success.
 */
#include "albumui.h"

#include "selectpic.h"
#include "shell/session.h"
#include "transmitdlg.h"

#include <QMessageBox>

namespace kf::album {

QString AlbumContext::dataPath(const QString& name) const
{
    // The name is always looked up under a "data/" subfolder of the data folder.
    return resolvePath(dataFolder, QStringLiteral("data/") + name);
}

AlbumContext albumContext(const BoothSession& session)
{
    AlbumContext c;
    c.settings = AlbumSettings::fromOperator(session.config);
    c.dataFolder = session.dataFolder;
    c.siteAddress = session.config.web(session.variant);
    return c;
}

void MessageBoxAlbumPrompts::inform(const QString& title, const QString& text)
{
    // An empty title is replaced by the application's name, as AlbumPrompts asks.
    QMessageBox::information(parent_, title.isEmpty() ? QStringLiteral("Kinfolio") : title, text);
}

bool MessageBoxAlbumPrompts::askOkCancel(const QString& title, const QString& text)
{
    // OK is the default button, so pressing Enter counts as OK.
    return QMessageBox::question(parent_, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
        == QMessageBox::Ok;
}

AlbumChoice chooseAlbum(
    QWidget* parent, const AlbumContext& context, const QString& user, const QString& pass)
{
    SelectPic dialog(context, user, pass, parent);
    dialog.exec();
    return dialog.choice();
}

bool runUpload(QWidget* parent, const AlbumContext& context, const UploadRequest& request)
{
    Transmitdlg dialog(context, request, parent);
    dialog.exec();
    return dialog.succeeded();
}

} // namespace kf::album
