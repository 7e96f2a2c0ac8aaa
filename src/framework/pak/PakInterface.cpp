/*
 * Serves reads from mapped pak archives and falls back to files on disk behind the same kind of
 * handle. LoadPakFile fills the ordered map entries_ with upper-case names; FOpen normalizes the
 * asked name to match and gives a handle with either a record or a DiskStream, and the read
 * methods branch on that. Archive bytes stay scrambled in the mapping and are XOR-ed with the key
 * as they are read. Searches report archive matches first and disk matches after them. The free
 * functions at the end go through the registered interface, or straight to the disk while there is
 * none.
 */
#include "framework/pak/PakInterface.h"

#include "framework/pak/PakFormat.h"
#include "framework/util/StringUtil.h"

#include "vanto/log/LogChannel.h"

#include "platform/files/Folders.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace Kivo {

namespace {

// Set by a PakInterface constructed while it is null and cleared by that same object's destructor.
// It does not own the interface.
std::atomic<PakInterfaceBase*> g_pak_interface{nullptr};

vanto::LogChannel& pak_log()
{
    static vanto::LogChannel channel("PakInterface", vanto::log_error_bit, 0);
    return channel;
}

bool is_separator(char c)
{
    return c == '\\' || c == '/';
}

// The modes an archive entry can serve: "r", "rb" and "rt", in either case. "r+" and "rb+" fail
// here, so FOpen sends them to the disk.
bool is_read_mode(std::string_view mode)
{
    if (mode.empty() || mode.size() > 2 || (mode[0] != 'r' && mode[0] != 'R'))
        return false;
    return mode.size() == 1 || mode[1] == 'b' || mode[1] == 'B' || mode[1] == 't' || mode[1] == 'T';
}

// Drops the current folder from the front of an absolute name.
std::string_view strip_current_folder(std::string_view name)
{
    const bool has_drive = name.size() > 1 && name[1] == ':';
    const bool absolute = !name.empty() && is_separator(name[0]);
    if (!has_drive && !absolute)
        return name;
    std::string cwd = platform::CurrentDirectory();
    if (cwd.empty())
        return name;
    if (cwd.size() > 255)
        return name;
    // A separator must follow the folder, so C:\Game does not match C:\Games\x. With C:\Game as
    // the current folder, c:/game/data/a.txt has its '/' at index 7, passes the comparison below
    // and becomes data/a.txt.
    if (name.size() <= cwd.size() || !is_separator(name[cwd.size()]))
        return name;
    for (std::size_t i = 0; i < cwd.size(); ++i) {
        const char a = name[i];
        const char b = cwd[i];
        if (is_separator(a) && is_separator(b))
            continue;
        if (StringToUpper(std::string_view(&a, 1)) != StringToUpper(std::string_view(&b, 1)))
            return name;
    }
    return name.substr(cwd.size() + 1);
}

// Needs four readable bytes at p, which the callers check. Each is descrambled before it is
// shifted: the stored bytes 37 BD 37 4D (hex) give the signature 0xBAC04AC0.
std::uint32_t read_u32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0] ^ kPakKey) | (static_cast<std::uint32_t>(p[1] ^ kPakKey) << 8) |
           (static_cast<std::uint32_t>(p[2] ^ kPakKey) << 16) | (static_cast<std::uint32_t>(p[3] ^ kPakKey) << 24);
}

std::uint64_t read_u64(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(read_u32(p)) | (static_cast<std::uint64_t>(read_u32(p + 4)) << 32);
}

// Points into the mapping, so it holds only as long as the collection does. The bytes are still
// scrambled; readers XOR them.
const std::uint8_t* entry_bytes(const PakRecord& r)
{
    return r.collection->mapping.Data() + r.offset;
}

std::int32_t remaining(const PakFileHandle* f)
{
    // Never negative, so the cast to size_t in FRead cannot turn into a huge count.
    const std::int32_t left = f->record->size - f->position;
    return left > 0 ? left : 0;
}

// Disk handles, shared by the interface and the plain fallback.
PakFileHandle* disk_open(std::string_view name, std::string_view mode)
{
    auto stream = DiskStream::Open(name, mode);
    if (!stream)
        return nullptr;
    // Only the stream is set here; the interface's methods take a missing record as the sign of a
    // disk handle.
    auto* handle = new PakFileHandle();
    handle->disk = std::move(stream);
    return handle;
}

void fill_disk_data(const platform::FindData& found, PakFindFileData* data)
{
    if (data)
        *data = found;
}

// Fetches the whole list at once and reports its first item, so disk_next starts at 1. `search`
// may be an archive search that goes on to the disk; without one a new object is made, which the
// caller has to release. On failure nothing is made and a given search is left as it was.
PakFindData* disk_find_first(std::string_view pattern, PakFindFileData* data, PakFindData* search)
{
    std::vector<platform::FindData> found;
    if (!platform::FindFiles(pattern, found) || found.empty())
        return nullptr;
    if (!search)
        search = new PakFindData();
    search->disk_active = true;
    search->disk_entries = std::move(found);
    search->disk_next = 1;
    fill_disk_data(search->disk_entries[0], data);
    return search;
}

bool disk_find_next(PakFindData* search, PakFindFileData* data)
{
    if (search->disk_next >= search->disk_entries.size())
        return false;
    fill_disk_data(search->disk_entries[search->disk_next++], data);
    return true;
}

} // namespace

// Builds the form used for the keys of entries_: upper case, single backslashes, ".." folded.
// "data//a/../b.txt" is first written as DATA\A\, the ".." cuts that back to DATA\, and the result
// is DATA\B.TXT.
std::string NormalizePakPath(std::string_view name)
{
    name = strip_current_folder(name);
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (is_separator(c)) {
            while (i + 1 < name.size() && is_separator(name[i + 1]))
                ++i;
            out += '\\';
            continue;
        }
        // Tested on what has been written so far, so a ".." at the very start has no separator
        // before it and is copied as it stands.
        const bool after_separator = !out.empty() && out.back() == '\\';
        if (c == '.' && after_separator && i + 1 < name.size() && name[i + 1] == '.' &&
            (i + 2 == name.size() || is_separator(name[i + 2]))) {
            // Back over the separator just written and the component before
            // it, always keeping the first character of the result.
            out.pop_back();
            const std::size_t back = out.find_last_of('\\');
            out.resize(back == std::string::npos ? std::min<std::size_t>(out.size(), 1) : back + 1);
            // For "\..\x" nothing is left at this point; the separator is put back and the result
            // is "\X".
            if (out.empty() && !name.empty())
                out += '\\';
            ++i; // the second '.'
            while (i + 1 < name.size() && is_separator(name[i + 1]))
                ++i; // the separator after ".." is not written again
            continue;
        }
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

// A dot counts only after the last separator: "a.b\c" stays whole, while "a.b\c.txt" becomes
// "a.b\c".
std::string StripExtension(std::string_view name)
{
    const std::size_t dot = name.find_last_of('.');
    const std::size_t sep = name.find_last_of("\\/");
    if (dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep))
        name = name.substr(0, dot);
    return std::string(name);
}

PakInterfaceBase::~PakInterfaceBase() = default;

std::size_t PakInterfaceBase::FGetChars(char* buffer, std::size_t count, PakFileHandle* file)
{
    // The count is tested before FGetC is called, so no byte is consumed once the buffer is full.
    // No terminator is stored.
    std::size_t stored = 0;
    for (int c; stored < count && (c = FGetC(file)) >= 0;)
        buffer[stored++] = static_cast<char>(c);
    return stored;
}

PakInterfaceBase* GetPakInterface()
{
    return g_pak_interface.load(std::memory_order_acquire);
}

// While another interface is registered this one leaves it in place; it can still be used
// directly, but the free functions do not reach it.
PakInterface::PakInterface()
{
    PakInterfaceBase* expected = nullptr;
    g_pak_interface.compare_exchange_strong(expected, this);
}

PakInterface::~PakInterface()
{
    // The exchange writes to its expected value when it fails, so it gets a copy of `this`. An
    // interface that is not the registered one clears nothing.
    PakInterfaceBase* self = this;
    g_pak_interface.compare_exchange_strong(self, nullptr);
}

// Maps the archive, collects its directory in `found`, checks that against the file size and only
// then publishes the entries. Damage met on the way thus adds none of the directory's records,
// though the entry for the archive itself stays. When two archives hold the same name, the one
// loaded later replaces the earlier entry.
bool PakInterface::LoadPakFile(std::string_view path)
{
    auto collection = std::make_unique<PakCollection>();
    collection->path.assign(path);
    if (!collection->mapping.Open(path))
        return false;
    const std::size_t file_size = collection->mapping.Size();
    // Records and handles keep sizes, offsets and positions as int32, so a whole archive has to
    // fit in that range.
    if (file_size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        pak_log().line() << "pak archive '" << path << "' is larger than 2 GB" << std::endl;
        return false;
    }
    // Records keep this raw pointer, so the collection is stored before any of them is made and
    // stays stored when the directory turns out bad. Moving the unique_ptr does not move the
    // object it points to.
    const PakCollection* owner = collection.get();
    collections_.push_back(std::move(collection));

    // The archive itself, under its file name.
    std::string_view file_name = path.substr(path.find_last_of('/') + 1);
    file_name = file_name.substr(file_name.find_last_of('\\') + 1);
    PakRecord& whole = entries_[StringToUpper(file_name)];
    whole = PakRecord{owner, std::string(file_name), 0, 0, static_cast<std::int32_t>(file_size)};

    const std::uint8_t* data = owner->mapping.Data();
    // The size is tested first, so the two header words are read only when their 8 bytes are
    // there.
    if (file_size < 8 || read_u32(data) != kPakSignature || read_u32(data + 4) != kPakVersion)
        return false;

    auto corrupt = [&](const char* what) {
        pak_log().line() << "pak archive '" << path << "' is damaged: " << what << std::endl;
        return false;
    };

    std::vector<PakRecord> found;
    std::size_t pos = 8;
    std::int64_t running = 0;
    while (pos < file_size) {
        const std::uint8_t flags = data[pos++] ^ kPakKey;
        if (flags & kPakEndOfDirectory)
            break;
        if (pos >= file_size)
            return corrupt("a directory record runs past the end");
        const std::size_t name_length = data[pos++] ^ kPakKey;
        // A record still needs its name, 4 bytes of size and 8 of file time. pos is at most
        // file_size here, so the subtraction cannot wrap.
        if (file_size - pos < name_length + 12)
            return corrupt("a directory record runs past the end");
        PakRecord record;
        record.collection = owner;
        record.name.resize(name_length);
        for (std::size_t i = 0; i < name_length; ++i)
            record.name[i] = static_cast<char>(data[pos + i] ^ kPakKey);
        pos += name_length;
        const std::uint32_t size = read_u32(data + pos);
        record.file_time = read_u64(data + pos + 4);
        pos += 12;
        if (size > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
            return corrupt("an entry size is out of range");
        record.size = static_cast<std::int32_t>(size);
        // The data lie one after another in directory order, so an offset is the sum of the sizes
        // before it: sizes 10, 20 and 5 give 0, 10 and 30. Where the data start is known only
        // after the last record, so that is added later. `running` has 64 bits and cannot wrap
        // before the test below.
        record.offset = static_cast<std::int32_t>(running);
        running += size;
        if (running > std::numeric_limits<std::int32_t>::max())
            return corrupt("the entries' offsets overflow");
        found.push_back(std::move(record));
    }
    const std::int64_t directory_end = static_cast<std::int64_t>(pos);
    // With a directory ending at 100 and 35 bytes of data, the file needs at least 135. Past this
    // test the final offsets lie within the file, so the int32 cast below cannot overflow.
    if (directory_end + running > static_cast<std::int64_t>(file_size))
        return corrupt("the entries' data run past the end");
    for (PakRecord& record : found) {
        record.offset = static_cast<std::int32_t>(record.offset + directory_end);
        // Only the case is changed, so lookups rely on stored names having single backslashes
        // already. The key is made before the record is moved away.
        std::string key = StringToUpper(record.name);
        entries_[std::move(key)] = std::move(record);
    }
    return true;
}

PakFileHandle* PakInterface::FOpen(std::string_view name, std::string_view mode)
{
    if (is_read_mode(mode)) {
        // Archives come before the disk, so a packed file hides a disk file of the same name when
        // opened for reading.
        auto it = entries_.find(NormalizePakPath(name));
        if (it != entries_.end()) {
            auto* handle = new PakFileHandle();
            // The handle points into the map and does not own the record, so the entry has to stay
            // in entries_ while the handle is open.
            handle->record = &it->second;
            return handle;
        }
    }
    return disk_open(name, mode);
}

int PakInterface::FClose(PakFileHandle* file)
{
    delete file;
    return 0;
}

// Inside an entry the target is held between 0 and the size: at 90 of 100 bytes, moving on by 20
// gives 100 and still returns 0. An unknown origin keeps the position. A disk stream returns -1
// for an unknown origin or a target below 0.
int PakInterface::FSeek(PakFileHandle* file, std::int32_t offset, int origin)
{
    if (!file)
        return -1;
    if (!file->record)
        return file->disk->Seek(offset, origin);
    // Held in 64 bits so the additions below cannot overflow.
    std::int64_t target = file->position;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = static_cast<std::int64_t>(file->position) + offset; break;
    case 2: target = static_cast<std::int64_t>(file->record->size) + offset; break;
    default: break;
    }
    file->position = static_cast<std::int32_t>(std::clamp<std::int64_t>(target, 0, file->record->size));
    return 0;
}

std::int64_t PakInterface::FTell(PakFileHandle* file)
{
    if (!file)
        return -1;
    return file->record ? file->position : file->disk->Tell();
}

std::size_t PakInterface::FRead(void* buffer, std::size_t size, std::size_t count, PakFileHandle* file)
{
    if (!file)
        return 0;
    if (!file->record)
        return file->disk->Read(buffer, size, count);
    if (size == 0 || count == 0)
        return 0;
    const std::size_t left = static_cast<std::size_t>(remaining(file));
    // Comparing by division keeps size * count from overflowing. With 10 bytes left, size 4 and
    // count 3, 3 is above 2, so all 10 bytes are copied, the position reaches the end and 2
    // elements are reported.
    const std::size_t wanted = count > left / size ? left : size * count;
    auto* out = static_cast<std::uint8_t*>(buffer);
    const std::uint8_t* in = entry_bytes(*file->record) + file->position;
    for (std::size_t i = 0; i < wanted; ++i)
        out[i] = in[i] ^ kPakKey;
    file->position += static_cast<std::int32_t>(wanted);
    return wanted / size;
}

// In an entry carriage returns are skipped wherever they stand, while a text-mode DiskStream drops
// one only before a line feed. FRead gives the entry's bytes with nothing left out.
int PakInterface::FGetC(PakFileHandle* file)
{
    if (!file)
        return -1;
    if (!file->record)
        return file->disk->GetC();
    const std::uint8_t* in = entry_bytes(*file->record);
    while (remaining(file) > 0) {
        const int c = in[file->position++] ^ kPakKey;
        if (c != '\r')
            return c;
    }
    return -1;
}

int PakInterface::FGetWC(PakFileHandle* file)
{
    if (!file)
        return 0xFFFF;
    if (!file->record)
        return file->disk->GetWC();
    const std::uint8_t* in = entry_bytes(*file->record);
    // A single byte left at the end is too little for a unit and gives 0xFFFF. Skipping goes by
    // whole units, so a 0x0D byte that is half of another character is kept.
    while (remaining(file) >= 2) {
        const int unit = (in[file->position] ^ kPakKey) | ((in[file->position + 1] ^ kPakKey) << 8);
        file->position += 2;
        if (unit != 0x000D)
            return unit;
    }
    return 0xFFFF;
}

// For an entry c is not stored: only the position moves, and the next read gives the entry's own
// byte. With "a\r\n" read to the end, one call goes from 3 to 2; a second goes to 1 and, over the
// '\r', on to 0, where 'a' is read again.
int PakInterface::UnGetC(int c, PakFileHandle* file)
{
    if (!file)
        return -1;
    if (!file->record)
        return file->disk->UnGetC(c);
    if (c < 0)
        return -1;
    // Back to the byte FGetC gave last: over it, then over the carriage
    // returns it skipped on the way, so the next reads give the same bytes.
    const std::uint8_t* in = entry_bytes(*file->record);
    if (file->position > 0)
        --file->position;
    while (file->position > 0 && (in[file->position] ^ kPakKey) == '\r')
        --file->position;
    return c;
}

std::size_t PakInterface::FGetChars(char* buffer, std::size_t count, PakFileHandle* file)
{
    if (!file || !buffer)
        return 0;
    if (!file->record)
        return file->disk->Read(buffer, 1, count);
    const std::uint8_t* in = entry_bytes(*file->record);
    const std::int32_t size = file->record->size;
    std::int32_t at = file->position;
    std::size_t stored = 0;
    while (stored < count && at < size) {
        const char c = static_cast<char>(in[at++] ^ kPakKey);
        // The byte is stored in any case, but the count moves on only when it is no carriage
        // return, so the next byte overwrites one. A carriage return read last can remain in the
        // buffer just past the returned count.
        buffer[stored] = c;
        stored += c != '\r';
    }
    file->position = at;
    return stored;
}

char* PakInterface::FGetS(char* buffer, int size, PakFileHandle* file)
{
    if (!file || !buffer || size <= 0)
        return nullptr;
    if (!file->record)
        return file->disk->GetS(buffer, size);
    const std::uint8_t* in = entry_bytes(*file->record);
    int stored = 0;
    bool exhausted = false;
    while (stored < size - 1) {
        if (remaining(file) == 0) {
            exhausted = true;
            break;
        }
        const char c = static_cast<char>(in[file->position++] ^ kPakKey);
        if (c == '\r')
            continue;
        buffer[stored++] = c;
        if (c == '\n')
            break;
    }
    // Null takes both no character and the end reached. Trailing carriage returns alone therefore
    // count as the end, while size 1 gives an empty string even there.
    if (stored == 0 && exhausted)
        return nullptr;
    buffer[stored] = '\0';
    return buffer;
}

int PakInterface::FEof(PakFileHandle* file)
{
    if (!file)
        return 1;
    if (!file->record)
        return file->disk->Eof() ? 1 : 0;
    // True as soon as the last byte has been taken, whereas a disk stream reports its end only
    // after a read has tried to go past it.
    return file->position >= file->record->size ? 1 : 0;
}

bool PakInterface::FileExists(std::string_view name)
{
    return FileExistsInPak(name) || platform::FileExists(name);
}

bool PakInterface::FileExistsInPak(std::string_view name)
{
    return entries_.count(NormalizePakPath(name)) > 0;
}

bool PakInterface::HasEntryIgnoringExtension(std::string_view name)
{
    const std::string wanted = NormalizePakPath(StripExtension(name));
    auto it = entries_.lower_bound(wanted);
    return it != entries_.end() && StripExtension(it->first) == wanted;
}

// Splits the pattern at its first '*' and walks the keys that start with the prefix. With the keys
// DATA\A.TXT, DATA\SUB\B.TXT and DATA\SUB\C.TXT, the pattern DATA\* gives A.TXT, then the folder
// SUB, then nothing, since SUB has been reported already.
bool PakInterface::FindNextPakMatch(PakFindData* search, PakFindFileData* data)
{
    const std::string& pattern = search->pattern;
    const std::size_t star = pattern.find('*');
    // A pattern without '*' finds nothing in the archives; the callers then ask the disk.
    if (star == std::string::npos)
        return false;
    const std::string prefix = pattern.substr(0, star);
    const std::string suffix = pattern.substr(star + 1);
    // The search goes on after the last reported key by value and keeps no iterator, so it does
    // not depend on the map staying unchanged between calls.
    auto it = search->last_key.empty() ? entries_.lower_bound(prefix) : entries_.upper_bound(search->last_key);
    for (; it != entries_.end(); ++it) {
        const std::string& key = it->first;
        if (key.compare(0, prefix.size(), prefix) != 0)
            break; // keys with the prefix are all in one run
        std::string rest = key.substr(prefix.size());
        bool folder = false;
        const std::size_t sep = rest.find('\\');
        if (sep != std::string::npos) {
            // A key that lies deeper stands for the folder directly below the prefix, so just that
            // component is matched and reported.
            rest.resize(sep);
            if (search->reported_folders.count(rest))
                continue;
            folder = true;
        }
        // ".*" is treated like an empty suffix, so names without a dot match too.
        const bool match = suffix.empty() || suffix == ".*" || rest.find(suffix) != std::string::npos;
        if (!match)
            continue;
        if (folder)
            search->reported_folders.insert(rest);
        if (data) {
            data->attributes = folder ? platform::kAttributeFolder : 0;
            data->name = rest;
            data->size = static_cast<std::uint32_t>(it->second.size);
            data->creationTime = data->lastAccessTime = data->lastWriteTime = it->second.file_time;
        }
        search->last_key = key;
        return true;
    }
    return false;
}

PakFindData* PakInterface::FindFirstFile(std::string_view pattern, PakFindFileData* data)
{
    auto* search = new PakFindData();
    // The normalized pattern is kept in the search, since later calls need it for the archives and
    // for the change to the disk.
    search->pattern = NormalizePakPath(pattern);
    if (FindNextPakMatch(search, data))
        return search;
    if (disk_find_first(search->pattern, data, search))
        return search;
    // Neither place had a match, so the object is released here; otherwise the caller keeps it
    // until FindClose.
    delete search;
    return nullptr;
}

bool PakInterface::FindNextFile(PakFindData* search, PakFindFileData* data)
{
    if (!search)
        return false;
    if (search->disk_active)
        return disk_find_next(search, data);
    if (FindNextPakMatch(search, data))
        return true;
    // When the archive matches run out, the same search changes over to the disk, and the first
    // disk match answers this call. From then on disk_active sends calls past the archives. Names
    // are not compared between the two, so one present in both can be reported twice.
    return disk_find_first(search->pattern, data, search) != nullptr;
}

bool PakInterface::FindClose(PakFindData* search)
{
    delete search;
    return true;
}

// The free functions.

PakFileHandle* PakFOpen(std::string_view name, std::string_view mode)
{
    // The interface is looked up anew on each call, here and in the functions below, so a handle
    // may be opened with one registered and used after it has gone.
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FOpen(name, mode);
    return disk_open(name, mode);
}

int PakFClose(PakFileHandle* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FClose(file);
    delete file;
    return 0;
}

int PakFSeek(PakFileHandle* file, std::int32_t offset, int origin)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FSeek(file, offset, origin);
    // A handle on an archive entry has no disk stream, so without an interface it gives the
    // failure value, as a null handle does.
    return file && file->disk ? file->disk->Seek(offset, origin) : -1;
}

std::int64_t PakFTell(PakFileHandle* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FTell(file);
    return file && file->disk ? file->disk->Tell() : -1;
}

std::size_t PakFRead(void* buffer, std::size_t size, std::size_t count, PakFileHandle* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FRead(buffer, size, count, file);
    return file && file->disk ? file->disk->Read(buffer, size, count) : 0;
}

int PakFGetC(PakFileHandle* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FGetC(file);
    return file && file->disk ? file->disk->GetC() : -1;
}

int PakUnGetC(int c, PakFileHandle* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->UnGetC(c, file);
    return file && file->disk ? file->disk->UnGetC(c) : -1;
}

int PakFGetWC(PakFileHandle* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FGetWC(file);
    return file && file->disk ? file->disk->GetWC() : 0xFFFF;
}

std::size_t PakFGetChars(char* buffer, std::size_t count, PakFileHandle* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FGetChars(buffer, count, file);
    // The buffer is tested here because DiskStream::Read copies into it without a test of its own.
    return file && file->disk && buffer ? file->disk->Read(buffer, 1, count) : 0;
}

char* PakFGetS(char* buffer, int size, PakFileHandle* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FGetS(buffer, size, file);
    return file && file->disk ? file->disk->GetS(buffer, size) : nullptr;
}

int PakFEof(PakFileHandle* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FEof(file);
    // A handle that cannot be read counts as being at its end, so a loop that reads until the end
    // stops.
    return file && file->disk ? (file->disk->Eof() ? 1 : 0) : 1;
}

bool PakFileExists(std::string_view name)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FileExists(name);
    return platform::FileExists(name);
}

PakFindData* PakFindFirstFile(std::string_view pattern, PakFindFileData* data)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FindFirstFile(pattern, data);
    // The null search makes disk_find_first create one. The pattern goes to the disk as given, not
    // normalized as in the interface.
    return disk_find_first(pattern, data, nullptr);
}

bool PakFindNextFile(PakFindData* search, PakFindFileData* data)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FindNextFile(search, data);
    // Only the disk list can go on here; a search still among archive matches needs the interface.
    return search && disk_find_next(search, data);
}

bool PakFindClose(PakFindData* search)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FindClose(search);
    delete search;
    return true;
}

} // namespace Kivo
