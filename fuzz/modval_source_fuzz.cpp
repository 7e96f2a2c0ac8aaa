// Arbitrary bytes as the source text of modifiable values: the scanner and
// the literal parsers must stay in bounds, and an accepted text must leave
// a value in every use site it matched.
#include "framework/app/ModVal.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Use sites on the first lines, two of them on line 2.
    std::vector<std::unique_ptr<Kivo::ModValSite>> sites;
    Kivo::ModValFileEntry entry;
    const int lines[] = {1, 2, 2, 3, 5, 8};
    for (int i = 0; i < 6; ++i) {
        sites.push_back(std::make_unique<Kivo::ModValSite>("f.cpp" + std::to_string(i + 1) + "," + std::to_string(lines[i])));
        entry.lines[i + 1] = {sites.back().get(), lines[i]};
    }
    std::string error;
    const bool ok = Kivo::ParseModValSource("f.cpp", text, entry, error);
    if (!ok && error.empty())
        std::abort();
    for (auto& site : sites) {
        if (site->record != nullptr && site->record->modified != 1)
            std::abort();
        delete site->record;
    }
    std::string value;
    int32_t integer = 0;
    double real = 0;
    Kivo::ParseModValString(text, value);
    Kivo::ParseModValInt(text, integer);
    Kivo::ParseModValDouble(text, real);
    return 0;
}
