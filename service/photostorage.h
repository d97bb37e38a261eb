#pragma once

// The storage folder the FTP server serves: one folder per account below
// its root. Every path taken from a client is checked here before it is
// touched; nothing outside the root is ever read or created.

#include <QString>
#include <QStringList>

namespace albumd {

class PhotoStorage {
public:
    explicit PhotoStorage(const QString& root);

    QString root() const { return root_; }
    // Creates the root and the account's folder; false when it cannot.
    bool ensureAccountFolder(const QString& accountName) const;
    // Where a sent file lies, as a path below the root: "<account>/<name>"
    // when it is in the account's folder, else "<name>" when it is in the
    // root; empty when the name is not a plain photo file name or no regular
    // file (symbolic links do not count) of that name exists.
    QString locate(const QString& accountName, const QString& fileName) const
    {
        return locate(accountName, QStringList {fileName}).value(0);
    }
    // The same for several files of one account, one answer each (the
    // folders are looked up once).
    QStringList locate(const QString& accountName, const QStringList& fileNames) const;
    // The absolute path of a stored file given by its path below the root;
    // empty when that path is not one that locate() can give or the file is
    // gone.
    QString absolutePath(const QString& relativePath) const;

private:
    QString root_;
};

} // namespace albumd
