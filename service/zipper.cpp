/*
 * Builds a ZIP archive wholly in memory with libzip: an empty buffer source is opened as a new
 * archive, each file on disk is added under its archive name and stored without compression, and
 * after zip_close the finished bytes are read back out of that same buffer. The buffer is kept
 * alive across zip_close so it can be read afterwards. Failure paths release what was made, write
 * a reason into *error and return an empty array, so error must point to a string.
 */
#include "zipper.h"

#include <QFile>
#include <zip.h>

namespace albumd {

QByteArray zipFiles(const QList<QPair<QString, QString>>& entries, QString* error)
{
    zip_error_t ze;
    zip_error_init(&ze);
    // An empty, growable buffer; zip_close writes the whole archive into it.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!buffer) {
        *error = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return {};
    }
    // ZIP_TRUNCATE starts a new archive instead of trying to read the empty buffer as one.
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &ze);
    if (!archive) {
        *error = QString::fromUtf8(zip_error_strerror(&ze));
        // Opening failed, so the archive never took the buffer and it must be freed here.
        zip_source_free(buffer);
        zip_error_fini(&ze);
        return {};
    }
    // Keep the buffer alive past zip_close, which would otherwise free it.
    zip_source_keep(buffer);
    // Because of the keep above, zip_discard drops only one of the buffer's two references, so
    // zip_source_free is still needed to release it.
    auto fail = [&](const QString& why) {
        *error = why;
        zip_discard(archive);
        zip_source_free(buffer);
        zip_error_fini(&ze);
        return QByteArray();
    };
    for (const auto& [name, path] : entries) {
        const QByteArray file = path.toLocal8Bit();
        // The file is only named here; libzip reads its content when the archive is written at
        // zip_close.
        zip_source_t* source = zip_source_file(archive, file.constData(), 0, -1);
        if (!source)
            return fail(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(zip_strerror(archive))));
        // On success the archive owns source; on failure it does not, hence the free below.
        const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return fail(QString::fromUtf8(zip_strerror(archive)));
        }
        // Store, not deflate, so each photo's bytes go into the archive unchanged.
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    // Only here is the archive data written into the buffer.
    if (zip_close(archive) != 0)
        return fail(QString::fromUtf8(zip_strerror(archive)));
    QByteArray bytes;
    zip_stat_t st;
    // The buffer now holds the complete archive; its size from stat is read back in one call.
    if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
        bytes.resize(qsizetype(st.size));
        const zip_int64_t n = zip_source_read(buffer, bytes.data(), st.size);
        zip_source_close(buffer);
        // A short read leaves bytes empty, which is reported as a failure below.
        if (n != zip_int64_t(st.size))
            bytes.clear();
    }
    zip_source_free(buffer);
    zip_error_fini(&ze);
    if (bytes.isEmpty())
        *error = QStringLiteral("cannot read the archive back");
    return bytes;
}

} // namespace albumd
