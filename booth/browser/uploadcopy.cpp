/*
 * Makes the upload copy of one picture: read afresh, turned unless the angle is a whole number of
 * turns (0, 360 or -720 skip rotation), encoded in the working format and committed; each failure
 * returns false with its message.
 */
#include "uploadcopy.h"

#include "filecommit.h"
#include "imageio.h"
#include "picture.h"

namespace kf::browser {

bool makeUploadCopy(const QString& picture, int angle, const QString& copyPath, QString* error)
{
    const QImage image = loadImage(picture, error);
    if (image.isNull())
        return false;
    Picture copy(image);
    if (angle % 360 != 0 && !copy.rotate(angle)) {
        if (error)
            *error = copy.errorString();
        return false;
    }
    const QByteArray bytes = encodeImage(copy.image(), kSaveTypeWorking, error);
    if (bytes.isEmpty())
        return false;
    return commitFile(copyPath, bytes, error);
}

} // namespace kf::browser
