// Arbitrary bytes read as a stream property file and as an XML property
// file; the XML store is written and read back, and must come back with
// the same nodes and values.
#include "vanto/properties/PropertyManager.h"
#include "vanto/quobel/QuobelPropertyManager.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "platform/FileSystem.h"
#include "platform/Folders.h"

namespace {

struct ScratchFolder {
    std::string path = platform::CreateTempFolder("vorlane-property-fuzz-");
    ~ScratchFolder() { platform::DeleteTree(path); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A folder of this process's own: several fuzz runs may go at once.
    static const ScratchFolder folder;
    const std::string path = folder.path + "in.xml";
    const std::string out = folder.path + "out.xml";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    try {
        vanto::properties::PropertyManager stream;
        stream.disable_saving();
        stream.load_file(path);
    } catch (const std::exception&) {
    }
    vanto::quobel::QuobelPropertyManager xml;
    xml.disable_saving();
    xml.load_file(path);
    // The comparison covers plain names (components of letters, digits and
    // "_") and values without control characters: what the writer is meant
    // to carry through unchanged.
    const auto plain_name = [](const std::string& n, bool slashes) {
        if (n.empty() || n.front() == '/' || n.back() == '/' || n.find("//") != std::string::npos)
            return false;
        for (unsigned char c : n)
            if (!(std::isalnum(c) || c == '_' || (slashes && c == '/')))
                return false;
        return true;
    };
    for (const auto& [name, node] : xml.nodes()) {
        if (!plain_name(name, true))
            return 0;
        for (const auto* p : node->values()) {
            if (!plain_name(p->name(), false))
                return 0;
            for (unsigned char c : p->value())
                if (c < 0x20 || c == 0x7f)
                    return 0;
        }
    }
    if (!xml.save(out))
        return 0;
    vanto::quobel::QuobelPropertyManager back;
    back.disable_saving();
    back.load_file(out);
    for (const auto& [name, node] : xml.nodes()) {
        const vanto::properties::Properties* other = back.find(name);
        if (!other)
            __builtin_trap();
        for (const auto* p : node->values()) {
            const auto* q = other->find_own(p->name());
            if (!q || q->value() != p->value())
                __builtin_trap();
        }
    }
    return 0;
}
