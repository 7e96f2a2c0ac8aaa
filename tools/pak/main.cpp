// pak: packs a folder into an archive the pak layer reads, lists an archive,
// and extracts one.
//
//   pak pack <folder> <archive>      every file under the folder, by its
//                                    relative path ("\" separators)
//   pak list <archive>               name, size and file time per entry
//   pak extract <archive> <folder>   writes every entry under the folder;
//                                    names that are absolute or climb out
//                                    with ".." are refused
//
// Paths on the command line are the host's (UTF-8); names inside archives
// are windows-1251.

#include "framework/pak/PakFormat.h"
#include "framework/pak/PakInterface.h"
#include "framework/pak/PakWriter.h"

#include "platform/text/CodePage.h"
#include "platform/files/File.h"
#include "platform/files/FileSystem.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: pak pack <folder> <archive>\n"
                 "       pak list <archive>\n"
                 "       pak extract <archive> <folder>\n");
    // Status 2 marks a wrong command line; a command that fails gives 1.
    return 2;
}

std::string joined(const std::string& folder, const std::string& name)
{
    // Either separator at the end is accepted, and an empty folder leaves the name relative
    // instead of turning it into "/name".
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\')
        return folder + name;
    return folder + "/" + name;
}

// Adds every file under `folder` (relative name `prefix`), sorted by name.
bool collect(const std::string& folder, const std::string& prefix, Kivo::PakWriter& writer)
{
    std::vector<platform::FindData> found;
    if (!platform::FindFiles(joined(folder, "*"), found)) {
        std::fprintf(stderr, "pak: cannot read the folder %s\n", platform::Cp1251ToUtf8(folder).c_str());
        return false;
    }
    for (const platform::FindData& entry : found) {
        // Two names grow side by side: path is what gets opened, name is what the archive stores.
        // Packing "data" reads "data/sub/a.txt" and stores "sub\a.txt", without the top folder's
        // own name.
        const std::string path = joined(folder, entry.name);
        const std::string name = prefix.empty() ? entry.name : prefix + "\\" + entry.name;
        // Folders are walked but not added themselves, so an empty one leaves no trace in the
        // archive. A failure at any depth stops the whole walk.
        if (entry.attributes & platform::kAttributeFolder) {
            if (!collect(path, name, writer))
                return false;
            continue;
        }
        std::vector<std::uint8_t> bytes;
        if (!platform::ReadWholeFile(path, bytes)) {
            std::fprintf(stderr, "pak: cannot read %s\n", platform::Cp1251ToUtf8(path).c_str());
            return false;
        }
        const std::string data(bytes.begin(), bytes.end());
        if (!writer.Add(name, data, entry.lastWriteTime)) {
            std::fprintf(stderr, "pak: the name %s is too long for an archive\n",
                         platform::Cp1251ToUtf8(name).c_str());
            return false;
        }
    }
    return true;
}

bool write_file(const std::string& path, const std::string& data)
{
    platform::File file;
    if (!file.Open(path, platform::OpenMode::WriteCreateAlways))
        return false;
    const bool ok = file.Write(data.data(), data.size()) == static_cast<std::int64_t>(data.size());
    // Close comes first in the condition so that it also runs after a short write; its own failure
    // makes the result false as well.
    return file.Close() && ok;
}

int pack(const std::string& folder, const std::string& archive)
{
    Kivo::PakWriter writer;
    // All files are read and the archive is built in memory before the output is opened, so an
    // unreadable file leaves an existing archive as it was.
    if (!collect(folder, "", writer))
        return 1;
    const std::string bytes = writer.Build();
    if (bytes.empty()) {
        std::fprintf(stderr, "pak: the files are too large for one archive\n");
        return 1;
    }
    if (!write_file(archive, bytes)) {
        std::fprintf(stderr, "pak: cannot write %s\n", platform::Cp1251ToUtf8(archive).c_str());
        return 1;
    }
    std::printf("%zu files packed into %s\n", writer.Count(), platform::Cp1251ToUtf8(archive).c_str());
    return 0;
}

// The directory as the archive holds it (names with their case).  Only
// called after the pak layer accepted the archive, so every record is whole.
struct Listed {
    std::string name;
    std::uint32_t size;
    std::uint64_t time;
};

// Reads the archive twice: the pak layer loads and checks it, leaving pak ready for extract to
// open entries, and the raw bytes are then walked for the stored names, sizes and times. Entries
// are appended to out in directory order.
bool read_directory(const std::string& archive, Kivo::PakInterface& pak, std::vector<Listed>& out)
{
    std::vector<std::uint8_t> bytes;
    if (!pak.LoadPakFile(archive) || !platform::ReadWholeFile(archive, bytes)) {
        std::fprintf(stderr, "pak: %s is not a readable archive\n", platform::Cp1251ToUtf8(archive).c_str());
        return false;
    }
    // Every byte is stored XORed with the key, so the walk goes through this helper and bytes
    // itself stays encoded.
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i] ^ Kivo::kPakKey); };
    // Numbers are little-endian: decoded bytes 10 02 00 00 give 0x210, or 528.
    auto u32 = [&](std::size_t i) {
        return static_cast<std::uint32_t>(byte(i)) | (static_cast<std::uint32_t>(byte(i + 1)) << 8) |
               (static_cast<std::uint32_t>(byte(i + 2)) << 16) | (static_cast<std::uint32_t>(byte(i + 3)) << 24);
    };
    // Records start at byte 8. Each has a flag byte, a length byte, the name, a 4-byte size and an
    // 8-byte time, so "a.txt" takes 1 + 1 + 5 + 12 = 19 bytes.
    for (std::size_t pos = 8; pos < bytes.size();) {
        // The end mark is a bit in the flag byte, with no record behind it, so it must be tested
        // before a length is read.
        if (byte(pos++) & Kivo::kPakEndOfDirectory)
            break;
        const std::size_t length = byte(pos++);
        Listed entry;
        entry.name.resize(length);
        for (std::size_t i = 0; i < length; ++i)
            entry.name[i] = static_cast<char>(byte(pos + i));
        pos += length;
        entry.size = u32(pos);
        // The time is stored low half first, right after the size.
        entry.time = static_cast<std::uint64_t>(u32(pos + 4)) | (static_cast<std::uint64_t>(u32(pos + 8)) << 32);
        pos += 12;
        out.push_back(std::move(entry));
    }
    return true;
}

int list(const std::string& archive)
{
    Kivo::PakInterface pak;
    std::vector<Listed> entries;
    if (!read_directory(archive, pak, entries))
        return 1;
    for (const Listed& e : entries)
        std::printf("%10u  %016llx  %s\n", e.size, static_cast<unsigned long long>(e.time),
                    platform::Cp1251ToUtf8(e.name).c_str());
    return 0;
}

// A relative name that stays inside the target folder.
bool safe_name(const std::string& name)
{
    // Refuses names that start at a root or, like "C:", with a drive; an empty name has nothing to
    // write to.
    if (name.empty() || name[0] == '\\' || name[0] == '/' || (name.size() > 1 && name[1] == ':'))
        return false;
    std::size_t start = 0;
    // The <= lets a name that ends in a separator yield one last empty part: "a\" gives "a" and
    // then "", and is refused. "a\..\b" fails at its second part.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

int extract(const std::string& archive, const std::string& folder)
{
    Kivo::PakInterface pak;
    std::vector<Listed> entries;
    if (!read_directory(archive, pak, entries))
        return 1;
    int failures = 0;
    // A bad entry is counted and passed over so that the others still come out; one failure is
    // enough for exit status 1.
    for (const Listed& entry : entries) {
        if (!safe_name(entry.name)) {
            std::fprintf(stderr, "pak: refused the entry name %s\n", platform::Cp1251ToUtf8(entry.name).c_str());
            ++failures;
            continue;
        }
        Kivo::PakFileHandle* file = pak.FOpen(entry.name, "rb");
        // The size is taken from the record, so a handle without one cannot be used, but it still
        // has to be closed.
        if (!file || !file->record) {
            if (file)
                pak.FClose(file);
            ++failures;
            continue;
        }
        std::string data(static_cast<std::size_t>(file->record->size), '\0');
        pak.FRead(data.data(), 1, data.size(), file);
        pak.FClose(file);
        std::string path = joined(folder, entry.name);
        // Once the separators are all "/", the last one splits off the folder to create:
        // "out/sub/a.txt" needs "out/sub" before the file can be opened.
        for (char& c : path)
            if (c == '\\')
                c = '/';
        platform::MakeFolders(path.substr(0, path.find_last_of('/')));
        if (!write_file(path, data)) {
            std::fprintf(stderr, "pak: cannot write %s\n", platform::Cp1251ToUtf8(path).c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(platform::Utf8ToCp1251(argv[i]));
    const std::string& command = args[0];
    // The command itself counts as an argument, so two operands make a size of 3. A wrong count
    // falls through to the usage text.
    if (command == "pack" && args.size() == 3)
        return pack(args[1], args[2]);
    if (command == "list" && args.size() == 2)
        return list(args[1]);
    if (command == "extract" && args.size() == 3)
        return extract(args[1], args[2]);
    return usage();
}
