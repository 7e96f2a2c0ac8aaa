/*
 * Lets literals at marked use sites be replaced while the program runs. Static initialisation
 * enters each site into a table keyed by source path, and the first read of a site gives it a
 * record and marks its file for re-reading. A re-read walks the marked files, scans their text for
 * macro calls, matches these to sites by line and ordering number, and stores the parsed literals
 * in the records. Later reads return the record's value once it is flagged as modified, and the
 * compiled literal until then.
 */
#include "framework/app/ModVal.h"

#include <cctype>
#include <vector>

#include "framework/util/PathUtil.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"
#include "platform/text/CodePage.h"
#include "platform/window/MessageBox.h"

namespace Kivo {

namespace {

// Holds the newest file date seen so far; only a source file dated later than this counts as
// changed.
uint64_t& Baseline() {
  static uint64_t baseline = 0;
  return baseline;
}

bool& FirstReparseDone() {
  static bool done = false;
  return done;
}

void ShowBox(const std::string& text, const std::string& caption, platform::MessageBoxIcon icon) {
  platform::MessageBoxRequest request;
  request.text = platform::Cp1251ToWide(text);
  request.caption = platform::Cp1251ToWide(caption);
  request.icon = icon;
  platform::ShowMessageBox(request);
}

// The cast matters because isalpha is undefined for negative values, which bytes above 127 become
// where char is signed.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The lines of a text as a line reader gives them: at most 8191 characters
// each, without their line end.
std::vector<std::string> SplitLines(std::string_view contents) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < contents.size()) {
    size_t end = contents.find('\n', start);
    const bool hasEnd = end != std::string_view::npos;
    if (!hasEnd) end = contents.size();
    // An overlong line is cut into pieces, and each piece counts as a line of its own: 10000
    // characters give one entry of 8191 and one of 1809.
    if (end - start > 8191) {
      lines.emplace_back(contents.substr(start, 8191));
      start += 8191;
      continue;
    }
    std::string line(contents.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    // Steps over the line end only if there was one, so a text ending in a line end yields no
    // extra empty line.
    start = end + (hasEnd ? 1 : 0);
  }
  return lines;
}

}  // namespace

ModValSite::ModValSite(std::string locationText) : location(std::move(locationText)) {}

std::map<std::string, ModValFileEntry>& ModValFiles() {
  // Built on the first call and never deleted, so sites in other source files can enter themselves
  // during static initialisation in whatever order that runs.
  static auto* files = new std::map<std::string, ModValFileEntry>();
  return *files;
}

std::map<std::string, int32_t>& ModValConstants() {
  static auto* constants = new std::map<std::string, int32_t>();
  return *constants;
}

bool SplitModValLocation(std::string_view location, std::string& path, int& order, int& line) {
  size_t end = location.size();
  size_t digits = end;
  while (digits > 0 && IsDigit(location[digits - 1])) --digits;
  if (digits == end || digits == 0 || location[digits - 1] != ',') return false;
  const size_t comma = digits - 1;
  size_t first = comma;
  while (first > 0 && IsDigit(location[first - 1])) --first;
  if (first == comma) return false;
  path = std::string(location.substr(0, first));
  order = std::atoi(std::string(location.substr(first, comma - first)).c_str());
  line = std::atoi(std::string(location.substr(digits)).c_str());
  return true;
}

// A location that does not split is left out of the table, so the scanner cannot find that site.
void AddModValSite(ModValSite* site) {
  std::string path;
  int order = 0;
  int line = 0;
  if (!SplitModValLocation(site->location, path, order, line)) return;
  ModValFiles()[path].lines[order] = {site, line};
}

// Safe to repeat: the record pointer doubles as the "already registered" mark. The record is never
// freed here, so the pointer stays valid for later reads.
ModValRecord* RegisterModVal(ModValSite* site) {
  if (site->record != nullptr) return site->record;
  std::string path;
  int order = 0;
  int line = 0;
  SplitModValLocation(site->location, path, order, line);
  ModValFiles()[path].registered = true;
  site->record = new ModValRecord();
  return site->record;
}

// Clears only the date state; the file table and the values already stored in records stay.
void ResetModVals() {
  Baseline() = 0;
  FirstReparseDone() = false;
}

// Needs an opening quote as the first character and succeeds at the closing one, ignoring what
// follows. On failure the value may hold the part read so far.
bool ParseModValString(std::string_view text, std::string& value) {
  value.clear();
  if (text.empty() || text[0] != '"') return false;
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == 0) return false;
    if (c == '"') return true;
    if (c != '\\') {
      value += c;
      continue;
    }
    // Moves on to the escaped character; a backslash at the very end of the text has none and
    // fails. Escapes other than the four below are refused too.
    if (++i >= text.size()) return false;
    switch (text[i]) {
      case '"': value += '"'; break;
      case '\\': value += '\\'; break;
      case 'n': value += '\n'; break;
      case 't': value += '\t'; break;
      default: return false;
    }
  }
  return false;
}

bool ParseModValInt(std::string_view text, int32_t& value) {
  value = 0;
  size_t i = 0;
  if (!text.empty() && (IsLetter(text[0]) || text[0] == '_')) {
    while (i < text.size() && (IsLetter(text[i]) || IsDigit(text[i]) || text[i] == '_')) ++i;
    auto it = ModValConstants().find(std::string(text.substr(0, i)));
    if (it != ModValConstants().end()) {
      value = it->second;
      return true;
    }
    // An unknown name falls through to the number loop, which stops at its first letter and so
    // fails.
    i = 0;
  }
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  uint32_t number = 0;
  bool hex = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    // The x counts only at index 1 after a zero, as in 0x1F, which becomes 1 * 16 + 15 = 31.
    if ((c == 'x' || c == 'X') && i == 1 && number == 0 && !hex) {
      hex = true;
    } else if (IsDigit(c)) {
      number = number * (hex ? 16 : 10) + static_cast<uint32_t>(c - '0');
    } else if (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      // Setting bit 0x20 turns a capital into its small letter, so both F and f give 15.
      number = number * 16 + static_cast<uint32_t>((c | 0x20) - 'a' + 10);
    } else {
      break;
    }
  }
  // The number must run right up to the closing parenthesis. This makes 1.5 fail at the point, so
  // that the caller goes on to the double parser.
  if (i >= text.size() || text[i] != ')') return false;
  // Negating in unsigned arithmetic avoids signed overflow; 0xFFFFFFFF comes out as -1.
  value = static_cast<int32_t>(negative ? 0u - number : number);
  return true;
}

bool ParseModValDouble(std::string_view text, double& value) {
  value = 0;
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  double number = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) number = number * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    // Each further digit weighs a tenth of the one before: 0.25 is 2 * 0.1 + 5 * 0.01. Exponents
    // are not understood and fail at the check for the parenthesis.
    for (++i; i < text.size() && IsDigit(text[i]); ++i, scale *= 0.1) number += (text[i] - '0') * scale;
  }
  if (i < text.size() && text[i] == 'f') ++i;
  if (i >= text.size() || text[i] != ')') return false;
  value = negative ? -number : number;
  return true;
}

// Runs a small state machine over the characters so that macro calls inside strings and comments
// are ignored. Values are stored as they are found, so sites handled before an error keep their
// new values.
bool ParseModValSource(const std::string& path, std::string_view contents, ModValFileEntry& entry,
                       std::string& error) {
  enum class State { Code, String, LineComment, BlockComment };
  const std::vector<std::string> lines = SplitLines(contents);
  State state = State::Code;
  // The map is sorted by ordering number, which rises down the file together with the line, so one
  // forward pass is enough.
  auto position = entry.lines.begin();
  auto fail = [&](int lineNumber, const char* what) {
    error = "ERROR in " + path + " on line " + std::to_string(lineNumber) + ": " + what;
    return false;
  };
  int lineNumber = 0;
  for (const std::string& line : lines) {
    ++lineNumber;
    char previous = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      switch (state) {
        case State::String:
          if (c == '"' && previous != '\\') state = State::Code;
          // A backslash after a backslash escapes nothing.
          previous = (c == '\\' && previous == '\\') ? 0 : c;
          continue;
        case State::BlockComment:
          if (c == '/' && previous == '*') {
            state = State::Code;
            // Forgets the slash that closed the comment, or a slash right behind it would start a
            // line comment.
            previous = 0;
            continue;
          }
          previous = c;
          continue;
        case State::LineComment:
          previous = c;
          continue;
        case State::Code:
          break;
      }
      if (c == '"') {
        state = State::String;
        previous = 0;
        continue;
      }
      if (c == '/' && previous == '/') {
        state = State::LineComment;
        previous = c;
        continue;
      }
      if (c == '*' && previous == '/') {
        state = State::BlockComment;
        previous = 0;
        continue;
      }
      if (c == '(') {
        // A letter before the M means a longer name: "x = M(5)" matches, "SUM(5)" does not. At
        // least one character must precede the M.
        const bool plain = i >= 2 && line[i - 1] == 'M' && !IsLetter(line[i - 2]);
        const bool numbered = i >= 3 && line[i - 1] >= '1' && line[i - 1] <= '9' && line[i - 2] == 'M' &&
                              !IsLetter(line[i - 3]);
        if (plain || numbered) {
          while (position != entry.lines.end() && position->second.second < lineNumber) ++position;
          // Line numbers are those of the build, so the match holds while edits leave the uses on
          // their lines. Two uses on one line take their sites in ordering sequence. A use without
          // a site is still parsed, but its value is dropped.
          ModValSite* site = nullptr;
          if (position != entry.lines.end() && position->second.second == lineNumber) {
            site = position->second.first;
            ++position;
          }
          const std::string_view rest = std::string_view(line).substr(i + 1);
          std::string text;
          int32_t integer = 0;
          double real = 0;
          if (!ParseModValString(rest, text) && !ParseModValInt(rest, integer) && !ParseModValDouble(rest, real)) {
            error = "ERROR in " + path + " on line " + std::to_string(lineNumber) + ".  Parsing Error.";
            return false;
          }
          if (site != nullptr) {
            // Registering here gives a record even to a site that has not been read yet, so its
            // first read already returns the new value.
            ModValRecord* record = RegisterModVal(site);
            record->intValue = integer;
            record->doubleValue = real;
            record->stringValue = text;
            record->modified = 1;
          }
        }
      }
      previous = c;
    }
    const bool continued = !line.empty() && line.back() == '\\';
    // A string may cross a line end only behind a backslash.
    if (state == State::String && !continued) return fail(lineNumber, "Error parsing quotes");
    // A comment runs on into the next line behind a backslash.
    if (state == State::LineComment && !continued) state = State::Code;
  }
  // Reached with an open string or line comment only when the last line ended in a backslash.
  if (state == State::String) return fail(lineNumber, "Error parsing quotes");
  if (state == State::LineComment) return fail(lineNumber, "Error parsing c++ comment");
  if (state == State::BlockComment) return fail(lineNumber, "Error parsing c comment");
  return true;
}

// Parses every registered file, whatever its date; the dates only decide the result and the
// warning. The first file that cannot be read or parsed ends the pass.
bool ReparseModVals() {
  if (!FirstReparseDone()) {
    FirstReparseDone() = true;
    // The first pass compares with the executable's date, so sources saved after the build count
    // as changed.
    Baseline() = GetFileDate(platform::ExecutablePath());
  }
  bool changed = false;
  std::string parsed;
  for (auto& [path, entry] : ModValFiles()) {
    if (!entry.registered) continue;
    const uint64_t written = GetFileDate(path);
    if (written > Baseline()) {
      Baseline() = written;
      changed = true;
    }
    if (!parsed.empty()) parsed += "\r\n  ";
    parsed += path;
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(path, bytes)) {
      ShowBox("ERROR: Unable to open " + path + " for reparsing.", "MODVAL ERROR!", platform::MessageBoxIcon::Error);
      return false;
    }
    std::string error;
    const std::string contents(bytes.begin(), bytes.end());
    if (!ParseModValSource(path, contents, entry, error)) {
      ShowBox(error, "MODVAL ERROR", platform::MessageBoxIcon::Error);
      return false;
    }
  }
  if (changed) return true;
  ShowBox("WARNING: No file changes detected.  Files parsed: \r\n  " + (parsed.empty() ? "none" : parsed),
          "MODVAL WARNING!", platform::MessageBoxIcon::Warning);
  return false;
}

// The first call registers the site, which is what puts its file into the next re-read.
int32_t ModValRead(int32_t literal, ModValSite& site) {
  ModValRecord* record = RegisterModVal(&site);
  return record->modified != 0 ? record->intValue : literal;
}

double ModValRead(double literal, ModValSite& site) {
  ModValRecord* record = RegisterModVal(&site);
  return record->modified != 0 ? record->doubleValue : literal;
}

// Shares the double path, since records keep no separate float.
float ModValRead(float literal, ModValSite& site) {
  return static_cast<float>(ModValRead(static_cast<double>(literal), site));
}

// After a re-read the pointer leads into the record's string, which the next re-read overwrites,
// so callers must not keep it across one.
const char* ModValRead(const char* literal, ModValSite& site) {
  ModValRecord* record = RegisterModVal(&site);
  return record->modified != 0 ? record->stringValue.c_str() : literal;
}

}  // namespace Kivo
