// The album windows wired to their logic, driven as a customer would.
// With KF_ALBUM_SCREENSHOTS=<folder> each window is also saved as a PNG.

#include "accountdlg.h"
#include "albumtestutil.h"
#include "fakealbumserver.h"
#include "ftpserver.h"
#include "selectpic.h"
#include "transmitdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kf::album;
using namespace kf::album::test;

namespace {

// Converts UTF-8 literals, so the Chinese texts compare equal to the widgets' QStrings.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// Saves nothing unless KF_ALBUM_SCREENSHOTS names a folder.
void shot(QWidget* w, const char* name)
{
    const QString dir = qEnvironmentVariable("KF_ALBUM_SCREENSHOTS");
    if (!dir.isEmpty())
        w->grab().save(dir + u'/' + q(name) + q(".png"));
}

// Returns the first button whose text matches exactly. When none matches, it records a non-fatal
// failure and returns null.
QPushButton* button(QWidget* w, const char* text)
{
    for (auto* b : w->findChildren<QPushButton*>()) {
        if (b->text() == q(text))
            return b;
    }
    ADD_FAILURE() << "no button " << text;
    return nullptr;
}

class AlbumWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(app.path()).mkpath(q("data")));
        // The installation's tile picture when built, else a stand-in.
        const QString built = qEnvironmentVariable("KF_APP_DIR") + q("/data/photo.jpg");
        // If the copy fails, for a missing source or any other reason, it writes a plain coloured
        // JPEG at the same path.
        if (!QFile::copy(built, app.filePath(q("data/photo.jpg")))) {
            QImage tile(89, 73, QImage::Format_RGB32);
            tile.fill(QColor(90, 150, 220));
            tile.save(app.filePath(q("data/photo.jpg")), "JPEG");
        }
        context.dataFolder = app.path();
        context.siteAddress = q("http://www.snapolia.example/");
        // Points the album windows at the fake server's port with these credentials.
        context.settings.server
            = ServerConfig::fromValues(q("127.0.0.1"), server.port(), q("booth01"), q("changeme10"));
    }

    QTemporaryDir app;
    FakeAlbumServer server;
    AlbumContext context;
    // Collects every prompt as "title|text" instead of showing a message box.
    RecordingPrompts prompts;
};

TEST_F(AlbumWindows, SignInWindowChecksSavesAndOffersTheAccount)
{
    {
        Accountdlg dlg(context);
        dlg.setPrompts(&prompts);
        dlg.show();
        const auto fields = dlg.findChildren<QLineEdit*>();
        ASSERT_EQ(fields.size(), 2);
        // OK with empty fields leaves the window open and records exactly one prompt.
        QTest::mouseClick(button(&dlg, "确定"), Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(prompts.messages, QStringList {q("参数错误|必须输入正确的用户名")});
        QTest::keyClicks(fields[0], q("alice"));
        QTest::keyClicks(fields[1], q("secret"));
        for (auto* box : dlg.findChildren<QCheckBox*>())
            box->setChecked(true);
        shot(&dlg, "signin");
        QTest::mouseClick(button(&dlg, "确定"), Qt::LeftButton);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_TRUE(dlg.Succeeded);
        EXPECT_EQ(dlg.User, q("alice"));
        EXPECT_EQ(dlg.Pass, q("secret"));
        EXPECT_TRUE(dlg.XpCheSelPic());
        // Shown again: it offers the account, Succeeded is cleared.
        dlg.show();
        EXPECT_FALSE(dlg.Succeeded);
        EXPECT_EQ(fields[0]->text(), q("alice"));
        EXPECT_TRUE(dlg.XpCheSelPic());
        QTest::mouseClick(button(&dlg, "取消"), Qt::LeftButton);
        EXPECT_FALSE(dlg.Succeeded);
    }
    // The next booth run reads the saved account.
    Accountdlg again(context);
    again.show();
    EXPECT_EQ(again.findChildren<QLineEdit*>()[0]->text(), q("alice"));
}

TEST_F(AlbumWindows, ChooserShowsThirteenAlbumsAndMakesANewOne)
{
    // Thirteen albums, named with suffixes 1 to 13 and ids 100 to 112.
    for (int i = 0; i < 13; ++i)
        server.albums.append({QStringLiteral("相册%1").arg(i + 1), QString::number(100 + i)});
    SelectPic dlg(context, q("alice"), q("secret"), nullptr, &prompts);
    dlg.show();
    // Waits until all albums have loaded and the chooser has gone idle.
    ASSERT_TRUE(runUntil([&] { return dlg.chooser().albums().size() == 13 && !dlg.chooser().isBusy(); }));
    auto* scroll = dlg.findChild<QScrollBar*>();
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(scroll->isVisible());
    EXPECT_EQ(scroll->maximum(), 1);
    QList<QLabel*> names;
    for (auto* l : dlg.findChildren<QLabel*>()) {
        // The name labels are the ones drawn with a Box frame. Only 12 exist for 13 albums, which
        // is why the scrollbar is visible with a maximum of 1.
        if (l->frameShape() == QFrame::Box)
            names.append(l);
    }
    ASSERT_EQ(names.size(), 12);
    // Clicking the name of the sixth album selects its tile.
    QTest::mouseClick(names[5], Qt::LeftButton);
    // Index 5 is the sixth tile, counted from zero.
    EXPECT_EQ(dlg.chooser().selectedTile(), 5);
    shot(&dlg, "chooser");

    // New album through Regrdit, with a name the list cannot hold first.
    QTimer::singleShot(0, [&] {
        auto* regrdit = dlg.findChild<Regrdit*>();
        ASSERT_TRUE(regrdit);
        regrdit->nameField()->setText(q("毕业:旅行"));
        regrdit->acceptInput();
        EXPECT_TRUE(regrdit->isVisible());
        regrdit->nameField()->setText(q("毕业旅行"));
        // Choosing this option enables the password field, which the next check confirms.
        regrdit->protectBox()->setCurrentText(q("是"));
        EXPECT_TRUE(regrdit->passwordField()->isEnabled());
        regrdit->passwordField()->setText(q("1234"));
        shot(regrdit, "newalbum");
        regrdit->acceptInput();
    });
    dlg.newAlbum();
    ASSERT_TRUE(runUntil([&] { return dlg.chooser().albums().size() == 14; }));
    EXPECT_EQ(server.requests.last(), q("MakeAlbum UserID=1234:Caption=毕业旅行:Pass=1234"));
    EXPECT_EQ(prompts.messages, QStringList {q("温馨提示|相册名不能包含冒号（:）或制表符")});

    // The second name label is album index 1, so the choice is id 100 + 1 = "101" and its name
    // ends in 2.
    QTest::mouseClick(names[1], Qt::LeftButton);
    QTest::mouseClick(button(&dlg, "确定"), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.choice().AlbumChosen);
    EXPECT_EQ(dlg.choice().AlbumId, q("101"));
    EXPECT_EQ(dlg.choice().AlbumName, q("相册2"));
}

TEST_F(AlbumWindows, UploadWindowShowsProgressAndTheNotice)
{
    FtpServer ftp;
    ASSERT_TRUE(ftp.isRunning());
    context.settings.server
        = ServerConfig::fromValues(q("127.0.0.1"), server.port(), ftp.user(), ftp.password());
    context.settings.ftpPort = ftp.port();
    server.user = q("alice");
    server.password = q("secret");
    const QString token = q("Ab0-_xYz9Ab0-_xYz9Ab0-");
    // Answers only Register requests, with the token. std::nullopt leaves every other request to
    // the fake server's own handling.
    server.override = [&](const Request& r, const QString&) -> std::optional<FakeAlbumServer::Reply> {
        if (r.kind != Request::Kind::Register)
            return std::nullopt;
        return FakeAlbumServer::Reply {q("200 Token=") + token};
    };
    context.settings.site = q("http://127.0.0.1:8080");
    QTemporaryDir upload;
    for (int i = 0; i < 4; ++i) {
        QImage photo(640, 480, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv(i * 60, 180, 220));
        photo.save(upload.filePath(QStringLiteral("20261213@p%1.bmp").arg(i)), "BMP");
    }
    Transmitdlg dlg(
        context, {q("alice"), q("secret"), upload.path(), q("5"), q("毕业旅行")}, nullptr, &prompts);
    bool shownProgress = false;
    // Takes one screenshot when half the total has been sent, for example 4 of 8.
    QObject::connect(&dlg.transfer(), &Transfer::progress, [&](int, int sent, int total) {
        if (sent == total / 2 && total > 0 && !shownProgress) {
            shownProgress = true;
            shot(&dlg, "upload");
        }
    });
    QString noticed;
    // Replaces the modal default notice with a shown, non-blocking one, so the test can read its
    // labels and QR tooltip and then return.
    dlg.setNotice([&](Transmitdlg& d) {
        EXPECT_EQ(d.filesBar()->value(), d.filesBar()->maximum());
        EXPECT_EQ(d.filesBar()->maximum(), 8);
        FrmMessage notice(UploadNotice::after(context.settings, d.transfer()));
        notice.show();
        shot(&notice, "notice");
        for (auto* l : notice.findChildren<QLabel*>())
            noticed += l->text() + u'\n';
        ASSERT_NE(notice.qrCode(), nullptr);
        EXPECT_EQ(notice.qrCode()->toolTip(), q("http://127.0.0.1:8080/t/") + token);
    });
    dlg.show();
    // Waits up to 60 s for the window to hide, which onFinished causes through accept or reject.
    ASSERT_TRUE(runUntil([&] { return !dlg.isVisible(); }, 60000));
    EXPECT_TRUE(dlg.succeeded());
    EXPECT_TRUE(noticed.contains(q("毕业旅行\n")));
    EXPECT_TRUE(noticed.contains(dlg.transfer().checkCode() + u'\n'));
    // The query code the transfer reports is 18 characters long.
    EXPECT_EQ(dlg.transfer().checkCode().size(), 18);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(AlbumWindows, NoticeShowsTheQrCodeBesideItsControlsWithoutMovingThem)
{
    // Every control sits where it sits without the code, at the same size.
    auto controls = [](QWidget& w, QWidget* code) {
        QList<QPair<QString, QRect>> found;
        // Records every child widget except the code as its class name and a rectangle in window
        // coordinates, so the lists compare position and size.
        for (auto* c : w.findChildren<QWidget*>()) {
            if (c != code)
                found.append({QString::fromLatin1(c->metaObject()->className()),
                    QRect(c->mapTo(&w, QPoint(0, 0)), c->size())});
        }
        return found;
    };
    FrmMessage plain(UploadNotice(q("Snapolia"), q("毕业旅行"), q("261213010203121234")));
    plain.show();
    EXPECT_EQ(plain.qrCode(), nullptr);
    const auto before = controls(plain, nullptr);
    // A usual site, and the longest one, whose code is taller than the text.
    const QString longest = q("https://") + QString(AlbumSettings::kMaxSiteLength - 8, u'p');
    for (const QString& site : {q("http://127.0.0.1:8080"), longest}) {
        FrmMessage withCode(UploadNotice(
            q("Snapolia"), q("毕业旅行"), q("261213010203121234"), site, q("Ab0-_xYz9Ab0-_xYz9Ab0-")));
        withCode.show();
        shot(&withCode, site == longest ? "notice-qr-long" : "notice-qr");
        QLabel* code = withCode.qrCode();
        ASSERT_NE(code, nullptr);
        const auto after = controls(withCode, code);
        EXPECT_EQ(after, before) << site.size();
        // The code is shown whole and unscaled, inside the window, over
        // nothing, to the right of the text.
        const QRect codeRect(code->mapTo(&withCode, QPoint(0, 0)), code->size());
        // Equal sizes mean the label shows the pixmap unscaled.
        EXPECT_EQ(code->size(), code->pixmap().deviceIndependentSize().toSize());
        EXPECT_TRUE(withCode.rect().contains(codeRect)) << site.size();
        for (const auto& [name, rect] : after)
            EXPECT_FALSE(rect.intersects(codeRect)) << name.toStdString();
        EXPECT_GE(codeRect.left(), plain.width() - 1);
        // Right of the code lies the same gap that the plain window leaves right of its first
        // child.
        EXPECT_EQ(withCode.width(), codeRect.right() + 1 + (plain.width() - 1 - before[0].second.right()));
    }
}

} // namespace
