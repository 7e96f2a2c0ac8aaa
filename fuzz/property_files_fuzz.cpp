// Arbitrary bytes read as a stream property file and as an XML property
// file; the XML store is written and read back, and must come back with
// the same nodes and values.
#include "vanto/properties/PropertyManager.h"
#include "quobel/QuobelPropertyManager.h"

#include <cctype>
#include <cstdint>
#include <exception>
#include <string>

#include "FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzScratch scratch("vorlane-fuzz-properties-");
    const std::string path = scratch.Write("in.xml", data, size);
    if (path.empty())
        return 0;
    const std::string out = scratch.PathOf("out.xml");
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
