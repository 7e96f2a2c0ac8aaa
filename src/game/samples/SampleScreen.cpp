/*
 * Adds a close button, a typed greeting, a marked-up text and a player line to the welcome screen.
 * Fonts, colours and wording set in the constructor come from the language skin, positions and
 * sizes mostly from the common one, so the language skin must exist before the screen is made.
 * Each calculation takes one time step from the caller's function and hands it to the button and
 * the greeting. Drawing puts the greeting and the marked-up text over what the base screen draws.
 */
#include "game/samples/SampleScreen.h"

#include "quobel/PropertyManagers.h"
#include "quobel/gui/A3dButton.h"
#include "quobel/gui/ScreenControl.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/TextMarkup.h"
#include "quobel/gui/TextSpot.h"
#include "quobel/gui/TextSpotProp.h"

#include "framework/display/MemoryImage.h"

namespace vanto::quobel_game::vor_lane {

namespace {

using quobel::Skin;

constexpr const char* close_path = "root/screens/welcome/close";
constexpr const char* greeting_path = "root/screens/welcome/typed";
constexpr const char* markup_path = "root/screens/welcome/markup";
constexpr const char* player_path = "root/screens/welcome/player";
constexpr const char* font_id = "root/screens/welcome/font";

// The a3d looks by file name, through the common skin's animation cache.
class SkinAnimations : public quobel::Animation3dLoader {
public:
    quobel::a3d::AnimationRef load(const std::string& name) override
    {
        // The common skin is preferred and the language skin stands in when there is none. Without
        // either, or with an empty name, the result is an empty reference.
        Skin* skin = Skin::common_instance() ? Skin::common_instance() : Skin::instance();
        if (name.empty() || skin == nullptr)
            return {};
        return skin->get_a3d_animation(name);
    }
};

// The fonts and images that the marked-up text names: resources of the
// language skin by id.
class SkinFonts : public quobel::TextMarkup::FontLoader {
public:
    Kivo::Font* load(const std::string& name) override
    {
        // Only the language skin is asked, with no turn to the common one; without it the result
        // is null.
        return Skin::instance() ? Skin::instance()->find_font(name) : nullptr;
    }
};

class SkinImages : public quobel::TextMarkup::ImageLoader {
public:
    Kivo::Image* load(const std::string& name) override
    {
        return Skin::instance() ? Skin::instance()->find_image(name).GetImage() : nullptr;
    }
};

} // namespace

// The close button, greeting and player line are made with the root control, but markup is not, so
// on_draw has to draw it.
struct SampleScreen::Parts {
    Parts(quobel::Control& root, std::u16string player_name)
        : close(&root, close_path, std::make_shared<SkinAnimations>(), quobel::common_property_manager_id),
          greeting(&root, greeting_path, greeting_path, quobel::common_property_manager_id,
                   quobel::lang_property_manager_id),
          player(&root),
          name(std::move(player_name))
    {
    }

    quobel::Animation3dButtonProp close;
    quobel::TextSpotProp greeting;
    quobel::TextMarkup markup;
    quobel::StaticText player;
    std::u16string name;
    // Gives the seconds to advance by; it may be empty, and then on_calculate uses 0.
    std::function<float()> step;
};

// The base screen is constructed first, which is what lets Parts be built on control().
SampleScreen::SampleScreen(quobel::ScreenSystem& system, std::u16string player, std::function<float()> step,
                           std::function<void()> on_close)
    : WelcomeScreen(system), parts_(std::make_unique<Parts>(control(), std::move(player)))
{
    parts_->step = std::move(step);
    parts_->close.set_on_click(std::move(on_close));
    // The button shows the hand cursor (the a3d ring) itself while hovered.
    parts_->close.use_own_cursor();

    Skin& texts = *Skin::instance();
    // Falls back to the language skin, so the layout reads below work with a single skin as well.
    Skin& layout = Skin::common_instance() ? *Skin::common_instance() : texts;
    quobel::TextMarkup& markup = parts_->markup;
    markup.set_font_loader(std::make_shared<SkinFonts>());
    markup.set_image_loader(std::make_shared<SkinImages>());
    markup.set_font(texts.find_font(font_id));
    markup.set_color(texts.color(markup_path));
    markup.set_position(layout.position(markup_path));
    markup.set_width(layout.int_value(markup_path, "width", 500));
    markup.set_line_spacing(layout.int_value(markup_path, "line_spacing", 0));
    markup.set_align(1);
    // The text is given last, when the loaders that serve the fonts and images it names, the width
    // and the font are all in place.
    markup.set_text(texts.text(markup_path));

    quobel::StaticText& line = parts_->player;
    line.set_font(texts.find_font(font_id));
    line.set_color(texts.color(player_path));
    // Reads the stored name because the player argument was moved into Parts and can no longer be
    // relied on. A name "Guest" gives "Player: Guest".
    line.set_text(u"Player: " + parts_->name);
    line.set_position(layout.position(player_path));
    line.set_dimensions({240, 20});
}

// Parts is complete only in this source, so the destructor has to be defined here.
SampleScreen::~SampleScreen() = default;

quobel::Animation3dButtonProp& SampleScreen::close_button() const { return parts_->close; }
quobel::TextSpotProp& SampleScreen::greeting() const { return parts_->greeting; }
quobel::TextMarkup& SampleScreen::markup() const { return parts_->markup; }
const std::u16string& SampleScreen::player() const { return parts_->name; }

void SampleScreen::on_calculate()
{
    WelcomeScreen::on_calculate();
    // Called once for each calculation and the result shared, so the button and the greeting
    // advance by the same time.
    const float seconds = parts_->step ? parts_->step() : 0.0f;
    parts_->close.advance(seconds);
    parts_->close.mark_dirty();
    // The greeting is drawn by this screen's on_draw, so the whole control is marked for redraw
    // while letters still appear. Once typing is finished it causes no more redraws.
    if (!parts_->greeting.typing_finished()) {
        parts_->greeting.advance_typing(seconds);
        control().mark_dirty();
    }
}

void SampleScreen::on_draw(Kivo::Graphics& g)
{
    // The base screen draws first; called later, it would paint over the greeting and the
    // marked-up text.
    WelcomeScreen::on_draw(g);
    parts_->greeting.spot()->draw(&g);
    parts_->markup.draw(g);
}

} // namespace vanto::quobel_game::vor_lane
