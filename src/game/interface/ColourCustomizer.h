#pragma once

// The colour customizer: the owner hands it one or more lists of colours.
// The first list becomes the editable current colours, one coloured square
// (a channel) each on the selected button; every list also becomes a
// preset button that copies its colours into the current colours.  A click
// on a channel opens three sliders over three palette strips (hue, lighter,
// darker) that recolour the channel at once; the back button closes them.
// The owner reads `colors` back whenever it needs them.

#include "game/subject/PartColor.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Buttons.h"
#include "quobel/gui/Control.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"
#include "vanto/math/Vector2.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Image;
class MemoryImage;
} // namespace Kivo

namespace vanto::quobel {
class QuobelPropertyHolder;
class PropertyControlHolder;
} // namespace vanto::quobel

namespace vanto::quobel_game {
class GameResources;
}

namespace vanto::quobel_game::vor_lane {

class ColorButtonSpot;

// One colour handed to or read from the customizer; the name is carried
// along unread.
struct ColorEntry {
    std::string name;
    PartColor color;
};

using ColorEntries = std::vector<ColorEntry>;

class ColorCustomizerControl : public quobel::Control {
public:
    // A horizontal slider whose thumb is dragged along its track; the value
    // runs from 0 at the left end to 1 at the right end.
    class SliderThumbButton : public quobel::Control {
    public:
        SliderThumbButton(const std::shared_ptr<GameResources>& resources, const std::string& layout_path,
                          const std::string& manager_id);
        ~SliderThumbButton() override;

        // Clamped to [0, 1]; moves the thumb and tells the callback.
        void set_value(float value);
        float value() const { return value_; }
        // 0 normal, 1 active, 2 selected, 3 disabled.  An image given to a
        // thumb without a size gives it its size.
        void set_thumb_image(int state, std::shared_ptr<Kivo::Image> image);
        void set_on_change(std::function<void(float)> callback) { on_change_ = std::move(callback); }
        bool dragging() const { return dragging_; }
        quobel::ImagePushButton& thumb() { return thumb_; }

        quobel::AcceptResult accepts(const quobel::events::Event& event) override;
        quobel::HandleResult handle(const quobel::events::Event& event) override;
        void on_draw(Kivo::Graphics& graphics) override;

    private:
        // The room the thumb moves in: the slider's width less the thumb's.
        int track() const;

        std::unique_ptr<quobel::PropertyControlHolder> holder_;
        std::shared_ptr<Kivo::Image> background_;
        math::Vector2<int> background_offset_{0, 0};
        quobel::ImagePushButton thumb_;
        std::array<std::shared_ptr<Kivo::Image>, 4> thumb_images_;
        float value_ = 0.0f;
        std::function<void(float)> on_change_;
        bool dragging_ = false;
        math::Point2<int> press_point_{0, 0};
        float press_value_ = 0.0f;
    };

    // Draws the hover and edit frames above every button.
    class FramesLayerControl : public quobel::Control {
    public:
        explicit FramesLayerControl(ColorCustomizerControl& owner) : owner_(owner) {}
        void on_draw(Kivo::Graphics& graphics) override;

    private:
        ColorCustomizerControl& owner_;
    };

    struct ColorChannel {
        std::shared_ptr<ColorButtonSpot> spot;
        std::shared_ptr<Kivo::Image> frame_image;
        math::Vector2<int> frame_offset{0, 0};
    };

    ColorCustomizerControl(std::shared_ptr<GameResources> resources, const std::string& manager_id,
                           const std::string& layout_path);
    ~ColorCustomizerControl() override;

    // Adds one colour list; the first one (first set) becomes the current
    // colours and rebuilds the selected button.  An empty list does nothing.
    void set_colors(const ColorEntries& list, bool first);
    // Opens the editor for the selected channel (the first when none).
    void select_color();
    // Forgets every list and preset button and closes the editor; the
    // channels keep their colours.
    void clear_colors();
    // Takes the list as the current colours when it has as many entries as
    // there are channels.
    void update_colors(const ColorEntries& list);
    // Copies preset `index` into the current colours.
    void select_set(unsigned index);

    void on_back();
    void on_hue_changed(float value);
    void on_lighter_changed(float value);
    void on_darker_changed(float value);

    // The current colours.
    ColorEntries colors;
    gui::ButtonWithSpots back_button;
    bool back_button_disabled = false;

    const std::vector<ColorEntries>& color_sets() const { return color_sets_; }
    const std::vector<std::shared_ptr<gui::ButtonWithSpots>>& variant_buttons() const { return variant_buttons_; }
    const std::shared_ptr<gui::ButtonWithSpots>& selected_button() const { return selected_button_; }
    const std::vector<ColorChannel>& channels() const { return channels_; }
    // The square colour of channel i; black past the last channel.
    Kivo::Color channel_color(std::size_t i) const;
    int current_set() const { return current_set_; }
    int selected_color() const { return selected_color_; }
    int hovered_variant() const { return hovered_variant_; }
    int hovered_color() const { return hovered_color_; }
    SliderThumbButton& hue_slider() { return *hue_slider_; }
    SliderThumbButton& lighter_slider() { return *lighter_slider_; }
    SliderThumbButton& darker_slider() { return *darker_slider_; }
    const std::shared_ptr<Kivo::MemoryImage>& hue_palette() const { return hue_palette_; }
    const std::shared_ptr<Kivo::MemoryImage>& lighter_palette() const { return lighter_palette_; }
    const std::shared_ptr<Kivo::MemoryImage>& darker_palette() const { return darker_palette_; }
    math::Dimensions2<int> palette_size() const { return palette_size_; }
    // The list the design-mode copy keeps for the paste.
    static const ColorEntries& clipboard();

    // The strips, each a new W x H image (W, H of the palette size).
    void create_color_palette();
    void create_lighter_palette(const Kivo::Color& base);
    void create_darker_palette(const Kivo::Color& base);

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_draw(Kivo::Graphics& graphics) override;
    void on_dimensions_changed() override;

private:
    void set_background(const std::string& name);
    void set_frame(const std::string& name);
    // Squares from the list, over the entries it shares with the channels.
    void refresh_color_spots(const ColorEntries& list);
    void recolor_channel(int index);
    // The first preset button under the point, or -1.
    int variant_at(const math::Point2<int>& point);
    // The channel whose square holds the point, or -1.
    int color_at(const math::Point2<int>& point);
    bool variants_shown() const;
    void key_pressed(int key, bool ctrl);
    void add_color_spots(gui::ButtonWithSpots& button, const std::string& skin_path, const ColorEntries& list,
                         bool channels);

    std::shared_ptr<GameResources> resources_;
    std::string layout_path_;
    std::string manager_id_;
    std::unique_ptr<quobel::QuobelPropertyHolder> holder_;
    std::shared_ptr<Kivo::Image> background_;
    std::shared_ptr<Kivo::Image> frame_;
    math::Vector2<int> offset_{0, 0};
    std::vector<ColorEntries> color_sets_;
    std::vector<std::shared_ptr<gui::ButtonWithSpots>> variant_buttons_;
    std::shared_ptr<gui::ButtonWithSpots> selected_button_;
    std::vector<ColorChannel> channels_;
    int current_set_ = -1;
    int selected_color_ = -1;
    int hovered_variant_ = -1;
    int hovered_color_ = -1;
    math::Dimensions2<int> palette_size_{255, 20};
    std::shared_ptr<Kivo::MemoryImage> hue_palette_;
    math::Point2<int> hue_palette_pos_{0, 0};
    std::shared_ptr<SliderThumbButton> hue_slider_;
    std::shared_ptr<Kivo::MemoryImage> lighter_palette_;
    math::Point2<int> lighter_palette_pos_{0, 0};
    std::shared_ptr<SliderThumbButton> lighter_slider_;
    std::shared_ptr<Kivo::MemoryImage> darker_palette_;
    math::Point2<int> darker_palette_pos_{0, 0};
    std::shared_ptr<SliderThumbButton> darker_slider_;
    std::shared_ptr<FramesLayerControl> frames_layer_;
    gui::SpotsPanel title_panel_;
    std::shared_ptr<quobel::PropertyControlHolder> back_holder_;
    std::array<std::shared_ptr<Kivo::Image>, 3> thumb_images_;
};

} // namespace vanto::quobel_game::vor_lane
