// Arbitrary bytes as an XML file: every encoding the parser detects, every
// error path; it must stop cleanly and never read out of bounds.
#include "framework/xml/XMLParser.h"

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Scratch {
    std::string folder = platform::CreateTempFolder("vorlane-fuzz-xml-");
    ~Scratch() { platform::DeleteTree(folder); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Scratch scratch;
    if (scratch.folder.empty())
        return 0;
    const std::string path = scratch.folder + "fuzz.xml";
    {
        platform::File file;
        if (!file.Open(path, platform::OpenMode::WriteCreateAlways))
            return 0;
        file.Write(data, size);
    }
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
