/*
 * Keeps per-process state for the fuzz targets: one QCoreApplication, made on the first call
 * unless one already exists, and one mkstemp scratch file that each input's bytes overwrite and
 * that is removed at exit.
 */
#include "fuzzsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace kf::fuzz {

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // argc and argv are static because QCoreApplication keeps references to them for its whole
    // life.
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

std::string writeScratch(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = [] {
        std::string p = QDir::tempPath().toStdString() + "/kf-fuzz-XXXXXX";
        const int fd = mkstemp(p.data());
        if (fd < 0)
            std::abort();
        close(fd);
        std::atexit([] { std::remove(path.c_str()); });
        return p;
    }();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
        std::abort();
    return path;
}

} // namespace kf::fuzz
