// Guards of the shooting logic that keep files outside a photo's own names
// safe: delete all never follows a link out of the run's folder, and a shot
// never takes a name whose clean copy is already there.

#include "shooting.h"
#include "shootingfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kf;

namespace {

struct Booth {
    test::ShootingInstall install;
    test::FakeCamera camera;
    test::QuietPrompts prompts;
    Shooting shooting {install.session(), camera, prompts, QSize(65, 46)};

    Booth() { shooting.openCamera(); }
    QString folder() const { return install.session().shootFolder; }
};

} // namespace

TEST(ShootingGuards, DeleteAllRemovesALinkToAFolderOutsideTheRunButNotWhatItHolds)
{
    Booth b;
    b.shooting.pressShot();
    ASSERT_EQ(b.shooting.state().table.photoCount, 1);
    const QString outside = b.install.root() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(outside + "/inner"));
    for (const QString& f : {outside + "/keep.bmp", outside + "/inner/keep.txt"}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString link = b.folder() + "/linked";
    ASSERT_TRUE(QFile::link(outside, link));

    b.shooting.deleteAllPhotos();
    EXPECT_EQ(b.shooting.state().table.photoCount, 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFile::exists(outside + "/keep.bmp"));
    EXPECT_TRUE(QFile::exists(outside + "/inner/keep.txt"));
    EXPECT_TRUE(
        QDir(b.folder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden));
}

TEST(ShootingGuards, AShotSkipsANameWhoseCleanCopyIsAlreadyThere)
{
    // A clean copy left without its photo (Photo1.bmp.dat) belongs to no
    // slot; the first shot must neither pair with it nor overwrite it.
    Booth b;
    const QString stray = b.folder() + "/Photo1.bmp.dat";
    {
        QFile f(stray);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left over");
    }
    EXPECT_EQ(QFileInfo(b.shooting.shotPhotoPath(1)).fileName(), "Photo1_2.bmp");
    b.shooting.pressShot();
    EXPECT_EQ(QFileInfo(b.shooting.state().table.slot(1).photoPath).fileName(), "Photo1_2.bmp");
    EXPECT_EQ(test::fileBytes(stray), QByteArray("left over"));
    EXPECT_FALSE(QFile::exists(b.folder() + "/Photo1.bmp"));
}
