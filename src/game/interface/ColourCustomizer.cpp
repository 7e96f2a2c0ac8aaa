/*
 * Lets the player pick one of several colour presets and then tune each of its colours by hue,
 * lighter and darker sliders. set_colors adds a preset and its button; the one marked first also
 * builds the selected button, whose squares are the channels. A click on a preset copies it into
 * colors, while a press on a channel square calls select_color, which swaps the preset buttons for
 * the sliders and palettes. Slider moves write into colors and repaint the channel's square, and
 * the stored presets in color_sets_ stay as they were given. The back button returns to the
 * presets.
 */
#include "game/interface/ColourCustomizer.h"

#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/scene/SceneSupport.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/resources/GameResources.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Events.h"
#include "vanto/properties/ValueUpdater.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

// A filled rectangle on a button: one channel's square or a preset's.
class ColorButtonSpot : public gui::ButtonWithSpots::BaseSpot {
public:
    using State = gui::ButtonWithSpots::State;

    // Place and size are read once, relative to the button. Without layout values the rectangle is
    // 0 x 0, which draws no area and contains no point.
    ColorButtonSpot(const std::string& path, const std::string& manager_id, const Kivo::Color& color)
        : color_(color), holder_(path, manager_id)
    {
        position_ = holder_.get_point("position", {0, 0});
        dimensions_ = holder_.get_dimensions("dimensions", {0, 0});
    }

    void set_color(const Kivo::Color& color) { color_ = color; }
    const Kivo::Color& color() const { return color_; }

    void update(float, State) override {}
    void draw(Kivo::Graphics& graphics, State) override
    {
        // The graphics object is shared with whatever is drawn next, so its colour is put back
        // afterwards.
        const Kivo::Color saved = graphics.GetColor();
        graphics.SetColor(color_);
        graphics.FillRect(position_.x, position_.y, dimensions_.width, dimensions_.height);
        graphics.SetColor(saved);
    }
    math::Point2<int> position(State) override { return position_; }
    math::Dimensions2<int> dimensions(State) override { return dimensions_; }
    bool inside(const math::Point2<int>& point, State) override
    {
        // The right and bottom edges are excluded: a square at x 10 with width 5 covers 10 to 14,
        // so squares laid side by side never both claim a point.
        return point.x >= position_.x && point.x < position_.x + dimensions_.width && point.y >= position_.y &&
               point.y < position_.y + dimensions_.height;
    }

private:
    Kivo::Color color_;
    math::Point2<int> position_{0, 0};
    math::Dimensions2<int> dimensions_{0, 0};
    quobel::QuobelPropertyHolder holder_;
};

namespace {

constexpr int key_ctrl = 17;
constexpr int key_c = 67;
constexpr int key_v = 86;

// One clipboard for the whole program, created on first use. It outlives the single customizer, so
// a preset copied in one can be pasted in another.
ColorEntries& shared_clipboard()
{
    static ColorEntries clipboard;
    return clipboard;
}

// Both flags are on for the squares, whereas on_hue_changed turns both off to get the colour its
// palettes are built from.
Kivo::Color square_color(const PartColor& color)
{
    return color_to_rgb(color, true, true);
}

// Gives null without resources or a name; the drawing code tests for null and then draws nothing
// or a plain outline.
std::shared_ptr<Kivo::Image> resource_image(const std::shared_ptr<GameResources>& resources, const std::string& name)
{
    if (!resources || name.empty())
        return nullptr;
    return resources->get_image(name);
}

std::shared_ptr<Kivo::MemoryImage> new_palette(const math::Dimensions2<int>& size)
{
    auto image = std::make_shared<Kivo::MemoryImage>();
    // A negative layout size counts as 0, giving an empty image.
    image->Create(std::max(size.width, 0), std::max(size.height, 0));
    image->Clear();
    return image;
}

void column(Kivo::Graphics& graphics, int x, int height, const Kivo::Color& color)
{
    graphics.SetColor(color);
    graphics.DrawLine(x, 0, x, height);
}

int rounded(float value)
{
    // Adds a half and cuts, so 2.4 gives 2 and 2.5 gives 3. This rounds correctly only from 0
    // upwards, which set_value ensures by clamping both the value and the room.
    return static_cast<int>(value + 0.5f);
}

// In the design mode a holder takes the size of what its button shows.
void fit_holder(gui::ButtonWithSpots& button, quobel::RectanglePropertyHolderBase& holder, bool fallback)
{
    if (!design_mode_value.value())
        return;
    const math::Point2<int> extent = button.extent();
    // With fallback, a button whose spots give no extent gets 50 x 50 and not an empty size; the
    // back button asks for this.
    if (fallback && (extent.x <= 0 || extent.y <= 0))
        holder.set_dimensions({50, 50});
    else
        holder.set_dimensions({extent.x, extent.y});
}

} // namespace

// --- The slider ------------------------------------------------------------------

ColorCustomizerControl::SliderThumbButton::SliderThumbButton(const std::shared_ptr<GameResources>& resources,
                                                             const std::string& layout_path,
                                                             const std::string& manager_id)
{
    holder_ = std::make_unique<quobel::PropertyControlHolder>(this, layout_path, manager_id);
    background_ = resource_image(resources, holder_->text("background", ""));
    // The returned offset is the starting value, and the updater carries later changes of the
    // property into the same field.
    background_offset_ = holder_->get_vector(
        "background_offset", {0, 0},
        properties::make_property_value_updater<math::Vector2<int>>(
            [this](math::Vector2<int> offset) { background_offset_ = offset; }));
    add_child(&thumb_);
}

ColorCustomizerControl::SliderThumbButton::~SliderThumbButton()
{
    // The holder's updater captures this, so it goes first. The thumb is a member and must leave
    // the child list before its storage disappears.
    holder_.reset();
    thumb_.detach();
}

int ColorCustomizerControl::SliderThumbButton::track() const
{
    // The distance the thumb's left edge can travel: a slider 200 wide with a thumb of 20 has 180.
    // It can be 0 or negative, so callers check it before use.
    return dimensions().width - thumb_.dimensions().width;
}

void ColorCustomizerControl::SliderThumbButton::set_value(float value)
{
    // Clamps, moves the thumb, then reports the clamped value. With a track of 180, 0.25 puts the
    // thumb at x 45. The report also goes out when code and not the player sets the value;
    // select_color relies on this to get its palettes built.
    value_ = std::clamp(value, 0.0f, 1.0f);
    // A thumb as wide as its slider, or wider, stays at the left end.
    const int room = std::max(track(), 0);
    thumb_.set_position({rounded(value_ * static_cast<float>(room)), 0});
    if (on_change_)
        on_change_(value_);
}

void ColorCustomizerControl::SliderThumbButton::set_thumb_image(int state, std::shared_ptr<Kivo::Image> image)
{
    if (state < 0 || state > 3)
        return;
    // The thumb receives only a raw pointer, so the shared pointer kept here is what holds the
    // picture alive.
    thumb_images_[static_cast<std::size_t>(state)] = image;
    Kivo::Image* raw = image.get();
    switch (state) {
    case 0: thumb_.set_normal_image(raw); break;
    case 1: thumb_.set_active_image(raw); break;
    case 2: thumb_.set_selected_image(raw); break;
    default: thumb_.set_disabled_image(raw); break;
    }
    // The first picture sizes a thumb that has no size yet; later states leave that size alone.
    // State 0 is set first, so the normal picture decides.
    const math::Dimensions2<int> size = thumb_.dimensions();
    if (raw != nullptr && (size.width == 0 || size.height == 0))
        thumb_.set_dimensions({raw->GetWidth(), raw->GetHeight()});
}

quobel::AcceptResult ColorCustomizerControl::SliderThumbButton::accepts(const quobel::events::Event& event)
{
    return dynamic_cast<const quobel::events::CursorEvent*>(&event) != nullptr;
}

quobel::HandleResult ColorCustomizerControl::SliderThumbButton::handle(const quobel::events::Event& event)
{
    // A drag can begin only on the thumb. Once begun, events for other controls are followed too,
    // so the pointer may leave the thumb without ending the drag.
    if (!dragging_ && event.handler() != &thumb_)
        return false;
    if (const auto* press = dynamic_cast<const quobel::SelectPressEvent*>(&event)) {
        dragging_ = true;
        // Moves are measured from the press and not from the previous move, so rounding does not
        // add up. Pressed at x 100 with value 0.5 on a track of 180, a move to x 145 gives 0.5 +
        // 45 / 180 = 0.75.
        press_point_ = press->position();
        press_value_ = value_;
    } else if (const auto* move = dynamic_cast<const quobel::PositionEvent*>(&event)) {
        // A slider without room for its thumb does not move.
        const int room = track();
        if (dragging_ && room > 0)
            set_value(press_value_ + static_cast<float>(move->position().x - press_point_.x) /
                                         static_cast<float>(room));
    } else if (dynamic_cast<const quobel::SelectReleaseEvent*>(&event) != nullptr) {
        dragging_ = false;
    }
    return false;
}

void ColorCustomizerControl::SliderThumbButton::on_draw(Kivo::Graphics& graphics)
{
    if (background_)
        graphics.DrawImage(background_.get(), background_offset_.x, background_offset_.y);
}

// --- The frames ------------------------------------------------------------------

void ColorCustomizerControl::FramesLayerControl::on_draw(Kivo::Graphics& graphics)
{
    // Draws up to two frames: one round the preset under the pointer and one round a channel of
    // the selected button. The drawing relies on this layer sharing the customizer's origin, since
    // the buttons' positions are used unconverted.
    ColorCustomizerControl& c = owner_;
    const Kivo::Color saved = graphics.GetColor();
    const int variant = c.hovered_variant_;
    // The index is checked against the present buttons, and hidden presets get no frame even if
    // the last hover was on one.
    if (variant >= 0 && static_cast<std::size_t>(variant) < c.variant_buttons_.size() && c.variants_shown()) {
        const gui::ButtonWithSpots& button = *c.variant_buttons_[static_cast<std::size_t>(variant)];
        const math::Point2<int> at = button.position();
        if (c.frame_) {
            graphics.DrawImage(c.frame_.get(), at.x + c.offset_.x, at.y + c.offset_.y);
        } else {
            const math::Dimensions2<int> size = button.dimensions();
            // Without a frame picture a red outline of the button's own size takes its place.
            graphics.SetColor(Kivo::Color(255, 0, 0));
            graphics.DrawRect(at.x, at.y, size.width, size.height);
            graphics.SetColor(saved);
        }
    }
    if (c.channels_.empty() || !c.selected_button_)
        return;
    int channel = c.hovered_color_;
    // The hovered channel comes first. With none hovered, the channel being edited is framed, but
    // only while the sliders have replaced the presets.
    if (channel == -1)
        channel = c.variants_shown() ? -1 : c.selected_color_;
    if (channel < 0 || static_cast<std::size_t>(channel) >= c.channels_.size())
        return;
    const ColorChannel& entry = c.channels_[static_cast<std::size_t>(channel)];
    const math::Point2<int> button = c.selected_button_->position();
    // The square's position is relative to its button, so both positions are added, along with the
    // frame's own offset.
    const math::Point2<int> square = entry.spot->position(gui::ButtonWithSpots::normal);
    if (entry.frame_image) {
        graphics.DrawImage(entry.frame_image.get(), button.x + square.x + entry.frame_offset.x,
                           button.y + square.y + entry.frame_offset.y);
    } else {
        const math::Dimensions2<int> size = entry.spot->dimensions(gui::ButtonWithSpots::normal);
        graphics.SetColor(Kivo::Color(255, 0, 0));
        graphics.DrawRect(button.x + square.x, button.y + square.y, size.width, size.height);
        graphics.SetColor(saved);
    }
}

// --- The customizer --------------------------------------------------------------

ColorCustomizerControl::ColorCustomizerControl(std::shared_ptr<GameResources> resources,
                                               const std::string& manager_id, const std::string& layout_path)
    : resources_(std::move(resources)), layout_path_(layout_path), manager_id_(manager_id)
{
    // Created before anything else, because the settings below are read through it and their
    // updaters live in it.
    holder_ = std::make_unique<quobel::QuobelPropertyHolder>(layout_path, manager_id);
    hue_slider_ = std::make_shared<SliderThumbButton>(resources_, layout_path + "/slider_palette", manager_id);
    lighter_slider_ =
        std::make_shared<SliderThumbButton>(resources_, layout_path + "/slider_lighter_palette", manager_id);
    darker_slider_ =
        std::make_shared<SliderThumbButton>(resources_, layout_path + "/slider_darker_palette", manager_id);
    // Made before the first set_dimensions, so that on_dimensions_changed can pass the size on to
    // it.
    frames_layer_ = std::make_shared<FramesLayerControl>(*this);
    // The size in use until a background picture is found; set_background then takes over the
    // picture's size.
    set_dimensions({1024, 768});

    // The initial name and later changes both go through set_background, so the control's size
    // follows the picture.
    set_background(holder_->text(
        "background", "",
        properties::make_property_value_updater<const std::string&>(
            [this](const std::string& name) { set_background(name); })));
    set_frame(holder_->text("frame", "",
                            properties::make_property_value_updater<const std::string&>(
                                [this](const std::string& name) { set_frame(name); })));
    offset_ = holder_->get_vector("offset", {0, 0},
                                  properties::make_property_value_updater<math::Vector2<int>>(
                                      [this](math::Vector2<int> offset) { offset_ = offset; }));
    palette_size_ = holder_->get_dimensions(
        "palette_dim", {255, 20},
        properties::make_property_value_updater<math::Dimensions2<int>>(
            [this](math::Dimensions2<int> size) { palette_size_ = size; }));
    // The updater refers to the member itself and not to a copy. This holds because the destructor
    // drops holder_ while the fields still exist.
    const auto bind_point = [this](const char* name, math::Point2<int>& field) {
        field = holder_->get_point(name, {0, 0},
                                   properties::make_property_value_updater<math::Point2<int>>(
                                       [&field](math::Point2<int> point) { field = point; }));
    };
    bind_point("palette_pos", hue_palette_pos_);
    bind_point("lighter_palette_pos", lighter_palette_pos_);
    bind_point("darker_palette_pos", darker_palette_pos_);

    const std::shared_ptr<BaseImageLoader> images = gui::make_image_loader(resources_);
    const std::shared_ptr<BaseFontLoader> fonts = gui::make_font_loader(resources_);

    const std::string back_path = layout_path + "/back_button";
    back_holder_ = std::make_shared<quobel::PropertyControlHolder>(&back_button, back_path, manager_id);
    back_button.set_holder(back_holder_);
    back_button.add_spot(gui::make_image_button_spot(back_path + "/back", manager_id, images), 0);
    back_button.add_spot(gui::make_text_button_spot_with_text(skin_text_or_key("root/color_customizer/@back"),
                                                              back_path + "/text", manager_id, fonts),
                         0);
    fit_holder(back_button, *back_holder_, true);
    back_button.set_on_click([this] { on_back(); });
    // Stays hidden while the presets are on view; select_color shows it.
    back_button.hide();
    add_child(&back_button);

    thumb_images_ = {resource_image(resources_, "color_customizer/slider_thumb"),
                     resource_image(resources_, "color_customizer/slider_thumb_active"),
                     resource_image(resources_, "color_customizer/slider_thumb_selected")};
    // Pairs each slider with its handler, so one loop can set up all three alike.
    const std::array<std::pair<SliderThumbButton*, void (ColorCustomizerControl::*)(float)>, 3> sliders{{
        {hue_slider_.get(), &ColorCustomizerControl::on_hue_changed},
        {lighter_slider_.get(), &ColorCustomizerControl::on_lighter_changed},
        {darker_slider_.get(), &ColorCustomizerControl::on_darker_changed},
    }};
    for (const auto& [slider, handler] : sliders) {
        // handler is copied by an init-capture, because a C++17 lambda cannot capture a structured
        // binding directly.
        slider->set_on_change([this, handler = handler](float value) { (this->*handler)(value); });
        slider->set_thumb_image(0, thumb_images_[0]);
        slider->set_thumb_image(1, thumb_images_[1]);
        slider->set_thumb_image(2, thumb_images_[2]);
        // The disabled state reuses the normal picture.
        slider->set_thumb_image(3, thumb_images_[0]);
        slider->hide();
        add_child(slider);
    }

    // The title panel is not added as a child, so on_draw has to draw it itself.
    auto title = std::make_shared<gui::SpotsPanelTextSpot>(layout_path + "/title/text", manager_id, fonts);
    title->set_text(skin_text_or_key("root/screens/titles/@color_customizer"));
    title->set_style(title_text_style_path());
    title->load();
    title_panel_.add_spot(title);
}

ColorCustomizerControl::~ColorCustomizerControl()
{
    // Dropped first, since its updaters capture this. The buttons, sliders and layer were added as
    // raw pointers and are detached before the members that own them are destroyed.
    holder_.reset();
    for (const auto& button : variant_buttons_)
        button->detach();
    if (selected_button_)
        selected_button_->detach();
    for (SliderThumbButton* slider : {hue_slider_.get(), lighter_slider_.get(), darker_slider_.get()}) {
        // The handler captures this and must not run if the slider is still held elsewhere after
        // the customizer is gone.
        slider->set_on_change(nullptr);
        slider->detach();
    }
    frames_layer_->detach();
    back_button.detach();
}

const ColorEntries& ColorCustomizerControl::clipboard()
{
    return shared_clipboard();
}

void ColorCustomizerControl::set_background(const std::string& name)
{
    background_ = resource_image(resources_, name);
    // An unknown or empty name removes the picture but keeps the last size.
    if (background_)
        set_dimensions({background_->GetWidth(), background_->GetHeight()});
}

void ColorCustomizerControl::set_frame(const std::string& name)
{
    frame_ = resource_image(resources_, name);
}

Kivo::Color ColorCustomizerControl::channel_color(std::size_t i) const
{
    if (i >= channels_.size())
        return Kivo::Color(0, 0, 0);
    return channels_[i].spot->color();
}

// Adds a square and then its decoration for every colour of the list. Layout nodes count from 1,
// so list[0] uses color_elem_1 and decor_frame_1. With channels set, each square is also recorded
// in channels_ for later recolouring and hit tests, which suits only the selected button.
void ColorCustomizerControl::add_color_spots(gui::ButtonWithSpots& button, const std::string& skin_path,
                                             const ColorEntries& list, bool channels)
{
    const std::shared_ptr<BaseImageLoader> images = gui::make_image_loader(resources_);
    for (std::size_t i = 1; i <= list.size(); ++i) {
        const std::string element = skin_path + "/color_elem_" + std::to_string(i);
        auto spot = std::make_shared<ColorButtonSpot>(element, manager_id_, square_color(list[i - 1].color));
        button.add_spot(spot, 0);
        if (channels) {
            quobel::QuobelPropertyHolder node(element, manager_id_);
            ColorChannel channel;
            // The button and the channel share one spot, so a set_color through the channel
            // changes what the button draws.
            channel.spot = spot;
            channel.frame_image = resource_image(resources_, node.text("frame_image", ""));
            channel.frame_offset = node.get_vector("frame_offset", {0, 0});
            channels_.push_back(std::move(channel));
        }
        const std::string decor = skin_path + "/decor_frame_" + std::to_string(i);
        quobel::QuobelPropertyHolder decor_node(decor, manager_id_);
        const std::shared_ptr<Kivo::Image> picture = resource_image(resources_, decor_node.text("image", ""));
        // The same picture serves all four button states, so the decoration does not react to the
        // pointer.
        button.add_spot(gui::make_image_button_spot_with_images(picture, picture, picture, picture, decor,
                                                                manager_id_, images),
                        0);
    }
}

// Appends a preset and its button; an empty list is ignored. With first set, the list also becomes
// the colours being edited and the selected button is rebuilt to match its number of colours.
void ColorCustomizerControl::set_colors(const ColorEntries& list, bool first)
{
    const std::size_t n = list.size();
    if (n == 0)
        return;
    if (first) {
        colors = list;
        // The list is pushed further down, so the present size is the index it will get.
        current_set_ = static_cast<int>(color_sets_.size());
        if (selected_button_)
            selected_button_->detach();
        // add_color_spots appends, so the old channels have to go before the new button is filled.
        channels_.clear();
        selected_button_ = std::make_shared<gui::ButtonWithSpots>();
        auto holder = std::make_shared<quobel::PropertyControlHolder>(
            selected_button_.get(), layout_path_ + "/buttons/selected_button", manager_id_);
        selected_button_->set_holder(holder);
        add_color_spots(*selected_button_, layout_path_ + "/selected_button_skin/button_" + std::to_string(n), list,
                        true);
        fit_holder(*selected_button_, *holder, false);
        add_child(selected_button_.get());
    }
    color_sets_.push_back(list);
    if (first)
        refresh_color_spots(color_sets_[static_cast<std::size_t>(current_set_)]);

    // The place depends on the preset's number and the skin on its number of colours: a second
    // preset of three colours uses buttons/button_2 and buttons_skin/button_3.
    const std::size_t k = variant_buttons_.size() + 1;
    auto button = std::make_shared<gui::ButtonWithSpots>();
    add_child(button.get());
    auto holder = std::make_shared<quobel::PropertyControlHolder>(
        button.get(), layout_path_ + "/buttons/button_" + std::to_string(k), manager_id_);
    button->set_holder(holder);
    add_color_spots(*button, layout_path_ + "/buttons_skin/button_" + std::to_string(n), list, false);
    // color_sets_ and variant_buttons_ grow together here and are emptied together in
    // clear_colors, so one index serves both.
    const unsigned index = static_cast<unsigned>(k - 1);
    button->set_on_click([this, index] { select_set(index); });
    fit_holder(*button, *holder, false);
    button->set_whole_area(true);
    variant_buttons_.push_back(std::move(button));

    // Added after the new buttons on each call, so that the frames lie over them.
    add_child(frames_layer_.get());
}

void ColorCustomizerControl::refresh_color_spots(const ColorEntries& list)
{
    // The counts may differ when a preset has more or fewer colours than the selected button;
    // squares without a colour keep their old one.
    const std::size_t common = std::min(list.size(), channels_.size());
    for (std::size_t i = 0; i < common; ++i)
        channels_[i].spot->set_color(square_color(list[i].color));
}

void ColorCustomizerControl::select_set(unsigned index)
{
    if (index >= color_sets_.size())
        return;
    current_set_ = static_cast<int>(index);
    const ColorEntries& list = color_sets_[index];
    if (channels_.empty()) {
        colors = list;
    } else {
        // A list shorter or longer than the channels sets only the colours
        // both have; the other channels keep theirs.
        const std::size_t common = std::min(list.size(), colors.size());
        // With three colours in use and a preset of two, the first two are replaced and the third
        // stays.
        std::copy_n(list.begin(), common, colors.begin());
    }
    refresh_color_spots(list);
}

void ColorCustomizerControl::recolor_channel(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= colors.size())
        return;
    if (static_cast<std::size_t>(index) < channels_.size())
        channels_[static_cast<std::size_t>(index)].spot->set_color(
            square_color(colors[static_cast<std::size_t>(index)].color));
}

bool ColorCustomizerControl::variants_shown() const
{
    // Asking the first button is enough, since select_color hides them all and on_back shows them
    // all.
    return !variant_buttons_.empty() && variant_buttons_.front()->visible();
}

// Switches from the presets to the sliders for the selected channel; without colours nothing
// changes.
void ColorCustomizerControl::select_color()
{
    if (colors.empty())
        return;
    if (!back_button_disabled)
        back_button.set_visible(true);
    // With no channel chosen yet, the first one is taken.
    if (selected_color_ == -1)
        selected_color_ = 0;
    for (const auto& button : variant_buttons_)
        button->hide();
    // The hue strip does not depend on the chosen colour, so it is built once and kept.
    if (!hue_palette_)
        create_color_palette();
    // The choice may date from a longer list: index 4 with two colours left becomes 1.
    selected_color_ = std::min(selected_color_, static_cast<int>(colors.size()) - 1);
    // A copy, because each set_value below writes back into this entry through its handler.
    const PartColor c = colors[static_cast<std::size_t>(selected_color_)].color;
    // Setting the hue also builds the lighter and darker palettes, through on_hue_changed, before
    // they are shown.
    hue_slider_->set_value(c.hue);
    // These two sliders run opposite to the stored amounts: a lighter of 0.3 stands at 0.7, and
    // the handler turns it back into 0.3.
    lighter_slider_->set_value(1.0f - c.lighter);
    darker_slider_->set_value(1.0f - c.darker);
    hue_slider_->set_visible(true);
    lighter_slider_->set_visible(true);
    darker_slider_->set_visible(true);
}

void ColorCustomizerControl::on_hue_changed(float value)
{
    const int s = selected_color_;
    if (s < 0 || static_cast<std::size_t>(s) >= colors.size())
        return;
    PartColor& c = colors[static_cast<std::size_t>(s)].color;
    c.hue = std::clamp(value, 0.0f, 1.0f);
    recolor_channel(s);
    // The two palettes depend on the hue alone, so only this handler redraws them; the lighter and
    // darker handlers just repaint the square.
    const Kivo::Color base = color_to_rgb(c, false, false);
    create_lighter_palette(base);
    create_darker_palette(base);
}

void ColorCustomizerControl::on_lighter_changed(float value)
{
    const int s = selected_color_;
    if (s < 0 || static_cast<std::size_t>(s) >= colors.size())
        return;
    // The right end stores 0 and the left end 1, matching a palette that runs from white on the
    // left to the base colour on the right.
    colors[static_cast<std::size_t>(s)].color.lighter = std::clamp(1.0f - value, 0.0f, 1.0f);
    recolor_channel(s);
}

void ColorCustomizerControl::on_darker_changed(float value)
{
    const int s = selected_color_;
    if (s < 0 || static_cast<std::size_t>(s) >= colors.size())
        return;
    colors[static_cast<std::size_t>(s)].color.darker = std::clamp(1.0f - value, 0.0f, 1.0f);
    recolor_channel(s);
}

void ColorCustomizerControl::create_color_palette()
{
    const int width = palette_size_.width;
    const int height = palette_size_.height;
    auto image = new_palette(palette_size_);
    Kivo::Graphics graphics(image.get());
    // Six runs from red round the wheel back to red, each of c + 1 columns;
    // a strip narrower than six columns still gets runs of two.
    const int c = std::max(width / 6, 1);
    // Six runs of c + 1 columns reach at least the full width, so no column stays empty and the
    // surplus is cut. A width of 255 gives c = 42 and runs of 43; the last run stops at its 40th
    // column, with the colour (255, 0, 18).
    int x = 0;
    for (int run = 0; run < 6 && x < width; ++run) {
        for (int j = 0; j <= c && x < width; ++j, ++x) {
            // The share in float, the scaling in double: column 35 of 42
            // gives 212, not the 213 of an all-float sum.
            const float f = static_cast<float>(j) / static_cast<float>(c);
            const int t = static_cast<int>(static_cast<double>(f) * 255.0 + 0.5);
            Kivo::Color color;
            // One channel changes in each run while the other two hold. A run starts with the
            // colour the previous one ended on, so neighbouring runs join without a jump.
            switch (run) {
            case 0: color = Kivo::Color(255, t, 0); break;
            case 1: color = Kivo::Color(255 - t, 255, 0); break;
            case 2: color = Kivo::Color(0, 255, t); break;
            case 3: color = Kivo::Color(0, 255 - t, 255); break;
            case 4: color = Kivo::Color(t, 0, 255); break;
            default: color = Kivo::Color(255, 0, 255 - t); break;
            }
            column(graphics, x, height, color);
        }
    }
    hue_palette_ = std::move(image);
}

void ColorCustomizerControl::create_lighter_palette(const Kivo::Color& base)
{
    const int width = palette_size_.width;
    auto image = new_palette(palette_size_);
    Kivo::Graphics graphics(image.get());
    for (int i = 0; i < width; ++i) {
        // The share starts at 0, which is white, and stays just below 1, so the last column comes
        // close to the base colour. For a base channel of 55, halfway gives 255 - 100 = 155.
        const float f = static_cast<float>(i) / static_cast<float>(width);
        const auto channel = [f](int k) { return 255 - static_cast<int>(f * static_cast<float>(255 - k) + 0.5f); };
        column(graphics, i, palette_size_.height, Kivo::Color(channel(base.red), channel(base.green), channel(base.blue)));
    }
    lighter_palette_ = std::move(image);
}

void ColorCustomizerControl::create_darker_palette(const Kivo::Color& base)
{
    const int width = palette_size_.width;
    auto image = new_palette(palette_size_);
    Kivo::Graphics graphics(image.get());
    for (int i = 0; i < width; ++i) {
        // Runs from black at the left towards the base colour at the right: a base channel of 200
        // gives 100 halfway.
        const float f = static_cast<float>(i) / static_cast<float>(width);
        const auto channel = [f](int k) { return static_cast<int>(f * static_cast<float>(k) + 0.5f); };
        column(graphics, i, palette_size_.height, Kivo::Color(channel(base.red), channel(base.green), channel(base.blue)));
    }
    darker_palette_ = std::move(image);
}

void ColorCustomizerControl::on_back()
{
    // Only the view changes. The edited colours, the chosen channel and the palettes stay for the
    // next select_color.
    back_button.hide();
    hue_slider_->hide();
    lighter_slider_->hide();
    darker_slider_->hide();
    for (const auto& button : variant_buttons_)
        button->set_visible(true);
}

// Removes the presets and puts the slider controls away. The selected button, its channels, colors
// and current_set_ are left alone; the next set_colors with first set replaces them.
void ColorCustomizerControl::clear_colors()
{
    color_sets_.clear();
    // The parent was given raw pointers, so each button is detached before the list releases it.
    for (const auto& button : variant_buttons_)
        button->detach();
    variant_buttons_.clear();
    hovered_variant_ = -1;
    back_button.hide();
    hue_slider_->hide();
    lighter_slider_->hide();
    darker_slider_->hide();
}

void ColorCustomizerControl::update_colors(const ColorEntries& list)
{
    // Accepts only a list that fits the present channels one to one; any other is ignored. The
    // stored presets are not touched.
    if (list.size() != colors.size() || list.size() != channels_.size())
        return;
    colors = list;
    refresh_color_spots(colors);
}

int ColorCustomizerControl::variant_at(const math::Point2<int>& point)
{
    for (std::size_t i = 0; i < variant_buttons_.size(); ++i)
        if (variant_buttons_[i]->inside(point))
            return static_cast<int>(i);
    return -1;
}

int ColorCustomizerControl::color_at(const math::Point2<int>& point)
{
    if (!selected_button_)
        return -1;
    // The squares test points in their button's own coordinates. With the button at (300, 200), a
    // pointer at (312, 205) is tested as (12, 5).
    const math::Point2<int> origin = selected_button_->absolute_position();
    const math::Point2<int> relative{point.x - origin.x, point.y - origin.y};
    for (std::size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].spot->inside(relative, gui::ButtonWithSpots::normal))
            return static_cast<int>(i);
    return -1;
}

void ColorCustomizerControl::key_pressed(int key, bool ctrl)
{
    // The keys work only in the design mode with Ctrl held, and only while the current index names
    // an existing preset.
    if (!design_mode_value.value() || !ctrl || current_set_ < 0 ||
        static_cast<std::size_t>(current_set_) >= color_sets_.size())
        return;
    const std::size_t current = static_cast<std::size_t>(current_set_);
    if (key == key_c) {
        // Copies the preset as it was stored; slider edits live in colors and are not included.
        shared_clipboard() = color_sets_[current];
    } else if (key == key_v && !shared_clipboard().empty()) {
        // Nothing copied yet leaves the presets as they are.
        std::vector<ColorEntries> sets = color_sets_;
        // Worked on in a copy, because clear_colors empties color_sets_.
        sets[current] = shared_clipboard();
        clear_colors();
        // Rebuilding in the old order gives each preset its former number and layout node. No list
        // here is empty, so set_colors skips none, and marking only the current one as first makes
        // current_set_ come out the same.
        for (std::size_t i = 0; i < sets.size(); ++i)
            set_colors(sets[i], i == current);
    }
}

quobel::AcceptResult ColorCustomizerControl::accepts(const quobel::events::Event& event)
{
    return dynamic_cast<const quobel::events::CursorEvent*>(&event) != nullptr ||
           dynamic_cast<const quobel::KeyPressEvent*>(&event) != nullptr;
}

quobel::HandleResult ColorCustomizerControl::handle(const quobel::events::Event& event)
{
    if (const auto* move = dynamic_cast<const quobel::PositionEvent*>(&event)) {
        if (!inside(move->position()))
            return false;
        // Both hovers are refreshed on every move inside the control, and -1 clears them; the
        // frames layer reads them when it draws.
        hovered_variant_ = variant_at(move->position());
        hovered_color_ = color_at(move->position());
        return true;
    }
    if (const auto* press = dynamic_cast<const quobel::SelectPressEvent*>(&event)) {
        if (!inside(press->position()))
            return false;
        const int channel = color_at(press->position());
        if (channel != -1) {
            // Stored first, because select_color reads it to load the sliders. A press beside the
            // squares changes nothing but is still reported as handled.
            selected_color_ = channel;
            select_color();
        }
        return true;
    }
    if (const auto* key = dynamic_cast<const quobel::KeyPressEvent*>(&event))
        key_pressed(key->key(), key->key_down(key_ctrl));
    return false;
}

void ColorCustomizerControl::on_draw(Kivo::Graphics& graphics)
{
    if (background_)
        graphics.DrawImage(background_.get(), 0, 0);
    // The sliders are shown and hidden together, so the hue slider answers for all three strips.
    if (hue_slider_->visible()) {
        // A strip's layout point marks the middle of its height: y 100 with a height of 20 draws
        // from y 90.
        const int half = palette_size_.height / 2;
        const std::array<std::pair<Kivo::MemoryImage*, math::Point2<int>>, 3> strips{{
            {hue_palette_.get(), hue_palette_pos_},
            {lighter_palette_.get(), lighter_palette_pos_},
            {darker_palette_.get(), darker_palette_pos_},
        }};
        for (const auto& [image, at] : strips)
            if (image != nullptr)
                graphics.DrawImage(image, at.x, at.y - half);
    }
    title_panel_.draw(graphics);
}

void ColorCustomizerControl::on_dimensions_changed()
{
    quobel::Control::on_dimensions_changed();
    // The layer does not exist yet for a size set early in construction; later it follows every
    // change of size.
    if (frames_layer_)
        frames_layer_->set_dimensions(dimensions());
}

} // namespace vanto::quobel_game::vor_lane
