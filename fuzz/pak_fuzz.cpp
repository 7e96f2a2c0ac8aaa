// Arbitrary archives through the pak reader: the input is the descrambled
// archive (scrambled here, so the fuzzer mutates the real layout).  Loading
// must refuse or accept it cleanly, and every entry it accepted must read
// within its bounds by every read call.
#include "framework/pak/PakFormat.h"
#include "framework/pak/PakInterface.h"

#include "platform/files/File.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Scratch {
    std::string folder = platform::CreateTempFolder("vorlane-fuzz-pak-");
    ~Scratch() { platform::DeleteTree(folder); }
};

void read_entry(Kivo::PakInterface& pak, const std::string& name)
{
    Kivo::PakFileHandle* f = pak.FOpen(name, "rb");
    if (!f)
        return;
    if (!f->record)
        std::abort(); // a listed entry must open as an entry
    char buf[64];
    while (pak.FRead(buf, 3, 7, f) > 0) {
    }
    pak.FSeek(f, -10, 2);
    while (pak.FGetC(f) >= 0) {
    }
    pak.FSeek(f, 1, 0);
    while (pak.FGetWC(f) != 0xFFFF) {
    }
    pak.FSeek(f, 0, 0);
    while (pak.FGetS(buf, sizeof buf, f)) {
    }
    // Bulk character reads give what single ones give, after push-back too.
    pak.FSeek(f, 0, 0);
    std::string single;
    for (int c; (c = pak.FGetC(f)) >= 0;)
        single += static_cast<char>(c);
    pak.FSeek(f, 0, 0);
    const int first = pak.FGetC(f);
    pak.UnGetC(first, f);
    std::string bulk;
    for (std::size_t n; (n = pak.FGetChars(buf, 5, f)) > 0;)
        bulk.append(buf, n);
    if (bulk != single)
        std::abort();
    pak.UnGetC('x', f);
    if (pak.FTell(f) < 0 || pak.FTell(f) > f->record->size)
        std::abort();
    pak.FClose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Scratch scratch;
    if (scratch.folder.empty())
        return 0;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (char& c : bytes)
        c = static_cast<char>(c ^ Kivo::kPakKey);
    const std::string path = scratch.folder + "fuzz.pak";
    {
        platform::File file;
        if (!file.Open(path, platform::OpenMode::WriteCreateAlways))
            return 0;
        file.Write(bytes.data(), bytes.size());
    }
    Kivo::PakInterface pak;
    if (!pak.LoadPakFile(path))
        return 0;
    std::vector<std::string> folders{""};
    int walked = 0;
    while (!folders.empty() && walked < 1000) {
        const std::string folder = folders.back();
        folders.pop_back();
        Kivo::PakFindFileData found;
        Kivo::PakFindData* search = pak.FindFirstFile(folder + "*", &found);
        for (bool more = search != nullptr; more && walked < 1000; more = pak.FindNextFile(search, &found)) {
            ++walked;
            if (search->disk_active)
                break;
            if (found.attributes & platform::kAttributeFolder)
                folders.push_back(folder + found.name + "\\");
            else
                read_entry(pak, folder + found.name);
        }
        if (search)
            pak.FindClose(search);
    }
    pak.HasEntryIgnoringExtension("A");
    return 0;
}
