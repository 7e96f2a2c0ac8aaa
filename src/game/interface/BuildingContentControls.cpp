#include "game/interface/BuildingContentControls.h"

namespace vanto::quobel_game::vor_lane {

void MainBuildingScreenControl::create(std::shared_ptr<quobel::Control> content, bool flag,
                                       const std::u16string& shop_button_text)
{
    if (content_)
        content_->detach();
    content_ = std::move(content);
    flag_ = flag;
    shop_button_text_ = shop_button_text;
    if (content_)
        add_child(content_.get());
}

} // namespace vanto::quobel_game::vor_lane
