// Where the single-instance lock lives: never in a folder another user can
// write to, where a file or folder made in advance could stop every update.
#include "instancelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace renovo;

namespace {

// Sets environment variables for the life of the object.
class Environment {
public:
    // Restores in reverse order, so a variable set twice ends with the value saved at its first
    // set.
    ~Environment()
    {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first);
            else
                qputenv(it->first, it->second);
        }
    }
    void set(const char* name, const QString& value)
    {
        m_saved.emplace_back(name, qgetenv(name));
        // A null QString unsets the variable, which is how SetUp clears XDG_CACHE_HOME and
        // XDG_RUNTIME_DIR.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }

private:
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

struct FolderState {
    bool ownedByUser = false;
    unsigned mode = 0;
};

// Returns the zero state (not owned, mode 0) when the path is missing or is not a directory; lstat
// makes a link count as not a folder.
FolderState stateOf(const QString& folder)
{
    struct stat st { };
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    // 07777 keeps the permission bits and the setuid, setgid and sticky bits, and drops the
    // file-type bits.
    return {st.st_uid == ::geteuid(), static_cast<unsigned>(st.st_mode & 07777)};
}

class LockPlaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid() && m_tmp.isValid());
        // A shared temporary folder as /tmp is: everyone may create names in it.
        ::chmod(QFile::encodeName(m_tmp.path()).constData(), 01777);
        // With XDG_CACHE_HOME unset, the cache home resolves under this HOME, inside the test's
        // own folder.
        m_env.set("HOME", m_home.path());
        m_env.set("XDG_CACHE_HOME", QString());
        m_env.set("TMPDIR", m_tmp.path());
        m_env.set("XDG_RUNTIME_DIR", QString());
    }

    QTemporaryDir m_home, m_tmp;
    Environment m_env;
};

TEST_F(LockPlaceTest, WithoutARuntimeFolderTheLockIsInAFolderOnlyTheUserCanWrite)
{
    // Names another user could have made in the shared folder beforehand.
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    QFile(QDir(m_tmp.path()).filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(user->pw_name)))
        .open(QIODevice::WriteOnly);
    // Made with the process umask, so unless that umask is 077 the folder is not private, and the
    // lock must end up in the cache home instead.
    QDir(m_tmp.path()).mkdir("kinfolio-" + QString::number(::geteuid()));

    const QString path = InstanceLock::defaultPath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).fileName(), "Renovo.lock");
    const FolderState folder = stateOf(QFileInfo(path).path());
    EXPECT_TRUE(folder.ownedByUser) << path.toStdString();
    EXPECT_EQ(folder.mode & 077, 0u) << path.toStdString() << " mode " << std::oct << folder.mode;

    // Two objects in one process: the flock belongs to each open file description, so the second
    // descriptor's lock fails even in the same process.
    InstanceLock first(path), second(path);
    EXPECT_TRUE(first.tryLock());
    EXPECT_FALSE(second.tryLock());
}

} // namespace

namespace {

// Folders that are not the user's alone are passed over.
TEST_F(LockPlaceTest, OnlyPrivateFoldersAreTaken)
{
    const QDir tmp(m_tmp.path());
    struct Case {
        const char* what;
        std::function<QString()> make;
        bool isPrivate;
    };
    // Each case runs with create set, so the missing "b" is made as a private folder and accepted.
    const Case cases[] = {
        {"own 0700",
            [&] {
                tmp.mkdir("a");
                QFile::setPermissions(
                    tmp.filePath("a"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                return tmp.filePath("a");
            },
            true},
        {"made here", [&] { return tmp.filePath("b"); }, true},
        {"group may write",
            [&] {
                tmp.mkdir("c");
                ::chmod(QFile::encodeName(tmp.filePath("c")).constData(), 0770);
                return tmp.filePath("c");
            },
            false},
        {"others may read",
            [&] {
                tmp.mkdir("d");
                ::chmod(QFile::encodeName(tmp.filePath("d")).constData(), 0704);
                return tmp.filePath("d");
            },
            false},
        {"a file",
            [&] {
                QFile(tmp.filePath("e")).open(QIODevice::WriteOnly);
                return tmp.filePath("e");
            },
            false},
        {"a link to a private folder",
            [&] {
                // Relies on "a" from the first case; the cases run in array order.
                QFile::link(tmp.filePath("a"), tmp.filePath("f"));
                return tmp.filePath("f");
            },
            false},
        {"empty", [] { return QString(); }, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstanceLock::isPrivateFolder(c.make(), true), c.isPrivate) << c.what;
    // Changing a folder's owner needs root, so the case of another user's folder runs only as
    // root.
    if (::geteuid() == 0) {
        tmp.mkdir("g");
        ::chmod(QFile::encodeName(tmp.filePath("g")).constData(), 0700);
        ASSERT_EQ(::chown(QFile::encodeName(tmp.filePath("g")).constData(), 65534, 65534), 0);
        EXPECT_FALSE(InstanceLock::isPrivateFolder(tmp.filePath("g"))) << "another user's folder";
    }
}

TEST_F(LockPlaceTest, TakesTheFirstPrivateFolder)
{
    QTemporaryDir runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    m_env.set("XDG_RUNTIME_DIR", runtime.path());
    // A runtime folder with mode 0700 is taken first.
    EXPECT_EQ(InstanceLock::defaultPath(), runtime.filePath("Renovo.lock"));

    // A runtime folder others can write to is passed over, as is an unsafe
    // folder of ours in the cache home.
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0777);
    // The kinfolio folder under the cache home is created by this call and is private.
    EXPECT_EQ(InstanceLock::defaultPath(), m_home.filePath(".cache/kinfolio/Renovo.lock"));
    ::chmod(QFile::encodeName(m_home.filePath(".cache/kinfolio")).constData(), 0755);
    // Once widened to 0755, the cache folder is refused and not repaired, so the uid folder in
    // TMPDIR is used.
    EXPECT_EQ(InstanceLock::defaultPath(),
        QDir(m_tmp.path()).filePath(QStringLiteral("kinfolio-%1/Renovo.lock").arg(::geteuid())));
}

} // namespace
