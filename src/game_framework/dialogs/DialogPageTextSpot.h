#pragma once

// A language text on a dialog page, laid out in one font and colour and
// centred in its rectangle.  The text is drawn once into a picture of the
// rectangle's size; every frame only blits that picture with the spot's
// alpha, until a change of font, colour, text or size asks for a new one.

#include "game_framework/dialogs/DialogPageSpot.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/SpotPropertyHolder.h"
#include "quobel/gui/TextSpot.h"

#include <memory>
#include <string>

namespace Kivo {
class Font;
class MemoryImage;
} // namespace Kivo

namespace vanto::quobel {
class Control;
}

namespace vanto::quobel_game::gui {

class DialogResources;

class DialogPageTextSpot : public DialogPageSpot {
public:
    // Binds "position" and "dimensions" of the node to the text, then reads
    // "die_on_page", "common_resource", "deep_level", "font", "color",
    // "text_key", "dimensions" and "position" (the draw position), following
    // their later changes.
    DialogPageTextSpot(DialogResources* resources, quobel::Control* control, const std::string& node_name,
                       const std::string& manager_id);
    ~DialogPageTextSpot() override;

    const quobel::TextSpot& text() const { return text_; }
    bool common_resource() const { return common_resource_; }
    // The picture the text was last drawn into; empty when it must be drawn
    // again.
    const std::shared_ptr<Kivo::MemoryImage>& cache() const { return cache_; }
    std::string node_name() const { return holder_->name(); }

    unsigned die_on_page() const override { return die_on_page_value_; }
    // On a pixel of the drawn text whose alpha is not 0.
    bool inside(const math::Point2<int>& point) override;

protected:
    void on_draw(Kivo::Graphics& g) override;

private:
    // Draws the text into a new picture of the text rectangle's size; none
    // for an empty rectangle.
    void render();

    DialogResources* resources_;
    quobel::TextSpot text_;
    unsigned die_on_page_value_ = 1;
    bool common_resource_ = true;
    std::shared_ptr<Kivo::Font> font_;
    std::unique_ptr<quobel::PropertySpotHolder> holder_;
    std::unique_ptr<quobel::QuobelPropertyHolder> props_;
    std::shared_ptr<Kivo::MemoryImage> cache_;
};

} // namespace vanto::quobel_game::gui
