/*
 * Fills a message box in a fixed order: the text parameter first, then the layout with its buttons
 * and loaders, then the size.
 */
#include "game/scene/TownBox.h"

#include "game/scene/Helpers.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game_framework/NamedProperties.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "quobel/PropertyManagers.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/SharedImageRef.h"
#include "framework/graphics/Font.h"
#include "quobel/gui/Skin.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace vanto::quobel_game::vor_lane {

void load_town_box(gui::MessageBoxControl& box, const std::string& kind, const std::string& buttons, Scene* scene,
                   const std::u16string& text)
{
    // An empty text sets no parameter. One that is set stays on the box even if the next test ends
    // the call.
    if (!text.empty())
        box.set_text_param("text", text);
    if (quobel::PropertyManagers::find_by_id(quobel::common_property_manager_id) == nullptr)
        return;
    box.load_layout("root/gui/message_box/" + kind, quobel::common_property_manager_id, buttons,
                    make_town_box_image_loader(scene), make_town_box_font_loader(scene), false);
    // Has to follow load_layout, because the size is taken from the box as loaded. Without the
    // manager the box keeps its former dimensions.
    box.set_dimensions(box.box_dimensions());
}

} // namespace vanto::quobel_game::vor_lane
