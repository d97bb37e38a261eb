// The checks a downloaded setup program must pass before the booth is
// ended: a signature by the operator's key and a program this machine runs.
#include "setupcheck.h"
#include "testsigning.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace renovo;
using renovo::test::SigningKey;

namespace {

// Always returns the path; a failed write is recorded as a test failure instead of stopping the
// test.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

TEST(PublicKey, OnlyAMinisignKeyLineIsAKey)
{
    const SigningKey key;
    // The decoded key line, used to build the malformed variants below.
    const QByteArray raw = QByteArray::fromBase64(key.publicKeyLine().toLatin1());
    ASSERT_TRUE(parsePublicKey(key.publicKeyLine()));
    EXPECT_TRUE(parsePublicKey("  " + key.publicKeyLine() + "\r\n")) << "blanks around it";
    EXPECT_EQ(0, std::memcmp(parsePublicKey(key.publicKeyLine())->key.data(), raw.constData() + 10, 32));
    // Rejected: empty text, text too short, 41 bytes instead of 42, the "ED" algorithm, a "!" that
    // breaks the base64, and a comment line.
    for (const QString& bad : {QString(), QStringLiteral("RWQ"), QString::fromLatin1(raw.left(41).toBase64()),
             QString::fromLatin1(("ED" + raw.mid(2)).toBase64()), key.publicKeyLine().replace(5, 1, u'!'),
             QStringLiteral("untrusted comment: minisign public key")})
        EXPECT_FALSE(parsePublicKey(bad)) << bad.toStdString();
}

TEST(Signature, OnlyTheOperatorsSignatureOverTheWholeFileCounts)
{
    QTemporaryDir dir;
    const QByteArray content = "#!/bin/sh\necho setup\n" + QByteArray(100'000, 'x');
    const QString file = write(dir, "setup", content);
    const SigningKey key, other;
    const PublicKey operatorKey = *parsePublicKey(key.publicKeyLine());

    // Only the trusted comment changes, so the file signature still matches and the global one
    // fails.
    QByteArray tamperedComment = key.sign(content);
    tamperedComment.replace("file:setup_cn.exe", "file:other.exe");
    // The first line becomes a valid untrusted comment and the algorithm bytes become "EX", so the
    // algorithm is what makes it Malformed.
    QByteArray unknownForm = key.sign(content);
    unknownForm.replace(0, unknownForm.indexOf('\n') + 1, "untrusted comment: x\n");
    const QByteArray line2 = unknownForm.split('\n')[1];
    unknownForm.replace(line2, ("EX" + QByteArray::fromBase64(line2).mid(2)).toBase64());

    struct Case {
        const char* what;
        QByteArray minisig;
        SignatureCheck expected;
    };
    const Case cases[] = {
        {"pre-hashed", key.sign(content), SignatureCheck::Valid},
        {"legacy", key.sign(content, SigningKey::Form::Legacy), SignatureCheck::Valid},
        {"CR LF line ends", key.sign(content).replace("\n", "\r\n"), SignatureCheck::Valid},
        {"another file", key.sign(content + "tail"), SignatureCheck::Invalid},
        {"legacy, another file", key.sign("x", SigningKey::Form::Legacy), SignatureCheck::Invalid},
        {"trusted comment changed", tamperedComment, SignatureCheck::Invalid},
        {"another key", other.sign(content), SignatureCheck::OtherKey},
        {"another key under the operator's key id", other.withKeyId(key).sign(content),
            SignatureCheck::Invalid},
        {"empty", "", SignatureCheck::Malformed},
        {"an error page", "<html><body>404</body></html>", SignatureCheck::Malformed},
        {"global signature missing", key.sign(content).split('\n').mid(0, 3).join('\n'),
            SignatureCheck::Malformed},
        {"unknown algorithm", unknownForm, SignatureCheck::Malformed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(verifySignature(file, c.minisig, operatorKey), c.expected) << c.what;
    // A valid signature file for a file that does not exist gives Unreadable.
    EXPECT_EQ(
        verifySignature(dir.filePath("missing"), key.sign(content), operatorKey), SignatureCheck::Unreadable);
}

// Keys and signatures of the minisign program itself, both of its forms.
TEST(Signature, AcceptsWhatTheMinisignProgramMakes)
{
    // Runs only where minisign is installed; otherwise the test is skipped.
    const QString minisign = QStandardPaths::findExecutable("minisign");
    if (minisign.isEmpty())
        GTEST_SKIP() << "minisign is not installed";
    QTemporaryDir dir;
    const auto run = [&](const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(minisign, arguments);
        return process.waitForFinished(20000) && process.exitCode() == 0;
    };
    // -W makes a key with no password, so signing needs no input.
    ASSERT_TRUE(run({"-G", "-W", "-p", "key.pub", "-s", "key.sec"}));
    QFile pub(dir.filePath("key.pub"));
    ASSERT_TRUE(pub.open(QIODevice::ReadOnly));
    // The key line is the second line of the public key file.
    const auto key = parsePublicKey(QString::fromLatin1(pub.readAll().split('\n').value(1)));
    ASSERT_TRUE(key);

    const QString file = write(dir, "setup_cn.exe", "#!/bin/sh\necho setup\n");
    // Both minisign forms: the default pre-hashed "ED" and the legacy "Ed" made with -l.
    for (const bool legacy : {false, true}) {
        QStringList arguments {"-S", "-s", "key.sec", "-m", "setup_cn.exe", "-t", "version 1.0.81"};
        if (legacy)
            arguments << "-l";
        ASSERT_TRUE(run(arguments));
        QFile sig(file + ".minisig");
        ASSERT_TRUE(sig.open(QIODevice::ReadOnly));
        const QByteArray minisig = sig.readAll();
        EXPECT_TRUE(QByteArray::fromBase64(minisig.split('\n')[1]).startsWith(legacy ? "Ed" : "ED"));
        EXPECT_EQ(verifySignature(file, minisig, *key), SignatureCheck::Valid)
            << (legacy ? "legacy" : "default");
        // A changed file must fail; the original text is written back for the next form.
        write(dir, "setup_cn.exe", "#!/bin/sh\necho changed\n");
        EXPECT_EQ(verifySignature(file, minisig, *key), SignatureCheck::Invalid);
        write(dir, "setup_cn.exe", "#!/bin/sh\necho setup\n");
    }
}

TEST(StartableProgram, OnlyProgramsForThisMachine)
{
    QTemporaryDir dir;
    QFile self("/proc/self/exe");
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    // The running program's own header, as the model for a startable ELF file.
    const QByteArray elf = self.read(4096);
    QByteArray otherMachine = elf;
    // XOR with 0x7f always changes the byte, so the machine field differs.
    otherMachine[18] = static_cast<char>(otherMachine[18] ^ 0x7f); // e_machine
    QByteArray relocatable = elf;
    relocatable[16] = 1; // e_type: an object file
    relocatable[17] = 0;
    QByteArray otherClass = elf;
    otherClass[4] = static_cast<char>(otherClass[4] == 2 ? 1 : 2); // 32 / 64 bit

    struct Case {
        const char* what;
        QByteArray content;
        bool startable;
    };
    const Case cases[] = {
        {"this machine's program", elf, true},
        {"shell script", "#!/bin/sh\necho setup\n", true},
        {"script through env", "#! /usr/bin/env sh\necho setup\n", true},
        {"script for a missing interpreter", "#!/opt/nowhere/sh\necho setup\n", false},
        {"relative interpreter", "#!sh\necho setup\n", false},
        {"a portal's web page", "<!DOCTYPE html><html><body>Sign in</body></html>\n", false},
        {"an installer for another system", "MZ\x90\0\3\0\0\0", false},
        {"another machine's program", otherMachine, false},
        {"another word size", otherClass, false},
        {"an object file", relocatable, false},
        {"truncated ELF header", elf.left(10), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        QString reason;
        EXPECT_EQ(isStartableProgram(write(dir, "setup", c.content), &reason), c.startable) << c.what;
        // A reason is given exactly when the file is refused.
        EXPECT_EQ(reason.isEmpty(), c.startable) << c.what;
    }
    // A file that cannot be opened is not startable.
    EXPECT_FALSE(isStartableProgram(dir.filePath("missing")));
}

} // namespace
