// Arbitrary bytes read as the records of a "_phrases.bin" file (after its
// stream header).  Whatever reads is written and read back, and the second
// writing gives the same bytes as the first.
#include "quobel/gui/ComicPhrases.h"

#include "vanto/io/MemoryStream.h"

#include <cstdint>
#include <string>

namespace {

using vanto::quobel::TextRenderControl;

std::string written(const TextRenderControl::Phrases& phrases, const TextRenderControl::Loops& loops)
{
    vanto::io::OMemoryStream out(false, 0);
    TextRenderControl::write_phrases(out, phrases, loops);
    if (!out.good())
        __builtin_trap();
    return out.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TextRenderControl::Phrases phrases;
    TextRenderControl::Loops loops;
    vanto::io::IMemoryStream in(std::string(reinterpret_cast<const char*>(data), size), false, 0);
    if (!TextRenderControl::read_phrases(in, phrases, loops))
        return 0;
    const std::string first = written(phrases, loops);
    if (first.size() > size)
        __builtin_trap(); // every record written came from bytes read
    TextRenderControl::Phrases phrases_back;
    TextRenderControl::Loops loops_back;
    vanto::io::IMemoryStream again(first, false, 0);
    if (!TextRenderControl::read_phrases(again, phrases_back, loops_back) ||
        phrases_back.size() != phrases.size() || loops_back.size() != loops.size() ||
        written(phrases_back, loops_back) != first)
        __builtin_trap();
    return 0;
}
