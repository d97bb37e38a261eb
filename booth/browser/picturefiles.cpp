/*
 * Picks a folder's picture files, sorts them in natural order, and derives each picture's
 * upload-copy key and path from its folder's last component and its base name. The key links three
 * places: the browser's per-picture keys, the copy's file name, and keyOfCopy reading that name
 * back. folderSize sums the bytes the upload counter reports.
 */
#include "picturefiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

namespace kf::browser {

bool isPictureName(const QString& name)
{
    for (const char* suffix : {".bmp", ".jpg", ".jpeg"}) {
        const QString s = QString::fromLatin1(suffix);
        // The length test rejects a bare ".jpg" with nothing before the suffix.
        if (name.size() > s.size() && name.endsWith(s, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QStringList listPictures(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    // Hidden files are left out because QDir::Hidden is not in the filter; NoSort because
    // naturalLess sorts afterwards.
    QStringList names = dir.entryList(QDir::Files | QDir::Readable, QDir::NoSort);
    names.erase(
        std::remove_if(names.begin(), names.end(), [](const QString& n) { return !isPictureName(n); }),
        names.end());
    std::sort(
        names.begin(), names.end(), [](const QString& a, const QString& b) { return naturalLess(a, b); });
    return names;
}

bool naturalLess(const QString& a, const QString& b)
{
    // Walks both names chunk by chunk, a chunk being a maximal run of digits or of non-digits. A
    // digit chunk facing a letter chunk compares as text, so "2a" against "a" compares "2" with
    // "a" ignoring case.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = a.at(i).isDigit();
        const bool db = b.at(j).isDigit();
        qsizetype ei = i;
        qsizetype ej = j;
        while (ei < a.size() && a.at(ei).isDigit() == da)
            ++ei;
        while (ej < b.size() && b.at(ej).isDigit() == db)
            ++ej;
        QStringView ca = QStringView(a).mid(i, ei - i);
        QStringView cb = QStringView(b).mid(j, ej - j);
        if (da && db) {
            // Numbers by value: without leading zeros, the longer is larger.
            while (ca.size() > 1 && ca.front() == QLatin1Char('0'))
                ca = ca.mid(1);
            while (cb.size() > 1 && cb.front() == QLatin1Char('0'))
                cb = cb.mid(1);
            // Photo007 against Photo10: stripped to "7" and "10", the shorter is smaller. A lone
            // "0" is kept so zero still has one digit.
            if (ca.size() != cb.size())
                return ca.size() < cb.size();
            const int c = ca.compare(cb);
            if (c != 0)
                return c < 0;
        } else {
            const int c = ca.compare(cb, Qt::CaseInsensitive);
            if (c != 0)
                return c < 0;
        }
        i = ei;
        j = ej;
    }
    // One name ran out first and, as a prefix in this order, sorts first: Photo before Photo1.
    if ((i < a.size()) != (j < b.size()))
        return j < b.size();
    // Equal but for case or leading zeros: a fixed order all the same.
    return a < b;
}

QString copyKey(const QString& picturePath)
{
    const QFileInfo info(picturePath);
    QString folder = info.path();
    // Trailing slashes are removed so the last component is the folder's own name:
    // /a/run/Photo3.bmp gives "run@Photo3".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString last = folder == QLatin1String("/") ? QString() : folder.section(QLatin1Char('/'), -1);
    return last + QLatin1Char('@') + info.completeBaseName();
}

QString copyPath(const QString& uploadFolder, const QString& picturePath)
{
    return joinPath(uploadFolder, copyKey(picturePath) + QStringLiteral(".bmp"));
}

QString keyOfCopy(const QString& copyPath)
{
    // completeBaseName strips only the last suffix, so a base name containing dots, as in a.b.jpg,
    // survives the round trip through copyPath.
    return QFileInfo(copyPath).completeBaseName();
}

QString joinPath(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

qint64 folderSize(const QString& folder)
{
    qint64 total = 0;
    // Hidden and system files and subfolders are counted too; a missing folder yields no entries
    // and 0.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

} // namespace kf::browser
