// albumd: the album service's program.
#include "commands.h"

#include <QCoreApplication>
#include <cstdio>

// Exits with whatever runCommand returns.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("albumd"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments();
    // The first argument is the program's own path; runCommand sees only the words after it.
    args.removeFirst();
    return albumd::runCommand(args, out, err);
}
