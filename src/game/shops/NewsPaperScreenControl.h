#pragma once

// The newspaper kiosk "gazeta": a button to read today's paper on the spot,
// whose page slides in from above, and one to subscribe for seven days at
// the hero's price, asked in a yes/no box (with a bonus on the first
// subscription).  While a box or the page is open the host's exit control
// is away.  With the discounts switched off only reading is offered.

#include "game/interface/ButtonsBuildingScreenControl.h"
#include "quobel/gui/Control.h"

#include <memory>
#include <string>

namespace vanto::quobel {
class PropertyControlHolder;
}

namespace vanto::quobel_game::gui {
class ButtonWithSpots;
class MessageBoxControl;
} // namespace vanto::quobel_game::gui

namespace vanto::quobel_game::vor_lane {

class MoveControlController;
class NewsControl;
class Scene;

class NewsPaperScreenControl : public ButtonsBuildingScreenControl {
public:
    explicit NewsPaperScreenControl(Scene* scene);
    ~NewsPaperScreenControl() override;

    void on_read_news();
    void on_subscribe();
    // The subscription's price today at the kiosk.
    float subscription_price() const;

    Scene& scene() const { return scene_; }
    gui::ButtonWithSpots& read_news_button() const { return *read_news_button_; }
    gui::ButtonWithSpots& subscribe_button() const { return *subscribe_button_; }
    const std::shared_ptr<gui::MessageBoxControl>& message_box() const { return message_box_; }
    const std::shared_ptr<NewsControl>& news_page() const { return news_page_; }
    const std::shared_ptr<MoveControlController>& page_mover() const { return page_mover_; }

    const std::string& building_name() const override;
    const math::Point2<int>& back_anim_pos() const override { return layout_.back_anim_pos; }
    float back_anim_speed_k() const override { return layout_.back_anim_speed_k; }
    bool own_exit_button_pos(math::Point2<int>& pos) const override { return layout_.own_exit(pos); }
    // "read_news" and "subscribe_news".
    quobel::Control* item_button(const std::string& item) const override;

    void on_update(float dt) override;

private:
    void build_button(gui::ButtonWithSpots& button, quobel::PropertyControlHolder* holder, const std::string& node,
                      const std::string& text_key);
    void show_box(const std::string& buttons, const std::u16string& text);
    void slide_page_to(const math::Point2<int>& target);

    Scene& scene_;
    std::string path_;
    BuildingScreenLayout layout_;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
    std::shared_ptr<gui::ButtonWithSpots> read_news_button_;
    std::shared_ptr<gui::ButtonWithSpots> subscribe_button_;
    std::unique_ptr<quobel::PropertyControlHolder> read_holder_;
    std::unique_ptr<quobel::PropertyControlHolder> subscribe_holder_;
    std::shared_ptr<gui::MessageBoxControl> message_box_;
    std::shared_ptr<NewsControl> news_page_;
    std::shared_ptr<MoveControlController> page_mover_;
};

} // namespace vanto::quobel_game::vor_lane
