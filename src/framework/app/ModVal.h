#pragma once

// Modifiable values: a literal wrapped as M(literal) at its use site can be
// changed in the running program.  Alt and R (with the debug keys on)
// re-reads the source files of the use sites and replaces each value with
// the literal found there now.  In debug builds every use site registers its
// location at static initialisation; release builds compile to the literal.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Kivo {

// The value a re-read left for one use site.
struct ModValRecord {
  int32_t modified = 0;
  int32_t intValue = 0;
  double doubleValue = 0;
  std::string stringValue;
};

// One use site: its location text (the path, then the ordering number, a
// comma and the line) and its value record once it has been used.
struct ModValSite {
  explicit ModValSite(std::string locationText);
  std::string location;
  ModValRecord* record = nullptr;
};

// What the re-reader knows of one source file.
struct ModValFileEntry {
  bool registered = false;
  // Ordering number -> (use site, line).
  std::map<int, std::pair<ModValSite*, int>> lines;
};

// The file table, by path.
std::map<std::string, ModValFileEntry>& ModValFiles();
// Names the integer parser accepts in place of a number.
std::map<std::string, int32_t>& ModValConstants();

// Splits a location text into path, ordering number and line; false when it
// does not end in two numbers joined by a comma.
bool SplitModValLocation(std::string_view location, std::string& path, int& order, int& line);
// Enters a use site into the table of its file (at static initialisation).
void AddModValSite(ModValSite* site);
// Registers a site on its first use: its file is re-read from then on.
ModValRecord* RegisterModVal(ModValSite* site);
// Forgets the change baseline, as at start-up (tests).
void ResetModVals();

// The literal parsers, each given the text just after the opening parenthesis.
bool ParseModValString(std::string_view text, std::string& value);
bool ParseModValInt(std::string_view text, int32_t& value);
bool ParseModValDouble(std::string_view text, double& value);

// Scans one file's text and stores the values of its use sites; false with
// the error text (path and line in it) when the text cannot be read through.
bool ParseModValSource(const std::string& path, std::string_view contents, ModValFileEntry& entry,
                       std::string& error);

// The re-read: true when some source file changed since the last one.
// Problems are shown in message boxes.
bool ReparseModVals();

// What a use site reads.
int32_t ModValRead(int32_t literal, ModValSite& site);
double ModValRead(double literal, ModValSite& site);
float ModValRead(float literal, ModValSite& site);
const char* ModValRead(const char* literal, ModValSite& site);

namespace modval_detail {

template <size_t N>
struct FixedString {
  char text[N];
  constexpr FixedString(const char (&s)[N]) {
    for (size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

template <FixedString File, int Order, int Line>
struct SiteOf {
  static ModValSite& Make() {
    static ModValSite* site = [] {
      auto* made = new ModValSite(std::string(File.text) + std::to_string(Order) + "," + std::to_string(Line));
      AddModValSite(made);
      return made;
    }();
    return *site;
  }
  // Made before main runs.
  inline static ModValSite& site = Make();
};

}  // namespace modval_detail

}  // namespace Kivo

#ifdef NDEBUG
#define M(value) (value)
#else
#define M(value) (::Kivo::ModValRead((value), ::Kivo::modval_detail::SiteOf<__FILE__, __COUNTER__, __LINE__>::site))
#endif
#define M1(value) M(value)
#define M2(value) M(value)
#define M3(value) M(value)
#define M4(value) M(value)
#define M5(value) M(value)
#define M6(value) M(value)
#define M7(value) M(value)
#define M8(value) M(value)
#define M9(value) M(value)
