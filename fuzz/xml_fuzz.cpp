// Arbitrary bytes as an XML file: every encoding the parser detects, every
// error path; it must stop cleanly and never read out of bounds.
#include "framework/xml/XMLParser.h"
#include "FuzzScratch.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzScratch scratch("vorlane-fuzz-xml-");
    const std::string path = scratch.Write("fuzz.xml", data, size);
    if (path.empty())
        return 0;
    Kivo::XMLParser parser;
    if (!parser.OpenFile(path))
        std::abort();
    Kivo::XMLElement element;
    // Reading on after errors too, as careless callers do, for a bounded
    // number of calls.
    for (std::size_t calls = 0; calls <= size + 1; ++calls) {
        if (!parser.NextElement(&element) && !parser.HasFailed())
            break;
    }
    if (parser.GetCurrentLineNum() < 1)
        std::abort();
    return 0;
}
