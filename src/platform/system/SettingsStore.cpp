/*
 * Keeps named settings in one text file per key and answers from a process-wide cache of parsed
 * files. Locate turns a key and value name into a file and a bare name, and Load returns that
 * file's values, parsing only when its stamp on disk differs from the cached one. Write and
 * DeleteValue edit a copy of the values, which Replace saves and then caches; the typed methods
 * are built on Write and Read. Write, Read and DeleteValue hold the store lock from Load to their
 * end. That lock is not recursive, so code running under it must not call a method that takes it.
 */
#include "platform/system/SettingsStore.h"

#include "platform/text/CodePage.h"
#include "platform/files/File.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"
#include "platform/files/Path.h"
#include "platform/system/SettingsText.h"
#include "platform/system/SystemError.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <sys/stat.h>

namespace platform {

namespace {

// A function-local static is built on first use, so a store used while other globals are still
// being constructed finds a working lock.
std::mutex& StoreLock()
{
    static std::mutex lock;
    return lock;
}

// Atomic because the setter changes it without taking the store lock, while Save reads it under
// that lock.
std::atomic<bool> gInterruptBeforeReplace{false};
std::uint64_t gParses = 0; // under StoreLock

constexpr char kHex[] = "0123456789ABCDEF";

// Lays the number out lowest byte first whatever the host's byte order: 85 (0x55) becomes 55 00 00
// 00.
std::string NumberBytes(std::uint32_t v)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return bytes;
}

// The inverse of NumberBytes; it reads exactly 4 bytes, so the caller must check the size first.
// It starts at the top byte and shifts: 55 00 00 00 gives 85 again.
std::uint32_t BytesNumber(const char* bytes)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[i]);
    return v;
}

// The file name of a key: its upper-case form with every byte other than
// A-Z, 0-9, '_' and '-' written as '%' and two hex digits.
std::string KeyFileName(std::string_view key)
{
    // Both separators and the dot are escaped, so a key cannot reach outside the folder: "a\b"
    // becomes "A%5CB.txt", and "..\x" becomes "%2E%2E%5CX.txt". The '%' itself is escaped too, so
    // different upper-case keys get different files.
    std::string out;
    for (char c : ToUpper1251(key)) {
        auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' || b == '-') {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out + ".txt";
}

} // namespace

SettingsStore::SettingsStore() : SettingsStore(ConfigFolder() + "/vorlane/registry") {}

SettingsStore::SettingsStore(std::string folder) : folder_(std::move(folder))
{
    // Locate adds its own "/", so trailing separators go. The root folder "/" becomes empty here
    // and is completed again by that slash.
    while (!folder_.empty() && IsPathSeparator(folder_.back()))
        folder_.pop_back();
}

// A file is parsed again only once it changed on disk.
std::unordered_map<std::string, SettingsStore::Parsed>& SettingsStore::ParsedFiles()
{
    static std::unordered_map<std::string, Parsed> files;
    return files;
}

SettingsStore::FileStamp SettingsStore::StampOf(const std::string& file)
{
    // When stat fails, the default stamp with exists false is returned. Two such stamps compare
    // equal, so the empty entry of a missing file is served from the cache as well.
    FileStamp stamp;
    struct stat info {};
    if (::stat(ToHostPath(file).c_str(), &info) != 0)
        return stamp;
    // Several fields together detect a change: a file renamed into place normally has another
    // inode even when size and time match, and the nanoseconds tell apart two writes within the
    // same second.
    stamp.exists = true;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::int64_t>(info.st_size);
    stamp.seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    stamp.nanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return stamp;
}

std::uint64_t SettingsStore::ParsesForTesting()
{
    std::lock_guard<std::mutex> guard(StoreLock());
    return gParses;
}

void SettingsStore::SetInterruptBeforeReplaceForTesting(bool on)
{
    gInterruptBeforeReplace = on;
}

bool SettingsStore::Locate(std::string_view key, std::string_view valueName, Location& out) const
{
    // Only one separator is dropped, so "A\" means "A", and a key that is just "\" becomes empty
    // and is refused below.
    if (!key.empty() && IsPathSeparator(key.back()))
        key.remove_suffix(1);
    if (key.empty()) {
        SetLastSystemError(EINVAL);
        return false;
    }
    std::string fullKey(key);
    // Everything before the last backslash moves into the key: key "A" with name "B\C\D" gives the
    // key "A\B\C" and the name "D". A forward slash in a value name does not split it.
    size_t slash = valueName.find_last_of('\\');
    if (slash != std::string_view::npos) {
        fullKey += '\\';
        fullKey += valueName.substr(0, slash);
        valueName.remove_prefix(slash + 1);
    }
    out.file = folder_ + "/" + KeyFileName(fullKey);
    out.name = std::string(valueName);
    return true;
}

// Call with the store lock held. The returned pointer leads into the shared cache, so it may only
// be used under that lock, and its contents change once Replace stores a new version of the same
// file.
const SettingsStore::Parsed* SettingsStore::Load(const std::string& file)
{
    // The stamp is taken before the file is read. If the file changes in between, the newer values
    // are kept under the older stamp, and the next Load sees a difference and parses again; the
    // other order could hide the change.
    const FileStamp stamp = StampOf(file);
    auto& cache = ParsedFiles();
    const auto known = cache.find(file);
    if (known != cache.end() && known->second.stamp == stamp)
        return &known->second;
    Parsed parsed;
    parsed.stamp = stamp;
    if (stamp.exists) {
        std::vector<std::uint8_t> raw;
        if (!ReadWholeFile(file, raw)) {
            // Values from before the failed read must not stay in the cache.
            if (known != cache.end())
                cache.erase(known);
            return nullptr;
        }
        parsed.values = ParseSettingsText(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
        ++gParses;
    }
    // A missing file gets here with no values and is cached like an empty one, so a first Write
    // has something to add to.
    parsed.Index();
    Parsed& kept = cache[file];
    kept = std::move(parsed);
    return &kept;
}

// Must run after each change to the values, since the map holds indexes into the vector. With
// equal names emplace would keep the first, but parsing and Write both leave a name in the list
// once.
void SettingsStore::Parsed::Index()
{
    positions.clear();
    positions.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        positions.emplace(ToLower1251(values[i].name), i);
}

// The result points into this object's own vector. Write and DeleteValue subtract values.data()
// from it to get the index, then use that index in their copy.
const SettingsStore::Value* SettingsStore::Parsed::Find(std::string_view name) const
{
    const auto it = positions.find(ToLower1251(name));
    return it == positions.end() ? nullptr : &values[it->second];
}

// Call with the store lock held. A failed Save returns before the cache is touched, so the entry
// there still holds the earlier values.
bool SettingsStore::Replace(const std::string& file, Parsed&& changed)
{
    if (!Save(file, changed.values))
        return false;
    // The stamp has to be taken after the save, because the file now on disk is the new one. With
    // it the next Load finds a match and does not parse what was just written.
    changed.stamp = StampOf(file);
    changed.Index();
    // This overwrites the entry that the caller's pointer from Load refers to, so callers must not
    // use that pointer for old values afterwards.
    ParsedFiles()[file] = std::move(changed);
    return true;
}

bool SettingsStore::Save(const std::string& file, const std::vector<Value>& values)
{
    const std::string text = FormatSettingsText(values);
    // Locate always puts a "/" before the file name, so a slash is found here.
    size_t slash = file.find_last_of('/');
    if (!MakeFolders(file.substr(0, slash)))
        return false;
    // The temporary file lies in the same folder as its target, which keeps the final rename
    // within one file system; a rename across file systems is not possible.
    std::string temporary = file + ".tmp";
    // Always a new file: a link standing under the temporary name is
    // removed, never written through.
    if (!MakeRoomForNewFile(temporary))
        return false;
    File out;
    if (!out.Open(temporary, OpenMode::WriteCreateNew))
        return false;
    bool ok = out.Write(text.data(), text.size()) == static_cast<std::int64_t>(text.size());
    // Flush and Close stand on the left of && so that they run even after an earlier failure; the
    // file must be closed before it is deleted or renamed.
    ok = out.Flush() && ok;
    ok = out.Close() && ok;
    if (!ok) {
        DeleteFile(temporary);
        return false;
    }
    // The temporary file is left behind on purpose here; the next Save of this key clears it
    // through MakeRoomForNewFile.
    if (gInterruptBeforeReplace)
        return false;
    return ReplaceFile(temporary, file);
}

bool SettingsStore::Write(std::string_view key, std::string_view valueName, SettingType type,
                          const void* data, std::uint32_t size)
{
    Location where;
    if (!Locate(key, valueName, where) || (size > 0 && !data))
        return false;
    std::lock_guard<std::mutex> guard(StoreLock());
    // Loading under the lock first means the other values of the key, including ones another
    // process saved earlier, are carried over into the new file.
    const Parsed* parsed = Load(where.file);
    if (!parsed)
        return false;
    // The edit is made on a copy, so a failed save leaves the cached values as they were.
    Parsed changed;
    changed.values = parsed->values;
    std::string bytes = size > 0 ? std::string(static_cast<const char*>(data), size) : std::string();
    Value* found = nullptr;
    // An existing value is changed in place: it keeps its position in the file and the spelling of
    // its name, even when the caller wrote the name in another case.
    if (const Value* old = parsed->Find(where.name))
        found = &changed.values[static_cast<std::size_t>(old - parsed->values.data())];
    if (!found) {
        changed.values.push_back(Value{where.name, 0, {}});
        found = &changed.values.back();
    }
    found->type = static_cast<std::uint32_t>(type);
    found->bytes = std::move(bytes);
    return Replace(where.file, std::move(changed));
}

bool SettingsStore::Read(std::string_view key, std::string_view valueName, SettingType& type,
                         void* data, std::uint32_t& size)
{
    Location where;
    if (!Locate(key, valueName, where))
        return false;
    std::lock_guard<std::mutex> guard(StoreLock());
    const Parsed* parsed = Load(where.file);
    if (!parsed)
        return false;
    if (const Value* v = parsed->Find(where.name)) {
        std::uint32_t needed = static_cast<std::uint32_t>(v->bytes.size());
        type = static_cast<SettingType>(v->type);
        // The type is already set at this point, so a caller with too small a buffer learns both
        // the type and the needed size. With 4 bytes of room and a 10-byte value, size becomes 10
        // and nothing is copied.
        if (data && size < needed) {
            size = needed;
            SetLastSystemError(ENOBUFS);
            return false;
        }
        if (data && needed > 0)
            std::memcpy(data, v->bytes.data(), needed);
        size = needed;
        return true;
    }
    SetLastSystemError(ENOENT);
    return false;
}

bool SettingsStore::DeleteValue(std::string_view key, std::string_view valueName)
{
    Location where;
    if (!Locate(key, valueName, where))
        return false;
    std::lock_guard<std::mutex> guard(StoreLock());
    const Parsed* parsed = Load(where.file);
    if (!parsed)
        return false;
    const Value* old = parsed->Find(where.name);
    if (!old) {
        SetLastSystemError(ENOENT);
        return false;
    }
    Parsed changed;
    changed.values = parsed->values;
    // The index found in the cached list holds in the copy too. The remaining values keep their
    // order; deleting the last one leaves a file with just the header line.
    changed.values.erase(changed.values.begin() + (old - parsed->values.data()));
    return Replace(where.file, std::move(changed));
}

bool SettingsStore::WriteNumber(std::string_view key, std::string_view valueName, std::uint32_t value)
{
    std::string bytes = NumberBytes(value);
    return Write(key, valueName, SettingType::Number, bytes.data(), 4);
}

bool SettingsStore::ReadNumber(std::string_view key, std::string_view valueName, std::uint32_t& value)
{
    SettingType type;
    char bytes[4];
    std::uint32_t size = sizeof bytes;
    // Read sets the type before it can succeed, and the short circuit keeps it from being looked
    // at otherwise. A value over 4 bytes already fails in Read for lack of room; a shorter one
    // fails the size check.
    if (!Read(key, valueName, type, bytes, size) || type != SettingType::Number || size != 4)
        return false;
    value = BytesNumber(bytes);
    return true;
}

bool SettingsStore::WriteString(std::string_view key, std::string_view valueName, std::string_view text,
                                bool terminator)
{
    std::string bytes(text);
    if (terminator)
        bytes += '\0';
    return Write(key, valueName, SettingType::String, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

bool SettingsStore::ReadString(std::string_view key, std::string_view valueName, std::string& value)
{
    std::vector<std::uint8_t> bytes;
    SettingType type;
    std::uint32_t size = 0;
    // The null buffer makes this first call report only the type and size. The lock is released
    // between the two calls.
    if (!Read(key, valueName, type, nullptr, size) || type != SettingType::String)
        return false;
    bytes.resize(size);
    // The value may change between the two reads: check the type again.
    if (!Read(key, valueName, type, bytes.data(), size) || type != SettingType::String)
        return false;
    std::string text(bytes.begin(), bytes.begin() + size);
    // Without a 0 byte find returns npos and the whole text is taken, so strings stored with and
    // without a terminator read back alike.
    value = text.substr(0, text.find('\0'));
    return true;
}

bool SettingsStore::WriteBinary(std::string_view key, std::string_view valueName,
                                const std::vector<std::uint8_t>& bytes)
{
    return Write(key, valueName, SettingType::Binary, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

bool SettingsStore::ReadBinary(std::string_view key, std::string_view valueName, std::vector<std::uint8_t>& value)
{
    SettingType type;
    std::uint32_t size = 0;
    if (!Read(key, valueName, type, nullptr, size) || type != SettingType::Binary)
        return false;
    std::vector<std::uint8_t> bytes(size);
    if (!Read(key, valueName, type, bytes.data(), size) || type != SettingType::Binary)
        return false;
    // A value that shrank between the two reads fills only part of the buffer, so the vector is
    // cut to the size the second read reported.
    bytes.resize(size);
    value = std::move(bytes);
    return true;
}

} // namespace platform
