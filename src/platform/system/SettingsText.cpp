/*
 * Turns a list of settings values into the text of a key's file and back. FormatSettingsText
 * writes a header comment and one line per value through FormatLine; ParseSettingsText cuts the
 * text into lines, lets ParseLine decode them and merges lines whose names differ only in case.
 * The two directions must stay in step: what Escape writes Unescape must restore, and a type word
 * added to FormatLine needs its branch in ParseLine. Nothing here touches files or shared state.
 */
#include "platform/system/SettingsText.h"

#include "platform/text/CodePage.h"
#include "platform/system/SettingsStore.h"

#include <charconv>
#include <unordered_map>

namespace platform {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr std::string_view kHeader = "; vorlane settings";

// Spaces, control bytes and bytes from 0x7F up are escaped, so a value can never break its line:
// "a b" becomes "a%20b". Escaping '=' makes the first '=' of a line the end of the name, and
// escaping ';' keeps a name that starts with it from being read as a comment.
std::string Escape(std::string_view bytes)
{
    std::string out;
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (b > 0x20 && b < 0x7F && b != '%' && b != '=' && b != ';') {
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

// Bytes other than '%' are taken as they stand, so a hand-written line may hold plain spaces. On
// failure `out` may hold the part decoded so far.
bool Unescape(std::string_view text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: in "a%41" the '%' is at 1 and 1 + 2 is below 4,
        // while "a%4" has length 3 and is refused.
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

// Two digits make one byte, so "00FF10" gives three bytes, an odd length is damaged, and empty
// text is a valid empty value.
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

std::string NumberBytes(std::uint32_t v)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return bytes;
}

// Needs at least 4 bytes; FormatLine checks the size before calling it.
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
    // A Number of another size cannot be shown as a decimal without losing its length. It falls
    // through to the last branch and is written under its type number, as "4:" and escaped bytes,
    // which ParseLine reads back unchanged.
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

// Splits at the first '=' and then at the first ':' after it, so a colon in the name or the data
// does no harm. On false the outputs may be partly filled, and the caller drops them.
bool ParseLine(std::string_view line, std::string& name, std::uint32_t& type, std::string& bytes)
{
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || !Unescape(line.substr(0, eq), name))
        return false;
    std::string_view rest = line.substr(eq + 1);
    size_t colon = rest.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string_view kind = rest.substr(0, colon);
    std::string_view payload = rest.substr(colon + 1);
    if (kind == "dword") {
        std::uint32_t v = 0;
        auto [end, ec] = std::from_chars(payload.data(), payload.data() + payload.size(), v);
        // The whole payload must be a number: "85x" stops early, 4294967296 does not fit in 32
        // bits, and an empty payload has no digits, so all three are refused.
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
    // Any other word must be a plain type number, so "7:raw" has type 7. The known types are
    // accepted in this form too: "1:abc" is read as a string.
    auto [end, ec] = std::from_chars(kind.data(), kind.data() + kind.size(), type);
    if (ec != std::errc() || end != kind.data() + kind.size())
        return false;
    return Unescape(payload, bytes);
}

} // namespace

std::vector<SettingsValue> ParseSettingsText(std::string_view text)
{
    std::vector<SettingsValue> values;
    std::unordered_map<std::string, std::size_t> positions; // lower-case name -> its value
    while (!text.empty()) {
        // A last line without a newline gives npos, which takes the rest of the text here and
        // empties it below, ending the loop.
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == ';')
            continue;
        SettingsValue v;
        if (!ParseLine(line, v.name, v.type, v.bytes))
            continue;
        // A later line of the same name takes the earlier one's place.
        const auto [at, added] = positions.try_emplace(ToLower1251(v.name), values.size());
        // The index offered to try_emplace was the size of the list before the push, which is
        // exactly where a new value lands. A repeated name keeps its first position but takes the
        // spelling, type and bytes of the later line.
        if (added)
            values.push_back(std::move(v));
        else
            values[at->second] = std::move(v);
    }
    return values;
}

std::string FormatSettingsText(const std::vector<SettingsValue>& values)
{
    // The header begins with ';', so ParseSettingsText skips it and an empty list still gives a
    // valid file.
    std::string text(kHeader);
    text += '\n';
    for (const SettingsValue& v : values)
        text += FormatLine(v.name, v.type, v.bytes);
    return text;
}

} // namespace platform
