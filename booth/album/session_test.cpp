// The album connection and the album chooser against a real TCP peer.

#include "albumchooser.h"
#include "albumtestutil.h"
#include "fakealbumserver.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace kf::album;
using namespace kf::album::test;

namespace {

QString q(const char* s)
{
    // Test literals are UTF-8 source text; this keeps the Chinese names intact as QString.
    return QString::fromUtf8(s);
}

AlbumSettings settingsFor(quint16 port)
{
    AlbumSettings s;
    s.server = ServerConfig::fromValues(q("127.0.0.1"), port, q("booth01"), q("changeme10"));
    return s;
}

struct Chooser {
    // The chooser uses the fake server's port and reports through the recording prompts. closed
    // records closeRequested without any dialog.
    explicit Chooser(FakeAlbumServer& server, QString user = q("alice"), QString password = q("secret"))
        : chooser(settingsFor(server.port()), user, password, prompts)
    {
        QObject::connect(&chooser, &AlbumChooser::closeRequested, [this] { closed = true; });
    }
    void load(int waitMs = AlbumConnection::kWaitMs)
    {
        chooser.setWaitMs(waitMs);
        chooser.load();
        // load returns before the exchange ends. The event loop runs until the chooser is no
        // longer busy or the 20 s limit passes.
        EXPECT_TRUE(runUntil([this] { return !chooser.isBusy(); }));
    }
    QStringList tileNames() const
    {
        QStringList names;
        for (const auto& t : chooser.tiles())
            names.append(t.shown ? t.name : q("-"));
        return names;
    }
    RecordingPrompts prompts;
    AlbumChooser chooser;
    bool closed = false;
};

QList<AlbumEntry> albums(int n)
{
    QList<AlbumEntry> list;
    for (int i = 0; i < n; ++i)
        list.append({QStringLiteral("相册%1").arg(i), QString::number(100 + i)});
    return list;
}

TEST(AlbumSession, SignInRepliesGiveTheirMessages)
{
    struct Case {
        const char* reply;
        const char* message; // nullptr: signed in
    };
    // Each recorded message is the prompt's title and text joined by "|". A busy reply and one
    // lacking its fields both give the empty-titled unknown-error message.
    const Case cases[] = {
        {nullptr, nullptr},
        {"221 no such user", "温馨提示|用户名错误"},
        {"223", "温馨提示|密码错误"},
        {"500 busy", "|未知错误"},
        {"666 signed in, but no fields", "|未知错误"},
    };
    for (const Case& c : cases) {
        FakeAlbumServer server;
        if (c.reply) {
            const QString reply = q(c.reply);
            server.override
                = [reply](const Request& r, const QString&) -> std::optional<FakeAlbumServer::Reply> {
                if (r.kind == Request::Kind::SignIn)
                    return FakeAlbumServer::Reply {reply};
                return std::nullopt;
            };
        }
        Chooser w(server);
        w.load();
        if (c.message) {
            EXPECT_EQ(w.prompts.messages, QStringList {q(c.message)}) << c.reply;
            EXPECT_TRUE(w.closed);
        } else {
            EXPECT_TRUE(w.prompts.messages.isEmpty());
            EXPECT_FALSE(w.closed);
            EXPECT_EQ(w.chooser.userId(), q("1234"));
        }
        // The sign-in request goes out whatever the reply, so its text is checked in every case.
        EXPECT_EQ(server.requests.value(0), q("Verify User=alice :Pass=secret"));
    }
}

TEST(AlbumSession, AlbumListsArePagedByRows)
{
    // These cover no albums, exactly one page of 3 rows of 4, one row too many and two rows too
    // many.
    for (int n : {0, 12, 13, 17}) {
        FakeAlbumServer server;
        server.albums = albums(n);
        Chooser w(server);
        w.load();
        ASSERT_EQ(w.chooser.albums().size(), n);
        // One request per album and one that ends the list.
        EXPECT_EQ(server.requests.size(), 1 + n + 1);
        // remove(9, 1) drops one of the two spaces, so the expected second request is "GetAlbum
        // UserID=1234".
        EXPECT_EQ(server.requests.value(1), q("GetAlbum  UserID=1234").remove(9, 1));
        const QStringList names = w.tileNames();
        switch (n) {
        case 0:
            EXPECT_EQ(names.count(q("-")), 12);
            w.chooser.ok();
            EXPECT_EQ(w.prompts.messages, QStringList {q("温馨提示|请选择要上传到的相册")});
            EXPECT_FALSE(w.chooser.chosen());
            break;
        case 12:
            EXPECT_FALSE(w.chooser.scrollVisible());
            EXPECT_EQ(names.last(), q("相册11"));
            break;
        case 13:
            // 13 albums need ceil(13 / 4) = 4 rows but only 3 fit, so the maximum is 4 - 3 = 1.
            // For 17 albums, 5 rows give 2.
            EXPECT_EQ(w.chooser.scrollMaximum(), 1);
            EXPECT_EQ(names.first(), q("相册0"));
            EXPECT_EQ(names.last(), q("相册11"));
            // The selection stays on tile 10 across the scroll. On the scrolled page album 4 is
            // first, album 12 fills tile 8 and tile 10 is blank.
            w.chooser.clickTile(10);
            w.chooser.scrollTo(1);
            EXPECT_EQ(w.tileNames().mid(0, 9).first(), q("相册4"));
            EXPECT_EQ(w.tileNames()[8], q("相册12"));
            EXPECT_EQ(w.tileNames()[9], q("-"));
            // The selected tile is empty on this page: OK does nothing.
            w.chooser.ok();
            EXPECT_FALSE(w.chooser.chosen());
            EXPECT_TRUE(w.prompts.messages.isEmpty());
            w.chooser.clickTile(8);
            w.chooser.ok();
            // OK on a filled tile both sets the choice and requests closing.
            EXPECT_TRUE(w.chooser.chosen());
            EXPECT_TRUE(w.closed);
            EXPECT_EQ(w.chooser.albumId(), q("112"));
            EXPECT_EQ(w.chooser.albumName(), q("相册12"));
            break;
        case 17:
            EXPECT_EQ(w.chooser.scrollMaximum(), 2);
            w.chooser.scrollTo(2);
            EXPECT_EQ(w.tileNames().first(), q("相册8"));
            EXPECT_EQ(w.tileNames()[8], q("相册16"));
            break;
        }
    }
}

TEST(AlbumSession, NewAlbumWithAChineseNameIsAppended)
{
    FakeAlbumServer server;
    server.albums = albums(13);
    Chooser w(server);
    w.load();
    w.chooser.scrollTo(1);
    // Sent with an empty password; the request below still carries an empty Pass= field.
    w.chooser.makeAlbum(q("我的旅行"), q(""));
    ASSERT_TRUE(runUntil([&] { return !w.chooser.isBusy(); }));
    ASSERT_EQ(w.chooser.albums().size(), 14);
    EXPECT_EQ(w.chooser.albums().last().name, q("我的旅行"));
    // The fake server numbers new albums 900 + the list size, 913 here, and the chooser appends
    // the album after the 13 it had.
    EXPECT_EQ(w.chooser.albums().last().id, q("913"));
    // Creating an album returns the grid to its top row.
    EXPECT_EQ(w.chooser.scrollPosition(), 0);
    EXPECT_EQ(server.requests.last(), q("MakeAlbum UserID=1234:Caption=我的旅行:Pass="));

    // A refused creation changes nothing and says nothing.
    server.override = [](const Request&, const QString&) {
        return std::optional<FakeAlbumServer::Reply>(FakeAlbumServer::Reply {q("641 no")});
    };
    w.chooser.makeAlbum(q("x"), q("p"));
    ASSERT_TRUE(runUntil([&] { return !w.chooser.isBusy(); }));
    EXPECT_EQ(w.chooser.albums().size(), 14);
    EXPECT_TRUE(w.prompts.messages.isEmpty());
}

TEST(AlbumSession, RepliesSplitInTwoSegmentsAreReadWhole)
{
    FakeAlbumServer server;
    server.albums = {{q("旅行"), q("123456")}, {q("家"), q("7")}};
    int next = 0;
    server.override
        = [&server, &next](const Request& r, const QString&) -> std::optional<FakeAlbumServer::Reply> {
        FakeAlbumServer::Reply reply;
        if (r.kind == Request::Kind::SignIn)
            reply.text = signInReply(server.userId, server.defaultAlbumId, server.counter);
        else if (r.kind == Request::Kind::FirstAlbum || r.kind == Request::Kind::NextAlbum)
            reply.text = next < server.albums.size() ? albumEntryReply(server.albums[next++]) : q("601 end");
        else
            return std::nullopt;
        reply.splitAt = 9; // inside the user id / the album's name
        // Each reply is written as 9 bytes and then the rest 5 ms later, so the booth must join
        // two reads into one reply.
        reply.gapMs = 5;
        return reply;
    };
    Chooser w(server);
    w.load();
    EXPECT_TRUE(w.prompts.messages.isEmpty());
    EXPECT_EQ(w.chooser.userId(), q("1234"));
    ASSERT_EQ(w.chooser.albums().size(), 2);
    EXPECT_EQ(w.chooser.albums()[0].id, q("123456"));
    EXPECT_EQ(w.chooser.albums()[0].name, q("旅行"));
}

TEST(AlbumSession, ServersThatCloseOrStallEndTheWaitWithoutAHang)
{
    {
        // Closes right after the sign-in: the list is empty, nothing said.
        FakeAlbumServer server;
        server.albums = albums(3);
        server.override
            = [&server](const Request& r, const QString&) -> std::optional<FakeAlbumServer::Reply> {
            if (r.kind == Request::Kind::SignIn)
                return FakeAlbumServer::Reply {signInReply(server.userId, q("1"), q("0001")), false, true};
            return std::nullopt;
        };
        Chooser w(server);
        w.load();
        EXPECT_TRUE(w.chooser.albums().isEmpty());
        EXPECT_TRUE(w.prompts.messages.isEmpty());
    }
    {
        // No greeting: the chooser stays open with an empty grid.
        FakeAlbumServer server;
        // Without the greeting the booth never sends a request, so the 300 ms wait must end on its
        // own.
        server.sendGreeting = false;
        Chooser w(server);
        w.load(300);
        EXPECT_FALSE(w.closed);
        EXPECT_EQ(server.requests.size(), 0);
        EXPECT_TRUE(w.prompts.messages.isEmpty());
    }
    {
        // The list stalls after two entries: nothing of it is shown.
        FakeAlbumServer server;
        server.albums = albums(5);
        server.override = [](const Request& r, const QString&) -> std::optional<FakeAlbumServer::Reply> {
            if (r.kind == Request::Kind::NextAlbum && r.userId == q("1234")) {
                static int n = 0;
                if (++n >= 2)
                    return FakeAlbumServer::Reply {q(""), true};
            }
            return std::nullopt;
        };
        Chooser w(server);
        w.load(300);
        EXPECT_TRUE(w.chooser.albums().isEmpty());
        EXPECT_EQ(w.tileNames().count(q("-")), 12);
        // The connection is gone: a new album cannot be sent.
        w.chooser.makeAlbum(q("x"), q(""));
        // With no connection, makeAlbum returns at once without becoming busy.
        EXPECT_FALSE(w.chooser.isBusy());
    }
    {
        // Nobody listening: the socket's error text, then the chooser closes.
        quint16 port;
        {
            // Binding port 0 picks a free port. The probe closes at the end of the block, so
            // connecting to it is refused.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port = probe.serverPort();
        }
        RecordingPrompts prompts;
        AlbumChooser chooser(settingsFor(port), q("a"), q("b"), prompts);
        bool closed = false;
        QObject::connect(&chooser, &AlbumChooser::closeRequested, [&closed] { closed = true; });
        chooser.load();
        ASSERT_TRUE(runUntil([&] { return closed; }));
        ASSERT_EQ(prompts.messages.size(), 1);
        // Only the title is fixed; the socket's error text after it varies.
        EXPECT_TRUE(prompts.messages[0].startsWith(q("TCP Error|")));
    }
}

TEST(AlbumSession, AnEndlessReplyIsCutOffWithAMessage)
{
    // A server that answers the album list with far more than any reply
    // holds: the booth stops reading, tells the customer and closes the
    // connection instead of collecting it all.
    FakeAlbumServer server;
    server.override = [](const Request& r, const QString&) -> std::optional<FakeAlbumServer::Reply> {
        if (r.kind == Request::Kind::FirstAlbum)
            return FakeAlbumServer::Reply {q("600") + QString(200 * 1024, QLatin1Char('x'))};
        return std::nullopt;
    };
    Chooser w(server);
    w.load();
    EXPECT_TRUE(w.closed);
    EXPECT_TRUE(w.chooser.albums().isEmpty());
    ASSERT_EQ(w.prompts.messages.size(), 1);
    EXPECT_EQ(w.prompts.messages[0], texts::kTcpErrorTitle + q("|") + texts::kReplyTooLong);
}

TEST(AlbumSession, NewAlbumFormRefusesWhatWouldBreakTheList)
{
    struct Case {
        NewAlbumForm form;
        bool accepted;
        const char* message;
        const char* password;
    };
    // Names are refused when empty or holding ':' or a tab; ':' also separates the MakeAlbum
    // request's fields. The password is required only when protection is "是" and is dropped
    // otherwise.
    const Case cases[] = {
        {{q(""), q("否"), q("")}, false, "相册名不能为空", ""},
        {{q("a:b"), q("否"), q("")}, false, "相册名不能包含冒号（:）或制表符", ""},
        {{q("a\tb"), q("否"), q("")}, false, "相册名不能包含冒号（:）或制表符", ""},
        {{q("旅行"), q("是"), q("")}, false, "密码不能为空", ""},
        {{q("旅行"), q("是"), q("pw")}, true, "", "pw"},
        // A password typed earlier and then "否": no password.
        {{q("旅行"), q("否"), q("pw")}, true, "", ""},
    };
    for (const Case& c : cases) {
        const NewAlbumCheck check = checkNewAlbum(c.form);
        EXPECT_EQ(check.accepted, c.accepted) << qPrintable(c.form.name);
        EXPECT_EQ(check.message, q(c.message));
        EXPECT_EQ(check.password, q(c.password));
    }
}

} // namespace
