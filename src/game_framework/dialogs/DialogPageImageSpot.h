#pragma once

// A picture on a dialog page (a portrait, an item, a background piece),
// named in the description and fetched through the dialog's resources the
// first time it is drawn or hit; the game may also hand it a picture.

#include "game_framework/dialogs/DialogPageSpot.h"
#include "quobel/SpotPropertyHolder.h"
#include "quobel/gui/Spots.h"

#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class Control;
}

namespace vanto::quobel_game::gui {

class DialogResources;

class DialogPageImageSpot : public DialogPageSpot {
public:
    // Binds "position" and "dimensions" of the node to the placement, then
    // reads "die_on_page", "common_resource", "deep_level", "image" and
    // "position" (the draw position), following their later changes.
    DialogPageImageSpot(DialogResources* resources, quobel::Control* control, const std::string& node_name,
                        const std::string& manager_id);
    ~DialogPageImageSpot() override;

    // The placement is not changed; an empty image makes the next draw load
    // the named one again.
    void set_image(std::shared_ptr<Kivo::Image> image) { image_ = std::move(image); }
    const std::shared_ptr<Kivo::Image>& image() const { return image_; }
    const std::string& image_name() const { return image_name_; }
    std::string node_name() const { return holder_->name(); }
    bool common_resource() const { return common_resource_; }
    const quobel::BasicSpot& placement() const { return placement_; }

    unsigned die_on_page() const override { return die_on_page_value_; }
    // On an opaque pixel of the picture.
    bool inside(const math::Point2<int>& point) override;

protected:
    void on_draw(Kivo::Graphics& g) override;

private:
    // Asks the resources; a found picture sizes the placement.
    void load_image();

    DialogResources* resources_;
    quobel::BasicSpot placement_;
    unsigned die_on_page_value_ = 1;
    bool common_resource_ = false;
    std::unique_ptr<quobel::PropertySpotHolder> holder_;
    std::string image_name_;
    std::shared_ptr<Kivo::Image> image_;
};

// Whether the point lies on a pixel of the image whose alpha is not 0.
bool is_image_point_opaque(Kivo::Image& image, const math::Point2<int>& point);

} // namespace vanto::quobel_game::gui
