#pragma once

// The user's settings in keys and named values, where the system kept them
// in the registry under the current user.
//
// A key is a windows-1251 path such as "SOFTWARE\Company\Product"; keys and
// value names are compared without regard to case, and one trailing "\" or
// "/" of a key is ignored.  A value name that contains "\" names a value of a
// sub key: "Test3D\RuntimeError" is the value RuntimeError of the key
// <key>\Test3D.  The empty value name is the key's default value.  An empty
// key makes every operation fail.
//
// Each key is one text file in the store's folder, named after the key (its
// upper-case form, bytes other than A-Z, 0-9, '_' and '-' written as '%' and
// two hex digits, then ".txt": "SOFTWARE%5CTARVIK.txt"); a
// write replaces that file atomically (temporary file, sync, rename), so a
// crash leaves either the old or the new values.  One lock serialises the
// operations of all stores of the process.

#include "platform/system/SettingsText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// Value types, numbered as the system's callers number them.  Other numbers
// are stored and read back as given.
enum class SettingType : std::uint32_t {
    String = 1, // bytes of windows-1251 text, with or without a terminating 0 as written
    Binary = 3,
    Number = 4, // a 32-bit number, 4 bytes little-endian
};

class SettingsStore {
public:
    // A store in ConfigFolder() + "/vorlane/registry".
    SettingsStore();
    // A store in another folder (windows-1251 path), created when first written.
    explicit SettingsStore(std::string folder);

    const std::string& Folder() const { return folder_; }

    // Creates or replaces a value.  False when the key is empty or the key's
    // file cannot be written (then nothing changed).
    bool Write(std::string_view key, std::string_view valueName, SettingType type,
               const void* data, std::uint32_t size);

    // Reads a value: its type and bytes.  `size` holds the buffer's size on
    // entry and the value's size on return.  A buffer too small fails (with
    // `size` set to what is needed); a null `data` just asks for the type and
    // size.  False for a missing value or key.
    bool Read(std::string_view key, std::string_view valueName, SettingType& type,
              void* data, std::uint32_t& size);

    // Deletes a value; false when it is missing or the file cannot be written.
    bool DeleteValue(std::string_view key, std::string_view valueName);

    // Typed forms.  A read of a missing value, or of a value of another type
    // (or, for numbers, another size than 4), fails and leaves `value` alone.
    bool WriteNumber(std::string_view key, std::string_view valueName, std::uint32_t value);
    bool ReadNumber(std::string_view key, std::string_view valueName, std::uint32_t& value);
    // Stores the text's bytes; with `terminator` a 0 byte follows them.
    bool WriteString(std::string_view key, std::string_view valueName, std::string_view text,
                     bool terminator = false);
    // The stored bytes up to the first 0 byte.
    bool ReadString(std::string_view key, std::string_view valueName, std::string& value);
    bool WriteBinary(std::string_view key, std::string_view valueName, const std::vector<std::uint8_t>& bytes);
    bool ReadBinary(std::string_view key, std::string_view valueName, std::vector<std::uint8_t>& value);

    // For tests: while on, every write stops after the temporary file has been
    // written and synced, before it replaces the key's file, as a crash at
    // that moment would, and reports failure.
    static void SetInterruptBeforeReplaceForTesting(bool on);
    // For tests: how many times a key's file was read and parsed.  A file is
    // parsed once and kept; it is parsed again only after it changed on disk.
    static std::uint64_t ParsesForTesting();

private:
    using Value = SettingsValue;
    // A key file's identity on disk when it was parsed.
    struct FileStamp {
        bool exists = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t seconds = 0;
        std::int64_t nanoseconds = 0;
        bool operator==(const FileStamp&) const = default;
    };
    // A key file's values, found by name without regard to case.
    struct Parsed {
        FileStamp stamp;
        std::vector<Value> values;
        std::unordered_map<std::string, std::size_t> positions; // lower-case name -> index

        void Index();
        const Value* Find(std::string_view name) const;
    };
    struct Location {
        std::string file; // the key's file
        std::string name; // the value name within that key
    };

    bool Locate(std::string_view key, std::string_view valueName, Location& out) const;
    // What the store knows of each key file it read or wrote (all stores
    // of the process share it, under the store's lock).
    static std::unordered_map<std::string, Parsed>& ParsedFiles();
    static FileStamp StampOf(const std::string& file);
    // The file's values, parsed again only when it changed; null when it
    // exists but cannot be read.  Called under the store's lock.
    static const Parsed* Load(const std::string& file);
    static bool Save(const std::string& file, const std::vector<Value>& values);
    // Saves the changed values and keeps them as the file's parsed form.
    static bool Replace(const std::string& file, Parsed&& changed);

    std::string folder_;
};

} // namespace platform
