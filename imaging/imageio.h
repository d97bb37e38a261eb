#pragma once

// Reading and writing picture files: the decoding rules shared by Picture,
// compound() and ImageView. Reentrant.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace kf {

// Decodes the picture at path. The format is found from the content, not the
// extension; JPEG orientation tags are applied. Returns a null image (and
// sets *error when given) for a missing, unreadable or oversized picture.
// The image keeps its decoded format (an alpha channel stays).
QImage loadImage(const QString& path, QString* error = nullptr);

// Decodes the picture at path fitted into box: aspect ratio kept, rounded to
// whole pixels, never enlarged. JPEG is decoded at the reduced size (the
// decoder skips the detail it would throw away), which costs a fraction of a
// full decode; other formats are decoded whole and scaled smoothly. An
// invalid or empty box decodes the whole picture.
QImage loadScaled(const QString& path, QSize box, QString* error = nullptr);
// The same for a picture file already in memory (name only for messages).
QImage loadScaled(const QByteArray& bytes, QSize box, const QString& name, QString* error = nullptr);

// A picture file read for decoding: whole when it is small enough to hold
// (every camera picture is), so that the decoder, the header and an EXIF
// look-up all work from one read; a larger file is left to be streamed
// from disk (loadScaled(path)).
enum class PictureRead { Whole, TooLarge, Failed };
PictureRead readPictureFile(const QString& path, QByteArray* bytes, QString* error = nullptr);

// size fitted into box: aspect ratio kept, rounded to whole pixels, each
// side at least one pixel, never enlarged (the size loadScaled gives).
// Invalid for an empty or invalid size.
QSize fittedSize(QSize size, QSize box);

// The size the picture at path will have once loaded (orientation applied),
// read from its header without decoding; an invalid size when unreadable.
QSize imageSize(const QString& path);
QSize imageSize(const QByteArray& bytes);

// An opaque Format_RGB32 copy of image; transparent parts are laid on white.
QImage opaqueImage(const QImage& image);

// The bytes of image's file in the save type (kSaveTypeWorking: 24-bit BMP;
// kSaveTypeJpeg: JPEG); empty (with *error) when it cannot be encoded.
QByteArray encodeImage(const QImage& image, int saveType, QString* error = nullptr);

// Writes image to path in the save type (kSaveTypeWorking: 24-bit BMP;
// kSaveTypeJpeg: JPEG), through commitFile() (flushed, renamed over path
// only when complete). False (path untouched) on
// failure. An existing file keeps its permissions.
bool writeImage(const QImage& image, const QString& path, int saveType, QString* error = nullptr);

} // namespace kf
