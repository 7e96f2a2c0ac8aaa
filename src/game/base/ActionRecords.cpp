/*
 * Builds the two layer action records and narrows UTF-16 text to a code page.
 */
#include "game/base/ActionRecords.h"

#include "vanto/util/CodePages.h"

#include <cstdint>
#include <utility>

namespace vanto::quobel_game::vor_lane {

logic::AddRenderableAction make_add_renderable_action(std::shared_ptr<BaseRenderable> renderable, int layer,
                                                       int level)
{
    return logic::AddRenderableAction(std::move(renderable), layer, level);
}

logic::AttachControlAction make_attach_control_action(quobel::Control* control, int layer, int level)
{
    return logic::AttachControlAction(control, layer, level);
}

std::string narrow(const std::u16string& text)
{
    std::string out;
    // A failed conversion and an empty text both come out as an empty string; a caller that must
    // tell them apart needs the other overload, whose result is negative on failure.
    return narrow(text, out, vanto::code_page_ansi) < 0 ? std::string() : out;
}

int narrow(const std::u16string& text, std::string& out, int code_page)
{
    if (text.empty()) {
        out.clear();
        return 0;
    }
    return vanto::wide_to_multibyte(text.data(), static_cast<std::int32_t>(text.size()), out, code_page);
}

} // namespace vanto::quobel_game::vor_lane
