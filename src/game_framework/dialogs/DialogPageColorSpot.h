#pragma once

// A filled rectangle on a dialog page, by default a translucent black that
// dims what lies beneath the dialog's texts.  The spot's alpha scales the
// colour's own alpha.

#include "game_framework/dialogs/DialogPageSpot.h"
#include "framework/graphics/Color.h"
#include "quobel/SpotPropertyHolder.h"
#include "quobel/gui/Spots.h"

#include <memory>
#include <string>

namespace vanto::quobel {
class Control;
}

namespace vanto::quobel_game::gui {

class DialogResources;

class DialogPageColorSpot : public DialogPageSpot {
public:
    // Binds "position" and "dimensions" of the node to the filled rectangle,
    // then reads "die_on_page", "deep_level", "color" and "position" (the
    // draw position), following their later changes.
    DialogPageColorSpot(DialogResources* resources, quobel::Control* control, const std::string& node_name,
                        const std::string& manager_id);
    ~DialogPageColorSpot() override;

    DialogResources* resources() const { return resources_; }
    const Kivo::Color& color() const { return color_; }
    const quobel::BasicSpot& rect() const { return rect_; }
    std::string node_name() const { return holder_->name(); }

    unsigned die_on_page() const override { return die_on_page_value_; }
    // Within the filled rectangle.
    bool inside(const math::Point2<int>& point) override;

protected:
    void on_draw(Kivo::Graphics& g) override;

private:
    DialogResources* resources_;
    Kivo::Color color_{0, 0, 0, 150};
    quobel::BasicSpot rect_;
    unsigned die_on_page_value_ = 1;
    std::unique_ptr<quobel::PropertySpotHolder> holder_;
};

} // namespace vanto::quobel_game::gui
