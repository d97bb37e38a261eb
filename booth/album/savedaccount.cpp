#include "savedaccount.h"

#include "filecommit.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cmath>

namespace kf::album {

namespace {

constexpr int kLineLength = 31;
constexpr int kUserOffset = 10;
constexpr int kPasswordOffset = 8;
constexpr int kMaxUser = 28;
constexpr int kMaxPassword = 27;

// Nearest whole number, a half going to the even neighbour.
int roundEven(double v)
{
    return int(std::nearbyint(v));
}

QChar randomLetter(const RandomSource& random)
{
    return QChar(char16_t(roundEven(random() * 25 + 97)));
}

bool keepable(const QString& value, int maxLength)
{
    if (value.size() > maxLength)
        return false;
    for (QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

} // namespace

RandomSource systemRandom()
{
    return [] { return QRandomGenerator::global()->generateDouble(); };
}

QString scrambleLine(const QString& line, int offset)
{
    QString out = line.left(kLineLength);
    for (qsizetype p = 0; p < out.size(); ++p)
        out[p] = QChar(char16_t(out[p].unicode() ^ char16_t(p + offset)));
    return out;
}

std::optional<QString> accountLine(const QString& value, int digit, const RandomSource& random)
{
    // d + value + "=" must fit into the 31 characters, or the "=" is lost and
    // the line cannot be read back.
    const int room = kLineLength - 1 - int(value.size());
    int d = std::min(digit, room);
    if (d < 2)
        return std::nullopt;
    QString line = QString::number(d);
    for (int i = 1; i < d; ++i)
        line += randomLetter(random);
    line += value + QLatin1Char('=');
    while (line.size() < kLineLength)
        line += randomLetter(random);
    return line;
}

QString valueOfLine(const QString& scrambled, int offset)
{
    const QString plain = scrambleLine(scrambled, offset);
    if (plain.isEmpty())
        return {};
    const int d = plain[0].digitValue();
    if (d < 1)
        return {};
    const qsizetype eq = plain.indexOf(QLatin1Char('='), d);
    if (eq < 0)
        return {};
    return plain.mid(d, eq - d);
}

QByteArray savedAccountFile(const SavedAccount& account, const RandomSource& random)
{
    QString user = account.user;
    QString password = account.password;
    if (!keepable(user, kMaxUser) || !keepable(password, kMaxPassword)) {
        user.clear();
        password.clear();
    }
    // A line whose scrambled form holds CR or LF would split in two: the
    // digit and letters are drawn again, and the values are dropped when that
    // never helps (lines without a value never hold one).
    auto clean = [](const std::optional<QString>& line, int offset) {
        if (!line)
            return false;
        const QString s = scrambleLine(*line, offset);
        return !s.contains(QLatin1Char('\r')) && !s.contains(QLatin1Char('\n'));
    };
    std::optional<QString> userLine;
    std::optional<QString> passwordLine;
    for (int attempt = 0; attempt < 20; ++attempt) {
        userLine = accountLine(user, roundEven(random() * 5 + 2), random);
        passwordLine = accountLine(password, roundEven(random() * 5 + 2), random);
        if (clean(userLine, kUserOffset) && clean(passwordLine, kPasswordOffset))
            break;
        userLine.reset();
    }
    if (!userLine) {
        userLine = accountLine({}, 2, random);
        passwordLine = accountLine({}, 2, random);
    }

    QByteArray out;
    for (int line = 1; line <= 10; ++line) {
        QString text;
        if (line == 6) {
            text = scrambleLine(*userLine, kUserOffset);
        } else if (line == 8) {
            text = scrambleLine(*passwordLine, kPasswordOffset);
        } else {
            for (int i = 0; i < kLineLength; ++i)
                text += QChar(char16_t(roundEven(random() * 90 + 34)));
        }
        out += text.toLatin1() + "\r\n";
    }
    return out;
}

std::optional<SavedAccount> parseSavedAccount(const QByteArray& file)
{
    QByteArrayList lines = file.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() < 8)
        return std::nullopt;
    auto line = [&lines](int number) {
        QByteArray l = lines[number - 1];
        if (l.endsWith('\r'))
            l.chop(1);
        return QString::fromLatin1(l);
    };
    return SavedAccount {valueOfLine(line(6), kUserOffset), valueOfLine(line(8), kPasswordOffset)};
}

std::optional<SavedAccount> readSavedAccount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The file is small; anything larger is not ours.
    return parseSavedAccount(f.read(64 * 1024));
}

bool writeSavedAccount(const QString& path, const SavedAccount& account, const RandomSource& random)
{
    // A new file is made private first; the commit keeps the permissions of
    // the file it replaces.
    QDir().mkpath(QFileInfo(path).absolutePath()); // data/ of a user's data folder may be new
    QFile existing(path);
    if (!existing.exists()) {
        if (!existing.open(QIODevice::WriteOnly))
            return false;
        existing.close();
    }
    existing.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString error;
    if (!commitFile(path, savedAccountFile(account, random), &error)) {
        qWarning("data.dat not written: %s", qPrintable(error));
        return false;
    }
    return true;
}

} // namespace kf::album
