#pragma once

// Helpers of the album tests: prompts that record instead of asking, and a
// wait on the event loop.

#include "albumprompts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QStringList>
#include <functional>
#include <ostream>

QT_BEGIN_NAMESPACE
// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace kf::album::test {

class RecordingPrompts : public AlbumPrompts {
public:
    void inform(const QString& title, const QString& text) override { messages.append(title + u'|' + text); }
    bool askOkCancel(const QString& title, const QString& text) override
    {
        questions.append(title + u'|' + text);
        return answerOk;
    }
    QStringList messages;
    QStringList questions;
    bool answerOk = true;
};

// Runs the event loop until done() or the time limit; returns done().
inline bool runUntil(const std::function<bool()>& done, int limitMs = 20000)
{
    QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace kf::album::test
