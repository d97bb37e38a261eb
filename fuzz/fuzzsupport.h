// Shared by the fuzz targets: the entry points libFuzzer calls, a Qt
// application object for the decoders, and one scratch file per process for
// the loaders that read from a path.
#pragma once
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace kf::fuzz {

// Creates the process's QCoreApplication once (image plugins need it).
void ensureApplication();

// Writes the bytes to this process's scratch file and returns its path.
std::string writeScratch(const std::uint8_t* data, std::size_t size);

inline QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

} // namespace kf::fuzz
