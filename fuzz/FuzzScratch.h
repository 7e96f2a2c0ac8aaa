#pragma once

// A temporary folder of this fuzz process's own (several runs may go at
// once), deleted when the process ends, into which each input is written as
// a file for the readers that open files by name.

#include "platform/files/File.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"

#include <cstddef>
#include <cstdint>
#include <string>

class FuzzScratch {
public:
    explicit FuzzScratch(const char* prefix) : folder_(platform::CreateTempFolder(prefix)) {}
    ~FuzzScratch() { platform::DeleteTree(folder_); }
    FuzzScratch(const FuzzScratch&) = delete;
    FuzzScratch& operator=(const FuzzScratch&) = delete;

    // The path of `name` inside the folder.
    std::string PathOf(const std::string& name) const { return folder_ + name; }

    // Writes the bytes as the whole file `name`; its path, or empty when the
    // folder or the file cannot be made.
    std::string Write(const std::string& name, const std::uint8_t* data, std::size_t size) const
    {
        if (folder_.empty())
            return {};
        const std::string path = PathOf(name);
        platform::File file;
        if (!file.Open(path, platform::OpenMode::WriteCreateAlways))
            return {};
        if (file.Write(data, size) != static_cast<std::int64_t>(size))
            return {};
        return path;
    }

private:
    std::string folder_;
};
