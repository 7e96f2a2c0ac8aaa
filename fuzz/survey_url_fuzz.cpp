// Arbitrary bytes as the exit survey's link file: the reader must stay in
// bounds, and an address it gives is never empty, never holds a NUL or a line
// feed, never starts or ends with a space and is a piece of the input.
#include "game/app/SurveyUrl.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto url = vanto::quobel_game::vor_lane::read_survey_url(text);
    if (url) {
        if (url->empty() || url->find_first_of(std::string_view("\0\n", 2)) != std::string::npos)
            std::abort();
        if (url->front() == ' ' || url->back() == ' ' || url->front() == '\t' || url->back() == '\t')
            std::abort();
        if (text.find(*url) == std::string_view::npos)
            std::abort();
    }
    return 0;
}
