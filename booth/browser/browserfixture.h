#pragma once

// Pictures and fakes for the photo browser's tests, benchmark and walk.

#include "albumwindows.h"
#include "shell/prompts.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace kf::browser::test {

// A picture of size: colour with a dark band across the top quarter and
// some texture, so turns and scaling are visible.
QImage testPicture(QSize size, const QColor& colour);

QByteArray jpegBytes(const QImage& image, int quality = 85);

// The JPEG with an EXIF block inserted after its start marker: orientation
// (1..8, 0 = none) and, when thumbnail is not null, an embedded JPEG
// thumbnail of it.
QByteArray withExif(const QByteArray& jpeg, int orientation, const QImage& thumbnail);

// Writes file bytes, creating the folder; false when it cannot.
bool writeBytes(const QString& path, const QByteArray& bytes);

// count camera-like JPEGs IMG_0001.JPG ... of size into folder; with an
// embedded 160 x 120 EXIF thumbnail when exifThumbnails.
bool makeCameraFolder(const QString& folder, int count, QSize size, bool exifThumbnails);

// The prompts that appeared, instead of message boxes.
class FakePrompts : public Prompts {
public:
    void inform(const QString& title, const QString& text, Icon) override
    {
        shown.append(title + "|" + text);
    }
    bool askYesNo(const QString& title, const QString& text) override
    {
        shown.append(title + "|" + text);
        return true;
    }
    QStringList shown;
};

// Album windows that answer as told and record what they were asked.
class FakeAlbumWindows : public AlbumWindows {
public:
    SignIn answerSignIn;
    AlbumChoice answerChoice;
    bool answerUpload = true;
    QStringList calls;
    UploadOrder order;
    QStringList filesAtUpload;

    SignIn signIn(QWidget*, const AlbumServer&) override;
    AlbumChoice chooseAlbum(QWidget*, const SignIn&, const AlbumServer&) override;
    bool upload(QWidget*, const UploadOrder& o) override;
};

} // namespace kf::browser::test
