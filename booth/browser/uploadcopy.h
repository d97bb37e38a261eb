#pragma once

// AddPic's picture work: the upload copy of a picture, turned by its angle
// and written in the working format. Reentrant; runs on background threads.

#include <QString>

namespace kf::browser {

// Reads picture afresh, turns it by angle degrees (positive = to the left)
// and commits it to copyPath (flushed; nothing half-written is left behind).
// False, with *error, when the picture cannot be read or the copy written.
bool makeUploadCopy(const QString& picture, int angle, const QString& copyPath, QString* error = nullptr);

} // namespace kf::browser
