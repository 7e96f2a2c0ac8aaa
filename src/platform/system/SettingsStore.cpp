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

namespace platform {

namespace {

std::mutex& StoreLock()
{
    static std::mutex lock;
    return lock;
}

std::atomic<bool> gInterruptBeforeReplace{false};

constexpr char kHex[] = "0123456789ABCDEF";

std::string NumberBytes(std::uint32_t v)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return bytes;
}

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
    while (!folder_.empty() && IsPathSeparator(folder_.back()))
        folder_.pop_back();
}

void SettingsStore::SetInterruptBeforeReplaceForTesting(bool on)
{
    gInterruptBeforeReplace = on;
}

bool SettingsStore::Locate(std::string_view key, std::string_view valueName, Location& out) const
{
    if (!key.empty() && IsPathSeparator(key.back()))
        key.remove_suffix(1);
    if (key.empty()) {
        SetLastSystemError(EINVAL);
        return false;
    }
    std::string fullKey(key);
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

bool SettingsStore::Load(const std::string& file, std::vector<Value>& values)
{
    values.clear();
    std::vector<std::uint8_t> raw;
    if (!ReadWholeFile(file, raw))
        return !FileExists(file); // a missing key has no values
    values = ParseSettingsText(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
    return true;
}

bool SettingsStore::Save(const std::string& file, const std::vector<Value>& values)
{
    const std::string text = FormatSettingsText(values);
    size_t slash = file.find_last_of('/');
    if (!MakeFolders(file.substr(0, slash)))
        return false;
    std::string temporary = file + ".tmp";
    File out;
    if (!out.Open(temporary, OpenMode::WriteCreateAlways))
        return false;
    bool ok = out.Write(text.data(), text.size()) == static_cast<std::int64_t>(text.size());
    ok = out.Flush() && ok;
    ok = out.Close() && ok;
    if (!ok) {
        DeleteFile(temporary);
        return false;
    }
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
    std::vector<Value> values;
    if (!Load(where.file, values))
        return false;
    std::string bytes = size > 0 ? std::string(static_cast<const char*>(data), size) : std::string();
    Value* found = nullptr;
    for (Value& v : values)
        if (CompareNoCase1251(v.name, where.name) == 0)
            found = &v;
    if (!found) {
        values.push_back(Value{where.name, 0, {}});
        found = &values.back();
    }
    found->type = static_cast<std::uint32_t>(type);
    found->bytes = std::move(bytes);
    return Save(where.file, values);
}

bool SettingsStore::Read(std::string_view key, std::string_view valueName, SettingType& type,
                         void* data, std::uint32_t& size)
{
    Location where;
    if (!Locate(key, valueName, where))
        return false;
    std::vector<Value> values;
    {
        std::lock_guard<std::mutex> guard(StoreLock());
        if (!Load(where.file, values))
            return false;
    }
    for (const Value& v : values) {
        if (CompareNoCase1251(v.name, where.name) != 0)
            continue;
        std::uint32_t needed = static_cast<std::uint32_t>(v.bytes.size());
        type = static_cast<SettingType>(v.type);
        if (data && size < needed) {
            size = needed;
            SetLastSystemError(ENOBUFS);
            return false;
        }
        if (data && needed > 0)
            std::memcpy(data, v.bytes.data(), needed);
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
    std::vector<Value> values;
    if (!Load(where.file, values))
        return false;
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (CompareNoCase1251(it->name, where.name) == 0) {
            values.erase(it);
            return Save(where.file, values);
        }
    }
    SetLastSystemError(ENOENT);
    return false;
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
    if (!Read(key, valueName, type, nullptr, size) || type != SettingType::String)
        return false;
    bytes.resize(size);
    // The value may change between the two reads: check the type again.
    if (!Read(key, valueName, type, bytes.data(), size) || type != SettingType::String)
        return false;
    std::string text(bytes.begin(), bytes.begin() + size);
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
    bytes.resize(size);
    value = std::move(bytes);
    return true;
}

} // namespace platform
