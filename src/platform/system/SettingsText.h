#pragma once

// The text form of one settings key's file (see SettingsStore.h):
//
//   ; vorlane settings
//   MusicVolume=dword:85
//   RuntimeError=sz:Device%20lost%0D%0A
//   Blob=binary:00FF10
//   Other=7:raw%00bytes
//
// One value a line: its name, "=", a type word and ":", then the data.
// Numbers of 4 bytes are written in decimal ("dword"), strings ("sz") and
// values of other types (their type number) as escaped bytes, binary values
// in hex.  Escaped names and bytes keep the printable ASCII bytes except '%',
// '=' and ';'; every other byte is written as '%' and two hex digits, so any
// bytes round-trip.  Lines starting with ';' are comments; lines ending in
// CR LF are read too.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct SettingsValue {
    std::string name;
    std::uint32_t type = 0;
    std::string bytes;

    bool operator==(const SettingsValue&) const = default;
};

// The values of a key's file.  A damaged line loses only its own value; of
// two lines with the same name (without regard to case) the later one counts.
std::vector<SettingsValue> ParseSettingsText(std::string_view text);

// The file for `values`, in their order.
std::string FormatSettingsText(const std::vector<SettingsValue>& values);

} // namespace platform
