/*
 * Keeps settings as text files, one per key, and handles a whole file at a time. Locate turns a
 * key and value name into a file and an entry name, and Load parses that file into a list. Write
 * and DeleteValue change the list and pass it to Save, which builds a new file beside the old one
 * and swaps it in. The typed functions convert to and from raw bytes around Write and Read. One
 * process-wide lock covers the whole load, change and save, so two threads cannot undo each
 * other's changes.
 */
#include "platform/SettingsStore.h"

#include "platform/CodePage.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/Path.h"
#include "platform/SystemError.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>

// The key's file, one value a line after a comment line:
//
//   ; vorlane settings
//   MusicVolume=dword:85
//   RuntimeError=sz:Device%20lost%0D%0A
//   Blob=binary:00ff10
//   Other=7:raw%00bytes
//
// Names and texts keep the printable ASCII bytes except '%', '=' and blanks;
// every other byte is written as '%' and two hex digits.  A number of another
// size than 4 bytes is written in the generic "<type>:" form.

namespace platform {

namespace {

// One lock for all SettingsStore objects, since two of them may name the same folder. std::mutex
// is not recursive, so Load and Save, which run with it held, must not take it.
std::mutex& StoreLock()
{
    static std::mutex lock;
    return lock;
}

std::atomic<bool> gInterruptBeforeReplace{false};

constexpr char kHex[] = "0123456789ABCDEF";
constexpr std::string_view kHeader = "; vorlane settings";

// Coding line breaks, '=' and '%' keeps an entry on one line, with its first '=' as the separator.
// Byte 0x0D gives "%0D": its halves, 0 and 13, each pick a digit from kHex.
std::string Escape(std::string_view bytes)
{
    std::string out;
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (b > 0x20 && b < 0x7F && b != '%' && b != '=') {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool Unescape(std::string_view text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be present: for "%41" the test 0 + 2 >= 3 is false and 'A' results,
        // while "%4" gives 2 >= 2 and is refused.
        if (i + 2 >= text.size())
            return false;
        int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

bool FromHex(std::string_view text, std::string& out)
{
    out.clear();
    if (text.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
    }
    return true;
}

// Lowest byte first, whatever the processor's own order: 300 (0x12C) becomes 2C 01 00 00.
std::string NumberBytes(std::uint32_t v)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return bytes;
}

// Reads four bytes without checking, so callers make sure of the length first.
std::uint32_t BytesNumber(std::string_view bytes)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
    return v;
}

std::string FormatLine(std::string_view name, std::uint32_t type, std::string_view bytes)
{
    std::string line = Escape(name) + "=";
    // The size test guards BytesNumber and keeps numbers of other sizes exact: a 2-byte one falls
    // to the last branch, stored as its type number and escaped bytes.
    if (type == static_cast<std::uint32_t>(SettingType::Number) && bytes.size() == 4) {
        line += "dword:" + std::to_string(BytesNumber(bytes));
    } else if (type == static_cast<std::uint32_t>(SettingType::String)) {
        line += "sz:" + Escape(bytes);
    } else if (type == static_cast<std::uint32_t>(SettingType::Binary)) {
        line += "binary:";
        for (char c : bytes) {
            line += kHex[static_cast<unsigned char>(c) >> 4];
            line += kHex[static_cast<unsigned char>(c) & 15];
        }
    } else {
        line += std::to_string(type) + ":" + Escape(bytes);
    }
    return line + "\n";
}

bool ParseLine(std::string_view line, std::string& name, std::uint32_t& type, std::string& bytes)
{
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || !Unescape(line.substr(0, eq), name) || name.empty())
        return false;
    std::string_view rest = line.substr(eq + 1);
    size_t colon = rest.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string_view kind = rest.substr(0, colon);
    std::string_view payload = rest.substr(colon + 1);
    if (kind == "dword") {
        std::uint32_t v = 0;
        // The end test refuses trailing characters, as in "85x"; a number above 4294967295 comes
        // back as an error and loses the line.
        auto [end, ec] = std::from_chars(payload.data(), payload.data() + payload.size(), v);
        if (ec != std::errc() || end != payload.data() + payload.size())
            return false;
        type = static_cast<std::uint32_t>(SettingType::Number);
        bytes = NumberBytes(v);
        return true;
    }
    if (kind == "sz") {
        type = static_cast<std::uint32_t>(SettingType::String);
        return Unescape(payload, bytes);
    }
    if (kind == "binary") {
        type = static_cast<std::uint32_t>(SettingType::Binary);
        return FromHex(payload, bytes);
    }
    // Other kinds must be a whole decimal type number, as FormatLine writes for types without a
    // word: "7:raw%00bytes" gives type 7 and nine bytes.
    auto [end, ec] = std::from_chars(kind.data(), kind.data() + kind.size(), type);
    if (ec != std::errc() || end != kind.data() + kind.size())
        return false;
    return Unescape(payload, bytes);
}

// The file name of a key: its upper-case form with every byte other than
// A-Z, 0-9, '_' and '-' written as '%' and two hex digits.
std::string KeyFileName(std::string_view key)
{
    // Upper case comes first so that keys differing only in case share a file: "Game\Audio"
    // becomes "GAME%5CAUDIO.txt". Coding '%' as well keeps different upper-case keys apart.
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

// While on, Save stops once the temporary file is complete: it returns false, leaving that file
// behind and the real one untouched, as if the process had ended there.
void SettingsStore::SetInterruptBeforeReplaceForTesting(bool on)
{
    gInterruptBeforeReplace = on;
}

// Drops one separator from the end of the key, then moves a path in the value name over to the
// key: "Game" with "Audio\Volume" gives the file of "Game\Audio" and the name "Volume". An empty
// key fails with EINVAL.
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

// Needs StoreLock held. An absent file gives success and an empty list, which lets Write create a
// key; a file that exists but cannot be read is a failure, so Write does not replace it with a
// single value.
bool SettingsStore::Load(const std::string& file, std::vector<Value>& values)
{
    values.clear();
    std::vector<std::uint8_t> raw;
    if (!ReadWholeFile(file, raw))
        return !FileExists(file); // a missing key has no values
    std::string_view text(reinterpret_cast<const char*>(raw.data()), raw.size());
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == ';')
            continue;
        Value v;
        if (!ParseLine(line, v.name, v.type, v.bytes))
            continue; // a damaged line loses that value only
        bool replaced = false;
        // The list holds a name once, compared without case; a repeated line puts its content in
        // the earlier one's place.
        for (Value& old : values) {
            if (CompareNoCase1251(old.name, v.name) == 0) {
                old = v;
                replaced = true;
            }
        }
        if (!replaced)
            values.push_back(std::move(v));
    }
    return true;
}

bool SettingsStore::Save(const std::string& file, const std::vector<Value>& values)
{
    std::string text(kHeader);
    text += '\n';
    for (const Value& v : values)
        text += FormatLine(v.name, v.type, v.bytes);
    size_t slash = file.find_last_of('/');
    if (!MakeFolders(file.substr(0, slash)))
        return false;
    // The real file stays as it was until the new text is written, flushed and closed, so an
    // earlier failure leaves the old settings in place.
    std::string temporary = file + ".tmp";
    File out;
    if (!out.Open(temporary, OpenMode::WriteCreateAlways))
        return false;
    bool ok = out.Write(text.data(), text.size()) == static_cast<std::int64_t>(text.size());
    // Flush and Close stand left of && so that they run even after a failed write, before the
    // temporary file is deleted.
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
    // Save writes the file from this list alone, so the key's other values must be loaded first.
    // Lines that Load skipped, comments and damaged ones, do not survive the save.
    if (!Load(where.file, values))
        return false;
    std::string bytes = size > 0 ? std::string(static_cast<const char*>(data), size) : std::string();
    Value* found = nullptr;
    for (Value& v : values)
        if (CompareNoCase1251(v.name, where.name) == 0)
            found = &v;
    if (!found) {
        // The pointer is taken after push_back, which may move the elements. An existing entry
        // keeps the spelling its name already had.
        values.push_back(Value{where.name, 0, {}});
        found = &values.back();
    }
    found->type = static_cast<std::uint32_t>(type);
    found->bytes = std::move(bytes);
    return Save(where.file, values);
}

// With null data this is a query: it sets type and size and returns true. A buffer too small fails
// with ENOBUFS and the size needed: for a 10-byte value and a size of 4, size becomes 10.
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
            // erase invalidates the iterator, so the loop has to end here. Removing the last value
            // leaves a file with just the header line.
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
    // A value longer than the buffer already fails inside Read; a shorter one or another type is
    // refused here, with the caller's value unchanged.
    if (!Read(key, valueName, type, bytes, size) || type != SettingType::Number || size != 4)
        return false;
    value = BytesNumber(std::string_view(bytes, 4));
    return true;
}

bool SettingsStore::WriteString(std::string_view key, std::string_view valueName, std::string_view text,
                                bool terminator)
{
    // The terminator is stored as part of the data: "ab" with it makes three bytes, written as
    // sz:ab%00.
    std::string bytes(text);
    if (terminator)
        bytes += '\0';
    return Write(key, valueName, SettingType::String, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// Asks for the size first, then reads into a buffer of that size. The result ends at the first
// zero byte, so a stored terminator is not returned; without one, find gives npos and the whole
// text is kept.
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
    // The second Read reports fewer bytes than the first if a shorter value was stored in between;
    // the unused tail is cut off.
    bytes.resize(size);
    value = std::move(bytes);
    return true;
}

} // namespace platform
