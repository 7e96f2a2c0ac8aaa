#pragma once

// A temporary folder for one test, deleted with everything in it afterwards.

#include "platform/files/File.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"

#include <string>
#include <string_view>

namespace platform_test {

class ScratchFolder {
public:
    ScratchFolder() : path_(platform::CreateTempFolder("vorlane-test-")) {}
    ~ScratchFolder() { platform::DeleteTree(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, ending in a separator.
    const std::string& path() const { return path_; }

    // A path inside the folder (narrow, windows-1251).
    std::string operator/(std::string_view name) const { return path_ + std::string(name); }

private:
    std::string path_;
};

// Writes `bytes` as the whole file, creating its folders.
inline bool WriteFileBytes(const std::string& path, std::string_view bytes)
{
    std::string folder = path.substr(0, path.find_last_of("\\/") + 1);
    if (!folder.empty() && !platform::MakeFolders(folder))
        return false;
    platform::File file;
    if (!file.Open(path, platform::OpenMode::WriteCreateAlways))
        return false;
    bool ok = file.Write(bytes.data(), bytes.size()) == static_cast<std::int64_t>(bytes.size());
    return file.Close() && ok;
}

inline std::string ReadFileBytes(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    if (!platform::ReadWholeFile(path, bytes))
        return "<unreadable>";
    return std::string(bytes.begin(), bytes.end());
}

} // namespace platform_test
