// album-tool: the album service from the command line, for operators. Built
// from the booth's own album classes; every failure exits non-zero with the
// message the booth's window would show.

#include "albumchooser.h"
#include "shell/operatorconfig.h"
#include "transfer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <cstdio>

using namespace kf::album;

namespace {

class ConsolePrompts : public AlbumPrompts {
public:
    void inform(const QString& title, const QString& text) override
    {
        // The title and ": " come first only when the title is non-empty, so an empty title prints
        // the bare text rather than an application name.
        std::fprintf(stderr, "%s%s\n", title.isEmpty() ? "" : qPrintable(title + QStringLiteral(": ")),
            qPrintable(text));
        // main reads this count after a failed album load and prints its generic "no reply" line
        // only when nothing has been shown yet, so one failure is not reported twice.
        ++messages;
    }
    bool askOkCancel(const QString& title, const QString& text) override
    {
        // Nobody to ask: a failed registration ends the upload.
        inform(title, text);
        // Always declining means every OK/Cancel question counts as Cancel; the shown message
        // still goes to stderr first.
        return false;
    }
    int messages = 0;
};

// Blocks in the event loop until busy() turns false. The network callbacks of the connection,
// chooser and transfer run inside processEvents here. If busy() never becomes false, this never
// returns.
void waitWhile(const std::function<bool()>& busy)
{
    while (busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

int usage()
{
    std::fprintf(stderr,
        "usage: album-tool [--config operator.ini] [--host H --port P --ftp-port F --ftp-user U "
        "--ftp-password W"
        " --ftp-tls try|require|off]\n"
        "         signin USER PASS\n"
        "         albums USER PASS\n"
        "         make-album USER PASS NAME [ALBUMPASS]\n"
        "         upload USER PASS FOLDER [--album ID]\n");
    // Exit code 2 marks bad usage or bad settings; every service failure below returns 1.
    return 2;
}

// Signs in and reads the album list; false when the chooser closed.
bool loadAlbums(AlbumChooser& chooser)
{
    // Set from the closeRequested signal. It is connected before load() so that a close emitted
    // during loading is still seen.
    bool closed = false;
    QObject::connect(&chooser, &AlbumChooser::closeRequested, [&closed] { closed = true; });
    chooser.load();
    waitWhile([&] { return chooser.isBusy(); });
    // A load that ends without a user id counts as failed, even when the chooser never asked to
    // close.
    return !closed && !chooser.userId().isEmpty();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("album-tool"));
    QCommandLineParser parser;
    const QCommandLineOption config(
        QStringLiteral("config"), QStringLiteral("operator.ini"), QStringLiteral("file"));
    const QCommandLineOption host(
        QStringLiteral("host"), QStringLiteral("album host"), QStringLiteral("host"));
    const QCommandLineOption port(
        QStringLiteral("port"), QStringLiteral("album port"), QStringLiteral("port"));
    const QCommandLineOption ftpPort(
        QStringLiteral("ftp-port"), QStringLiteral("FTP port"), QStringLiteral("port"));
    const QCommandLineOption ftpUser(
        QStringLiteral("ftp-user"), QStringLiteral("FTP user"), QStringLiteral("user"));
    const QCommandLineOption ftpPassword(
        QStringLiteral("ftp-password"), QStringLiteral("FTP password"), QStringLiteral("password"));
    const QCommandLineOption ftpTls(
        QStringLiteral("ftp-tls"), QStringLiteral("try|require|off"), QStringLiteral("mode"));
    const QCommandLineOption album(QStringLiteral("album"), QStringLiteral("album id"), QStringLiteral("id"));
    parser.addOptions({config, host, port, ftpPort, ftpUser, ftpPassword, ftpTls, album});
    parser.addHelpOption();
    parser.addPositionalArgument(
        QStringLiteral("command"), QStringLiteral("signin | albums | make-album | upload"));
    // parse() instead of process() keeps a bad option on this tool's own path: the parser's error
    // text, then the usage text with code 2.
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return usage();
    }
    // The help option is added but handled here, so --help prints this tool's usage rather than
    // the parser's generated help.
    if (parser.isSet(QStringLiteral("help")))
        return usage();

    // Defaults come from a default-constructed OperatorConfig. --config replaces the whole object,
    // and each later option then overrides one field on top of it.
    kf::OperatorConfig op;
    if (parser.isSet(config))
        op = kf::OperatorConfig::load(parser.value(config));
    if (parser.isSet(host))
        op.albumHost = parser.value(host);
    if (parser.isSet(port))
        op.albumPort = parser.value(port).toInt();
    if (parser.isSet(ftpPort))
        op.ftpPort = parser.value(ftpPort).toInt();
    if (parser.isSet(ftpUser))
        op.ftpUser = parser.value(ftpUser);
    if (parser.isSet(ftpPassword))
        op.ftpPassword = parser.value(ftpPassword);
    if (parser.isSet(ftpTls))
        op.ftpTls = parser.value(ftpTls);
    const AlbumSettings settings = AlbumSettings::fromOperator(op);
    // Rejects a zero album server port and an FTP port outside 1..65535 before any connection is
    // tried.
    if (settings.server.port() == 0 || op.ftpPort <= 0 || op.ftpPort > 65535) {
        std::fprintf(stderr, "album-tool: invalid port\n");
        return 2;
    }

    const QStringList args = parser.positionalArguments();
    // Every command needs at least the command word, the user and the password. Each branch below
    // also checks its exact count, and a mismatch falls through to usage.
    if (args.size() < 3)
        return usage();
    const QString command = args[0];
    const QString user = args[1];
    const QString password = args[2];
    ConsolePrompts prompts;

    // signin talks to AlbumConnection directly: open first, and only on success send the sign-in
    // request. Both paths set done, so the wait below ends either way.
    if (command == QLatin1String("signin") && args.size() == 3) {
        AlbumConnection connection;
        AlbumConnection::Result result;
        bool done = false;
        connection.open(
            settings.server.host(), settings.server.port(), [&](const AlbumConnection::Result& r) {
                if (!r.ok()) {
                    result = r;
                    done = true;
                    return;
                }
                connection.request(signInRequest(user, password), [&](const AlbumConnection::Result& r) {
                    result = r;
                    done = true;
                });
            });
        waitWhile([&] { return !done; });
        // A socket error is shown with the connection's own error text. Any other non-ok result
        // only prints the generic line.
        if (result.status == AlbumConnection::Status::Error) {
            prompts.inform(texts::kTcpErrorTitle, result.error);
            return 1;
        }
        if (!result.ok()) {
            std::fprintf(stderr, "album-tool: no reply from the album server\n");
            return 1;
        }
        const QString code = replyCode(result.text);
        const auto account = uploadAccount(result.text);
        // Says goodbye with no callback before reporting. The reply has already been parsed into
        // code and account.
        connection.goodbye({});
        // Success needs the signed-in code and a reply that also carries the UserID and Counter
        // fields uploadAccount looks for.
        if (code == QLatin1String(kSignedIn) && account) {
            std::printf("signed in: user id %s, counter %s\n", qPrintable(userIdOfBlock(account->userBlock)),
                qPrintable(account->counter));
            return 0;
        }
        // The empty title makes ConsolePrompts print only the text. Codes other than the two known
        // ones map to the unknown-error text.
        prompts.inform({},
            code == QLatin1String(kNoSuchUser)          ? texts::kNoSuchUser
                : code == QLatin1String(kWrongPassword) ? texts::kWrongPassword
                                                        : texts::kUnknownError);
        return 1;
    }

    if (command == QLatin1String("albums") && args.size() == 3) {
        AlbumChooser chooser(settings, user, password, prompts);
        if (!loadAlbums(chooser)) {
            if (prompts.messages == 0)
                std::fprintf(stderr, "album-tool: no reply from the album server\n");
            return 1;
        }
        for (const AlbumEntry& e : chooser.albums())
            std::printf("%s\t%s\n", qPrintable(e.id), qPrintable(e.name));
        return 0;
    }

    // make-album takes the album name and an optional album password. A fifth argument fills
    // protect and password on the form.
    if (command == QLatin1String("make-album") && (args.size() == 4 || args.size() == 5)) {
        NewAlbumForm form;
        form.name = args[3];
        if (args.size() == 5) {
            form.protect = QStringLiteral("是");
            form.password = args[4];
        }
        // The form is checked locally before any network traffic. A rejected form prints the
        // check's message under the hint title.
        const NewAlbumCheck check = checkNewAlbum(form);
        if (!check.accepted) {
            prompts.inform(texts::kHintTitle, check.message);
            return 1;
        }
        AlbumChooser chooser(settings, user, password, prompts);
        if (!loadAlbums(chooser)) {
            if (prompts.messages == 0)
                std::fprintf(stderr, "album-tool: no reply from the album server\n");
            return 1;
        }
        // Creation is judged only by the list growing. The new album is then taken to be the last
        // entry.
        const qsizetype before = chooser.albums().size();
        chooser.makeAlbum(check.name, check.password);
        waitWhile([&] { return chooser.isBusy(); });
        // An unchanged album count after makeAlbum means no album was added, whatever the server
        // replied.
        if (chooser.albums().size() == before) {
            std::fprintf(stderr, "album-tool: the album was not created\n");
            return 1;
        }
        std::printf(
            "%s\t%s\n", qPrintable(chooser.albums().last().id), qPrintable(chooser.albums().last().name));
        return 0;
    }

    if (command == QLatin1String("upload") && args.size() == 4) {
        UploadRequest request;
        request.user = user;
        request.password = password;
        request.folder = args[3];
        // Without a name on the command line, the album id also serves as the album name.
        if (parser.isSet(album)) {
            request.albumId = parser.value(album);
            request.albumName = request.albumId;
        }
        Transfer transfer(settings, request, prompts);
        transfer.start();
        waitWhile([&] { return transfer.isRunning(); });
        // Any outcome other than Succeeded exits 1 without a message of its own here.
        if (transfer.outcome() != Transfer::Outcome::Succeeded)
            return 1;
        std::printf("%s\n", qPrintable(transfer.checkCode()));
        return 0;
    }
    // Unknown commands and wrong argument counts for a known command both end here.
    return usage();
}
