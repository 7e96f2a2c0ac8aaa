#pragma once

// The bytes of a file, read through the file buffer the object streams read
// with: the peer a load is measured against.

#include "vanto/file/AbstractFile.h"
#include "vanto/io/FileBuf.h"

#include <string>

namespace bench_files {

inline bool read_file_bytes(const std::string& path, std::string& bytes)
{
    vanto::io::FileBuf buffer;
    if (!buffer.open(path.c_str(), vanto::FileMode::in | vanto::FileMode::binary))
        return false;
    bytes.clear();
    char chunk[vanto::buffer_unit];
    for (std::streamsize got; (got = buffer.sgetn(chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, static_cast<std::size_t>(got));
    return buffer.close() != nullptr;
}

} // namespace bench_files
