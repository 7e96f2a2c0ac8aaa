#pragma once

// Every data file of the system is read through this layer: files inside the
// loaded pak archives first, files on disk second.  Archives are mapped into
// memory whole; their entries are opened, read, sought and listed with calls
// shaped like the C library's stream calls and the Windows file search.
//
// Code reaches the layer through the Pak* free functions at the end, which
// use the process's PakInterface when one exists and plain disk files
// otherwise.  Files opened for writing never go to an archive.
//
// Entry names are looked up in normal form: "\" or "/" runs become one "\",
// ".." steps are applied, letters are upper case, and a leading current
// folder is dropped.  The archive loaded last wins for equal names.

#include "framework/pak/DiskStream.h"

#include "platform/files/FileSystem.h"
#include "platform/files/MappedFile.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Kivo {

// One mapped archive.
struct PakCollection {
    std::string path;
    platform::MappedFile mapping;
};

// One entry of an archive.
struct PakRecord {
    const PakCollection* collection = nullptr;
    std::string name; // as stored
    std::uint64_t file_time = 0;
    std::int32_t offset = 0; // from the start of the archive
    std::int32_t size = 0;
};

// An open file: an entry (record set) or a disk file (disk set).
struct PakFileHandle {
    const PakRecord* record = nullptr;
    std::int32_t position = 0;
    std::unique_ptr<DiskStream> disk;
};

// The find-data record: name, attributes (0x10 folder), size and times.
using PakFindFileData = platform::FindData;

// A running search.
struct PakFindData {
    bool disk_active = false;
    std::vector<platform::FindData> disk_entries;
    std::size_t disk_next = 0;
    std::string last_key;
    std::string pattern; // normal form
    std::set<std::string> reported_folders;
};

class PakInterfaceBase {
public:
    virtual ~PakInterfaceBase();
    virtual bool AddPakFile(std::string_view, std::string_view) { return false; }
    virtual PakFileHandle* FOpen(std::string_view name, std::string_view mode) = 0;
    virtual int FClose(PakFileHandle* file) = 0;
    virtual int FSeek(PakFileHandle* file, std::int32_t offset, int origin) = 0;
    virtual std::int64_t FTell(PakFileHandle* file) = 0;
    virtual std::size_t FRead(void* buffer, std::size_t size, std::size_t count, PakFileHandle* file) = 0;
    virtual int FGetC(PakFileHandle* file) = 0;
    virtual int FGetWC(PakFileHandle* file) = 0;
    virtual int UnGetC(int c, PakFileHandle* file) = 0;
    // Up to `count` bytes, each as FGetC would give it; the number stored
    // (0 at the end).  The base takes them one FGetC at a time.
    virtual std::size_t FGetChars(char* buffer, std::size_t count, PakFileHandle* file);
    virtual void* PassThrough(void* first, void*, void*) { return first; }
    virtual char* FGetS(char* buffer, int size, PakFileHandle* file) = 0;
    virtual int FEof(PakFileHandle* file) = 0;
    virtual bool FileExists(std::string_view name) = 0;
    virtual bool FileExistsInPak(std::string_view name) = 0;
    virtual bool HasEntryIgnoringExtension(std::string_view name) = 0;
    virtual PakFindData* FindFirstFile(std::string_view pattern, PakFindFileData* data) = 0;
    virtual bool FindNextFile(PakFindData* search, PakFindFileData* data) = 0;
    virtual bool FindClose(PakFindData* search) = 0;
};

class PakInterface : public PakInterfaceBase {
public:
    // The first interface made becomes the process's (GetPakInterface).
    PakInterface();
    ~PakInterface() override;
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    // Maps an archive and adds its entries.  An archive whose header is
    // wrong, or whose directory or data run past its end, adds no entries
    // (the latter is logged) and gives false.
    bool LoadPakFile(std::string_view path);

    PakFileHandle* FOpen(std::string_view name, std::string_view mode) override;
    int FClose(PakFileHandle* file) override;
    int FSeek(PakFileHandle* file, std::int32_t offset, int origin) override;
    std::int64_t FTell(PakFileHandle* file) override;
    std::size_t FRead(void* buffer, std::size_t size, std::size_t count, PakFileHandle* file) override;
    int FGetC(PakFileHandle* file) override;
    int FGetWC(PakFileHandle* file) override;
    int UnGetC(int c, PakFileHandle* file) override;
    std::size_t FGetChars(char* buffer, std::size_t count, PakFileHandle* file) override;
    char* FGetS(char* buffer, int size, PakFileHandle* file) override;
    int FEof(PakFileHandle* file) override;
    bool FileExists(std::string_view name) override;
    bool FileExistsInPak(std::string_view name) override;
    bool HasEntryIgnoringExtension(std::string_view name) override;
    PakFindData* FindFirstFile(std::string_view pattern, PakFindFileData* data) override;
    bool FindNextFile(PakFindData* search, PakFindFileData* data) override;
    bool FindClose(PakFindData* search) override;

private:
    bool FindNextPakMatch(PakFindData* search, PakFindFileData* data);

    std::vector<std::unique_ptr<PakCollection>> collections_;
    std::map<std::string, PakRecord> entries_;
};

// The name in the form the archives are searched by.
std::string NormalizePakPath(std::string_view name);
// Without the extension (from the last "." after the last separator).
std::string StripExtension(std::string_view name);

// The process's interface, or null while none exists.
PakInterfaceBase* GetPakInterface();

// The layer's entry points: the interface's operations, or the disk's.
PakFileHandle* PakFOpen(std::string_view name, std::string_view mode);
int PakFClose(PakFileHandle* file);
int PakFSeek(PakFileHandle* file, std::int32_t offset, int origin);
std::int64_t PakFTell(PakFileHandle* file);
std::size_t PakFRead(void* buffer, std::size_t size, std::size_t count, PakFileHandle* file);
int PakFGetC(PakFileHandle* file);
int PakUnGetC(int c, PakFileHandle* file);
int PakFGetWC(PakFileHandle* file);
std::size_t PakFGetChars(char* buffer, std::size_t count, PakFileHandle* file);
char* PakFGetS(char* buffer, int size, PakFileHandle* file);
int PakFEof(PakFileHandle* file);
bool PakFileExists(std::string_view name);
PakFindData* PakFindFirstFile(std::string_view pattern, PakFindFileData* data);
bool PakFindNextFile(PakFindData* search, PakFindFileData* data);
bool PakFindClose(PakFindData* search);

// The application shell's pak-aware file functions: the same entry points.
inline PakFileHandle* PakFileOpen(std::string_view name, std::string_view mode) { return PakFOpen(name, mode); }
inline int PakFileClose(PakFileHandle* file) { return PakFClose(file); }
inline int PakFileSeek(PakFileHandle* file, std::int32_t offset, int origin) { return PakFSeek(file, offset, origin); }
inline std::int64_t PakFileTell(PakFileHandle* file) { return PakFTell(file); }
inline std::size_t PakFileRead(void* buffer, std::size_t size, std::size_t count, PakFileHandle* file)
{
    return PakFRead(buffer, size, count, file);
}

} // namespace Kivo
