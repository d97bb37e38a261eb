/*
 * Tests the data.dat format and the sign-in form that uses it. The format tests build files with
 * savedAccountFile and read them back with parseSavedAccount or valueOfLine, checking the line
 * layout and which values survive. They also check that scrambled characters never split a line,
 * and that arbitrary bytes parse without crashing. The AccountForm test follows one file through
 * ok, activate and cancel on three forms in turn, so each step depends on what the previous form
 * wrote.
 */
#include "accountform.h"
#include "savedaccount.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kf::album;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// The generator sits in a shared_ptr, so copies of the returned function draw from one sequence
// instead of each restarting at the seed.
RandomSource seeded(quint32 seed)
{
    auto gen = std::make_shared<QRandomGenerator>(seed);
    return [gen] { return gen->generateDouble(); };
}

// Records each message as "title|text" so the form's prompts can be compared exactly; askOkCancel
// always agrees.
class Prompts : public AlbumPrompts {
public:
    void inform(const QString& title, const QString& text) override { messages.append(title + '|' + text); }
    bool askOkCancel(const QString&, const QString&) override { return true; }
    QStringList messages;
};

TEST(SavedAccount, FileLayoutIsTenScrambledLinesOf31)
{
    const QByteArray file = savedAccountFile({q("alice"), q("secret")}, seeded(1));
    const QList<QByteArray> lines = file.split('\n');
    ASSERT_EQ(lines.size(), 11); // the last "line" is after the final CR LF
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(lines[i].size(), 32) << i; // 31 characters and CR
        EXPECT_TRUE(lines[i].endsWith('\r'));
    }
    EXPECT_FALSE(file.contains("alice"));
    EXPECT_FALSE(file.contains("secret"));
    // Line 6 unscrambled: a digit d, d - 1 lower-case letters, the value.
    const QString plain = scrambleLine(QString::fromLatin1(lines[5].chopped(1)), 10);
    const int d = plain[0].digitValue();
    ASSERT_GE(d, 2);
    ASSERT_LE(d, 7);
    // The value starts right after the digit's d - 1 letters: with d = 3 the line begins "3" plus
    // two letters, so "alice=" sits at positions 3 to 8.
    EXPECT_EQ(plain.mid(d, 6), q("alice="));
    EXPECT_EQ(valueOfLine(QString::fromLatin1(lines[7].chopped(1)), 8), q("secret"));
}

TEST(SavedAccount, WhatIsRememberedAndWhatIsNot)
{
    const QString name28(28, QLatin1Char('n'));
    const QString pass27(27, QLatin1Char('p'));
    struct Case {
        QString user, password, expectUser, expectPassword;
    };
    // Worked limits: for a 28-character name, room = 31 - 1 - 28 = 2, so the digit drops to 2 and
    // "2", one letter, the name and "=" fill all 31 characters; one character more leaves room 1,
    // below 2, and both values are cleared.
    const Case cases[] = {
        {q("alice"), q("secret"), q("alice"), q("secret")},
        {name28, q("pw"), name28, q("pw")}, // always fits: the digit is made small enough
        {q("u"), pass27, q("u"), pass27},
        {q("u"), pass27 + q("p"), q(""), q("")}, // too long: neither is remembered
        {name28 + q("n"), q("pw"), q(""), q("")},
        {q("a=b"), q("pw"), q("a"), q("pw")}, // cut before its first "="
        {q("张三"), q("pw"), q(""), q("")}, // outside ASCII: not remembered
        {q("u"), q("密码"), q(""), q("")},
        {q(""), q(""), q(""), q("")},
    };
    // Twenty seeds vary the digit and the filler, so each case is checked under several layouts.
    for (quint32 seed = 1; seed <= 20; ++seed) {
        for (const Case& c : cases) {
            const auto read = parseSavedAccount(savedAccountFile({c.user, c.password}, seeded(seed)));
            ASSERT_TRUE(read);
            EXPECT_EQ(read->user, c.expectUser) << qPrintable(c.user) << " seed " << seed;
            EXPECT_EQ(read->password, c.expectPassword) << qPrintable(c.password) << " seed " << seed;
        }
    }
}

TEST(SavedAccount, PunctuationThatScramblesToLineEndsNeverSplitsALine)
{
    // '*' XOR 32 is LF, '-' XOR 32 is CR: such characters near the end of a
    // long value land on line-end codes for some digits.
    const QString user = q("*+()./,-\"*+()./,-\"*+()./,-");
    // Many seeds make redraws frequent; exactly 10 LFs proves no line split, and after 20 failed
    // draws both values must come back empty together.
    for (quint32 seed = 1; seed <= 200; ++seed) {
        const QByteArray file = savedAccountFile({user, user.left(27)}, seeded(seed));
        EXPECT_EQ(file.count('\n'), 10);
        const auto read = parseSavedAccount(file);
        ASSERT_TRUE(read);
        EXPECT_TRUE((read->user == user && read->password == user.left(27))
            || (read->user.isEmpty() && read->password.isEmpty()))
            << "seed " << seed;
    }
}

TEST(SavedAccount, AnyFileCanBeReadWithoutFailing)
{
    EXPECT_FALSE(parseSavedAccount(QByteArray("short\r\nfile\r\n")));
    const QByteArray noEquals = QByteArray(31, '!').append("\r\n").repeated(10);
    const auto read = parseSavedAccount(noEquals);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->user.isEmpty());
    // Random lengths up to 599 bytes, with LF rewritten as LF or CR LF on alternate rounds; the
    // results are ignored, only finishing matters.
    QRandomGenerator gen(7);
    for (int i = 0; i < 200; ++i) {
        QByteArray junk(int(gen.bounded(600)), '\0');
        for (char& c : junk)
            c = char(gen.bounded(256));
        junk.replace("\n", QByteArray(i % 2 ? "\n" : "\r\n"));
        parseSavedAccount(junk);
    }
}

TEST(AccountForm, OkSavesPrivatelyAndActivationOffersTheAccount)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(q("data.dat"));
    Prompts prompts;
    AccountForm form(path, seeded(3));
    form.activate();
    EXPECT_FALSE(form.remember);

    // The account is checked before the password, and each refusal shows one message, which gives
    // the two entries below.
    EXPECT_EQ(form.ok(prompts), AccountForm::Ok::EmptyAccount);
    form.account = q("alice");
    EXPECT_EQ(form.ok(prompts), AccountForm::Ok::EmptyPassword);
    EXPECT_EQ(prompts.messages,
        QStringList({q("参数错误|必须输入正确的用户名"), q("参数错误|必须输入正确的用户密码")}));
    EXPECT_FALSE(form.Succeeded);

    form.password = q("secret");
    form.remember = true;
    EXPECT_EQ(form.ok(prompts), AccountForm::Ok::Accepted);
    EXPECT_TRUE(form.Succeeded);
    EXPECT_EQ(form.User, q("alice"));
    // ReadUser and WriteUser also appear because the test runs as the file's owner.
    EXPECT_EQ(QFile::permissions(path),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    // A second form reading the same path, with the default random source, picks up what the first
    // one saved.
    AccountForm again(path);
    again.activate();
    EXPECT_EQ(again.account, q("alice"));
    EXPECT_EQ(again.password, q("secret"));
    EXPECT_TRUE(again.remember);
    EXPECT_FALSE(again.Succeeded);

    // Not remembering still writes the file, with empty values, and the next
    // activation ticks the box with empty fields.
    again.remember = false;
    EXPECT_EQ(again.ok(prompts), AccountForm::Ok::Accepted);
    EXPECT_EQ(again.User, q("alice"));
    AccountForm third(path);
    third.activate();
    EXPECT_TRUE(third.account.isEmpty());
    EXPECT_TRUE(third.remember);

    third.account = q("x");
    third.cancel();
    EXPECT_FALSE(third.Succeeded);
    EXPECT_TRUE(third.account.isEmpty());
}

} // namespace
