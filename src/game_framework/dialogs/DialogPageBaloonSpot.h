#pragma once

// The speech balloon of a dialog page: a language text laid out between a
// minimum and a maximum width inside a nine-part frame taken from a tooltip
// layout, with a pointer whose tip lies on the centre of the configured
// rectangle.  It is drawn as one picture built on demand; it can be mirrored
// so that the pointer comes from the other side, and aimed at a point,
// which flips it away from the screen edges.

#include "game_framework/dialogs/DialogPageSpot.h"
#include "framework/graphics/Color.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/SpotPropertyHolder.h"
#include "quobel/gui/Spots.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Vector2.h"

#include <map>
#include <memory>
#include <string>

namespace Kivo {
class Font;
class MemoryImage;
} // namespace Kivo

namespace vanto::quobel {
class Control;
class TextSpotProp;
} // namespace vanto::quobel

namespace vanto::quobel_game::gui {

class DialogResources;

class DialogPageBaloonSpot : public DialogPageSpot {
public:
    using TextParams = std::map<std::u16string, std::u16string>;

    // Binds "position" and "dimensions" to the placement, then reads its
    // keys ("font" and "color" from the language manager), following their
    // later changes.
    DialogPageBaloonSpot(DialogResources* resources, quobel::Control* control, const std::string& node_name,
                         const std::string& manager_id, bool design_mode);
    ~DialogPageBaloonSpot() override;

    void set_text(const std::string& text_key);
    const std::string& text_key() const { return text_key_; }
    // Used by the next picture built.
    void set_text_params(std::shared_ptr<TextParams> params) { text_params_ = std::move(params); }
    void set_flip_horizontal(bool flip);
    void set_flip_vertical(bool flip);
    bool flip_horizontal() const { return flip_horizontal_; }
    bool flip_vertical() const { return flip_vertical_; }

    // Centres the configured rectangle on the point (in the control's
    // coordinates) and flips the balloon away from the application's
    // edges; the picture is built again at the next draw or hit test.
    void point_at(const math::Point2<int>& point);

    // The picture must be built again.
    void drop_picture() { picture_.reset(); }
    // Lays out and draws the framed text; no picture without a tooltip base.
    void build_picture();
    // The draw position from the placement, the pointer offset, the flips
    // and the picture size.
    void place();

    const std::shared_ptr<Kivo::MemoryImage>& picture() const { return picture_; }
    math::Dimensions2<int> picture_size() const { return picture_size_; }
    const quobel::BasicSpot& placement() const { return placement_; }
    std::string node_name() const { return holder_->name(); }

    bool design_mode() const { return design_mode_; }
    // In design mode the editable text that the layout editor frames over
    // the balloon's text; null otherwise.
    quobel::TextSpotProp* design_text() const { return design_text_.get(); }
    unsigned die_on_page() const override { return die_on_page_value_; }
    bool inside(const math::Point2<int>& point) override;

protected:
    void on_draw(Kivo::Graphics& g) override;

private:
    DialogResources* resources_;
    quobel::BasicSpot placement_;
    int min_width_ = 200;
    int max_width_ = 200;
    math::Vector2<int> pointer_offset_{0, 0};
    bool flip_horizontal_ = false;
    bool flip_vertical_ = false;
    std::shared_ptr<Kivo::Font> font_;
    Kivo::Color color_{0, 0, 0};
    std::string text_key_;
    std::shared_ptr<TextParams> text_params_;
    math::Dimensions2<int> picture_size_{0, 0};
    std::string tooltip_base_;
    unsigned die_on_page_value_ = 1;
    bool common_resource_ = true;
    bool design_mode_;
    std::unique_ptr<quobel::PropertySpotHolder> holder_;
    std::unique_ptr<quobel::QuobelPropertyHolder> language_holder_;
    std::unique_ptr<quobel::TextSpotProp> design_text_;
    std::shared_ptr<Kivo::MemoryImage> picture_;
};

} // namespace vanto::quobel_game::gui
