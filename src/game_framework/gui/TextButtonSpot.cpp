/*
 * Shows one text with a separate markup, font, colour, scale and anchor for each of four button
 * states, every per-state array being indexed through slot(). The constructor binds property keys
 * to the public setters, so property values and direct calls take the same path. Setters store the
 * value, drop the off-screen images it makes stale and, where they call for it, place the text
 * again from anchor, scaled size and alignment. Drawing and hit testing then work from that stored
 * position. Scale 1 draws the markup directly, while other positive scales go through a per-state
 * image made on first draw.
 */
#include "game_framework/gui/TextButtonSpot.h"

#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/ResourceLoaders.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "quobel/ColorText.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/PropertyValueSelecter.h"
#include "vanto/properties/ValueUpdater.h"

namespace vanto::quobel_game::gui {

namespace {

// The four key tables are indexed by the numeric value of State, so their entries must stay in the
// order of its values.
constexpr const char* font_keys[] = {"normal_font", "active_font", "selected_font", "disabled_font"};
constexpr const char* color_keys[] = {"normal_color", "active_color", "selected_color", "disabled_color"};
constexpr const char* position_keys[] = {"normal_position", "active_position", "selected_position",
                                         "disabled_position"};
constexpr const char* scale_keys[] = {"normal_scale", "active_scale", "selected_scale", "disabled_scale"};

// The mask keeps the index within the four-element arrays: 3 stays 3, while 4 would wrap to 0.
std::size_t slot(ButtonWithSpots::State state) { return static_cast<std::size_t>(state) & 3u; }

std::u16string language_text(const std::string& key)
{
    quobel::Skin* skin = quobel::Skin::instance();
    // Without a skin instance the text is empty, so a key can be set before a skin exists.
    return skin ? skin->text(key) : std::u16string();
}

} // namespace

TextMarkup_FontLoader::TextMarkup_FontLoader(std::shared_ptr<BaseFontLoader> loader) : loader_(std::move(loader)) {}

Kivo::Font* TextMarkup_FontLoader::load(const std::string& name)
{
    if (!loader_)
        return nullptr;
    return loader_->load(name).get();
}

TextButtonSpot::TextButtonSpot(const std::u16string& text, const std::string& path, const std::string& manager_id,
                               std::shared_ptr<BaseFontLoader> font_loader, bool text_given)
    : holder_(std::make_unique<quobel::QuobelPropertyHolder>(path, manager_id)),
      language_holder_(std::make_unique<quobel::QuobelPropertyHolder>(path, quobel::lang_property_manager_id)),
      font_loader_(std::move(font_loader))
{
    ScopeProfiler scope("TextButtonSpot::ctor");
    // The text goes in before the properties are read, so that any placing done by the setters
    // measures the real text.
    if (text_given)
        for (quobel::TextMarkup& m : markups_)
            m.set_text(text);
    read_properties(text_given);
}

TextButtonSpot::~TextButtonSpot() = default;

void TextButtonSpot::read_properties(bool text_given)
{
    using properties::make_property_value_updater;
    quobel::QuobelPropertyHolder& h = *holder_;
    quobel::QuobelPropertyHolder& lang = *language_holder_;
    // With a text from the caller the key is not bound at all, so a property value cannot
    // overwrite that text.
    if (!text_given)
        h.text("text_key", "",
               make_property_value_updater<const std::string&>([this](const std::string& key) { set_text_key(key); }));

    // One loader serves the #font tags of all four markups; the base font of each state comes
    // separately through set_font.
    const auto markup_loader = std::make_shared<TextMarkup_FontLoader>(font_loader_);
    for (quobel::TextMarkup& m : markups_)
        m.set_font_loader(markup_loader);

    // Each updater captures the state by value, because the loop variable is gone when a later
    // change calls it. It also captures this, so the spot must stay at its address as long as
    // updaters can run.
    for (int s = 0; s < 4; ++s) {
        const auto state = static_cast<State>(s);
        lang.text(font_keys[s], "",
                  make_property_value_updater<const std::string&>(
                      [this, state](const std::string& name) { set_font(name, state); }));
    }
    for (int s = 0; s < 4; ++s) {
        const auto state = static_cast<State>(s);
        lang.get_color(color_keys[s], Kivo::Color(255, 255, 255, 255),
                       make_property_value_updater<Kivo::Color>(
                           [this, state](Kivo::Color c) { set_color(c, state); }));
    }
    for (int s = 0; s < 4; ++s) {
        const auto state = static_cast<State>(s);
        h.get_point(position_keys[s], {0, 0},
                    make_property_value_updater<math::Point2<int>>(
                        [this, state](math::Point2<int> p) { set_position(p, state); }));
    }
    for (int s = 0; s < 4; ++s) {
        const auto state = static_cast<State>(s);
        h.get_float(scale_keys[s], 1.0f,
                    make_property_value_updater<float>([this, state](float v) { set_scale(v, state); }));
    }
    h.text("h_align", "left",
           make_property_value_updater<const std::string&>([this](const std::string& v) { set_h_align(v); }));
    h.text("v_align", "top",
           make_property_value_updater<const std::string&>([this](const std::string& v) { set_v_align(v); }));
    h.text("lines_h_align", "left",
           make_property_value_updater<const std::string&>([this](const std::string& v) { set_lines_h_align(v); }));
    h.get_int("line_offset", 0, make_property_value_updater<int>([this](int v) { set_line_offset(v); }));
    h.get_int("max_width", 1024, make_property_value_updater<int>([this](int v) { set_max_width(v); }));
    h.get_int("deep_level", 0, make_property_value_updater<int>([this](int v) { set_order(v); }));
    h.get_bool("input_enabled", true, make_property_value_updater<bool>([this](bool v) { set_input_enabled(v); }));

    // The choice lists are offered only when a selecter registry exists. The setters do not check
    // values against them.
    if (properties::PropertyValueSelecters* selecters = properties::property_value_selecters()) {
        const auto choices = [](const char* text) {
            return properties::make_selecter_from_text(text, false, false, false);
        };
        selecters->add(h.name(), "h_align", choices("left; center; right"));
        selecters->add(h.name(), "v_align", choices("top; center; bottom"));
        selecters->add(h.name(), "lines_h_align", choices("left; center; right"));
    }
}

void TextButtonSpot::release_all()
{
    for (auto& image : cached_)
        image.reset();
}

void TextButtonSpot::place_all()
{
    for (int s = 0; s < 4; ++s)
        update_text_position(static_cast<State>(s));
}

// Turns the anchor into the top-left corner that the markup stores. The size used is the scaled
// one, so alignment fits what appears on screen.
void TextButtonSpot::update_text_position(State state)
{
    markups_[slot(state)].set_position(align_to_anchor(positions_[slot(state)], dimensions(state), h_align_, v_align_));
}

void TextButtonSpot::set_text_key(const std::string& key)
{
    // All states share the text, so all four renderings go stale together.
    release_all();
    const std::u16string text = language_text(key);
    for (quobel::TextMarkup& m : markups_)
        m.set_text(text);
}

void TextButtonSpot::set_font(const std::string& name, State state)
{
    cached_[slot(state)].reset();
    // The markup receives only a raw pointer, so the shared reference has to be stored here first.
    // Another font can change the laid-out size, hence the new placing at the end.
    fonts_[slot(state)] = font_loader_ ? font_loader_->load(name) : std::shared_ptr<Kivo::Font>();
    markups_[slot(state)].set_font(fonts_[slot(state)].get());
    update_text_position(state);
}

void TextButtonSpot::set_color(const Kivo::Color& color, State state)
{
    // A colour is baked into the rendering but leaves the size alone, so the image goes and the
    // position stays.
    cached_[slot(state)].reset();
    markups_[slot(state)].set_color(color);
}

void TextButtonSpot::set_scale(float scale, State state)
{
    cached_[slot(state)].reset();
    scales_[slot(state)] = scale;
}

void TextButtonSpot::set_position(const math::Point2<int>& anchor, State state)
{
    // The cached image survives a move, because it is rendered at the origin and the position is
    // applied only when it is drawn.
    positions_[slot(state)] = anchor;
    update_text_position(state);
}

void TextButtonSpot::set_h_align(const std::string& align)
{
    h_align_ = align;
    place_all();
}

void TextButtonSpot::set_v_align(const std::string& align)
{
    v_align_ = align;
    place_all();
}

void TextButtonSpot::set_lines_h_align(const std::string& align)
{
    release_all();
    // The comparison is exact and case-sensitive: "center" gives 1, "right" gives 2, and "Center"
    // or an empty text gives 0.
    const int value = align == "center" ? 1 : align == "right" ? 2 : 0;
    for (quobel::TextMarkup& m : markups_)
        m.set_align(value);
}

void TextButtonSpot::set_line_offset(int offset)
{
    release_all();
    for (quobel::TextMarkup& m : markups_)
        m.set_line_spacing(offset);
    place_all();
}

void TextButtonSpot::set_max_width(int width)
{
    // A new width can wrap the lines differently, which changes both the rendering and the size
    // that alignment depends on.
    release_all();
    for (quobel::TextMarkup& m : markups_)
        m.set_width(width);
    place_all();
}

// Changes made through this reference bypass the setters, so they neither drop the cached image
// nor place the text again.
quobel::TextMarkup& TextButtonSpot::markup(State state) { return markups_[slot(state)]; }

math::Point2<int> TextButtonSpot::anchor(State state) const { return positions_[slot(state)]; }

float TextButtonSpot::scale(State state) const { return scales_[slot(state)]; }

const std::shared_ptr<Kivo::Image>& TextButtonSpot::cached_image(State state) const { return cached_[slot(state)]; }

void TextButtonSpot::update(float, State) {}

// A text laid out at 100 by 20 with scale 1.5 gives 150 by 30.
math::Dimensions2<int> TextButtonSpot::dimensions(State state)
{
    return scale_dimensions(markups_[slot(state)].dimensions(), scales_[slot(state)]);
}

math::Point2<int> TextButtonSpot::position(State state)
{
    ScopeProfiler scope("TextButtonSpot::position");
    return markups_[slot(state)].position();
}

void TextButtonSpot::draw(Kivo::Graphics& graphics, State state)
{
    ScopeProfiler scope("TextButtonSpot::draw");
    quobel::TextMarkup& m = markups_[slot(state)];
    const float factor = scales_[slot(state)];
    // Exactly 1 is the ordinary case and needs no image, so the markup draws itself at its stored
    // position.
    if (factor == 1.0f) {
        m.draw(graphics);
        return;
    }
    // Written as a negated comparison so that a NaN scale is rejected along with zero and negative
    // ones.
    if (!(factor > 0.0f))
        return;
    const math::Point2<int> at = m.position();
    std::shared_ptr<Kivo::Image>& cached = cached_[slot(state)];
    if (!cached) {
        const math::Dimensions2<int> size = m.dimensions();
        if (size.width <= 0 || size.height <= 0)
            return; // nothing laid out
        // The image has the unscaled size; the factor comes in only at the final draw.
        auto image = std::make_shared<Kivo::MemoryImage>();
        image->Create(size.width, size.height);
        image->Clear();
        // The markup draws at its own position, so it is moved to the corner of the image for the
        // rendering. Left at 300; 200, it would miss an image of 100 by 20. The real position must
        // be put back afterwards, since position() and inside() read it.
        m.set_position({0, 0});
        {
            // The inner block ends the drawing context before the image is stored and used as a
            // source.
            Kivo::Graphics into(image.get());
            m.draw(into);
        }
        m.set_position(at);
        // Stored only after rendering has finished, so an exception on the way leaves the cache
        // empty and the next draw starts over.
        cached = std::move(image);
    }
    quobel::draw_image_scaled_alpha(cached.get(), &graphics, static_cast<float>(at.x), static_cast<float>(at.y), 1.0f,
                                    factor, 0);
}

bool TextButtonSpot::inside(const math::Point2<int>& point, State state)
{
    ScopeProfiler scope("TextButtonSpot::inside");
    if (!input_enabled_)
        return false;
    const math::Point2<int> top_left = position(state);
    const math::Dimensions2<int> size = dimensions(state);
    // Left and top edges count, right and bottom do not: at x 10 with width 40, columns 10 to 49
    // hit. An empty text therefore hits nowhere.
    return point.x >= top_left.x && point.x < top_left.x + size.width && point.y >= top_left.y &&
           point.y < top_left.y + size.height;
}

std::shared_ptr<TextButtonSpot> make_text_button_spot(const std::string& path, const std::string& manager_id,
                                                      std::shared_ptr<BaseFontLoader> font_loader)
{
    return std::make_shared<TextButtonSpot>(std::u16string(), path, manager_id, std::move(font_loader), false);
}

std::shared_ptr<TextButtonSpot> make_text_button_spot_with_text(const std::u16string& text,
                                                                const std::string& path,
                                                                const std::string& manager_id,
                                                                std::shared_ptr<BaseFontLoader> font_loader)
{
    // The flag, not the text, decides whether "text_key" is read, so an empty text given here
    // stays empty.
    return std::make_shared<TextButtonSpot>(text, path, manager_id, std::move(font_loader), true);
}

} // namespace vanto::quobel_game::gui
