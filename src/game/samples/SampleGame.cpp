/*
 * Runs a small sample game made of one scene, whose only object watches the cursor over a badge,
 * and a screen that draws the badge with a Close button, a dialog and a quit box. The screen
 * system creates the session and the screen. Input reaches the game logic, which dispatches cursor
 * actions, while the screen's on_calculate advances the dialogs and polls the quit box. Answering
 * "yes" there detaches the game from the session.
 */
#include "game/samples/SampleGame.h"

#include "game/samples/SampleDialog.h"

#include "game_framework/dialogs/DialogControl.h"
#include "game_framework/dialogs/DialogManager.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseScene.h"
#include "game_framework/render/ImageRenderable.h"
#include "game_framework/screens/GameApp.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/ScreenControl.h"
#include "quobel/gui/Skin.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

#include "framework/display/MemoryImage.h"
#include "platform/system/HostLog.h"

#include <array>
#include <cstring>

namespace vanto::quobel_game::vor_lane {

namespace {

constexpr const char* background_image = "IMAGE_BACKGROUND";
constexpr const char* badge_image = "IMAGE_BADGE";
// Four looks side by side: normal, over, down, disabled.
constexpr const char* button_image = "IMAGE_BUTTON";
constexpr const char* label_font = "FONT_DEJAVU12";

std::string under(const char* path, const char* name) { return std::string(path) + "/" + name; }

// Prefers the common skin and falls back to the current one; the result is null when neither
// exists.
quobel::Skin* layout_skin()
{
    return quobel::Skin::common_instance() ? quobel::Skin::common_instance() : quobel::Skin::instance();
}

// One of the `count` looks laid side by side in the picture; none when the
// picture is not there or cannot be read.
std::shared_ptr<Kivo::Image> cut_look(const std::shared_ptr<Kivo::Image>& strip, int index, int count)
{
    // The cast gives null both for an empty pointer and for a picture without readable memory
    // bits, so one test covers the two.
    auto* source = dynamic_cast<Kivo::MemoryImage*>(strip.get());
    if (source == nullptr || count <= 0)
        return nullptr;
    // Whole-number division drops leftover columns on the right. A strip 130 wide with 4 looks
    // gives looks 32 wide, and look 2 starts at column 64.
    const int width = source->GetWidth() / count;
    const int height = source->GetHeight();
    const std::uint32_t* bits = source->GetBits();
    if (width <= 0 || height <= 0 || bits == nullptr)
        return nullptr;
    auto look = std::make_shared<Kivo::MemoryImage>();
    look->Create(width, height);
    std::uint32_t* out = look->GetBits();
    // Copied row by row because the two pictures have different row lengths: the source advances
    // by the whole strip's width, the target by one look's width.
    for (int y = 0; y < height; ++y)
        std::memcpy(out + static_cast<std::ptrdiff_t>(y) * width,
                    bits + static_cast<std::ptrdiff_t>(y) * source->GetWidth() + index * width,
                    static_cast<std::size_t>(width) * sizeof(std::uint32_t));
    // The pixels were written directly into the buffer, so the image has to be told that they
    // changed.
    look->BitsChanged();
    return look;
}

// The Close button: the sample button's four looks under its label.
std::unique_ptr<gui::ButtonWithSpots> make_close_button()
{
    const char* layout = quobel::common_property_manager_id;
    const std::string path = under(sample_game_path, "close");
    auto button = std::make_unique<gui::ButtonWithSpots>();
    // The holder gets a plain pointer to the button that keeps it, so it must not be used after
    // the button is gone.
    button->set_holder(std::make_shared<quobel::PropertyControlHolder>(button.get(), path, layout));

    const std::shared_ptr<Kivo::Image> strip = skin_image(button_image);
    std::array<std::shared_ptr<Kivo::Image>, 4> looks;
    // Looks that cannot be cut stay empty pointers and are passed on to the spot as they are.
    for (int i = 0; i < 4; ++i)
        looks[static_cast<std::size_t>(i)] = cut_look(strip, i, 4);
    button->add_spot(gui::make_image_button_spot_with_images(looks[0], looks[1], looks[2], looks[3], path + "/back",
                                                             layout, nullptr),
                     0);

    auto fonts = std::make_shared<SkinCacheFontLoader>();
    std::shared_ptr<gui::TextButtonSpot> label = gui::make_text_button_spot(path + "/text", layout, fonts);
    for (auto state : {gui::ButtonWithSpots::normal, gui::ButtonWithSpots::active, gui::ButtonWithSpots::selected,
                       gui::ButtonWithSpots::disabled})
        label->set_font(label_font, state);
    button->add_spot(label, 0);
    return button;
}

} // namespace

// Takes the position from the layout and the size from the picture itself. Without a picture or a
// skin the rectangle is default-made.
math::CornerRect sample_badge_rect()
{
    const std::shared_ptr<Kivo::Image> badge = skin_image(badge_image);
    quobel::Skin* skin = layout_skin();
    if (badge == nullptr || skin == nullptr)
        return {};
    return math::rect_from_position(skin->position(under(sample_game_path, "badge")),
                                    {badge->GetWidth(), badge->GetHeight()});
}

// ------------------------------------------------------------------- logic

void BadgeInputHandler::write(vanto::io::OStream& stream) const
{
    // The leading 0 is the format version that read checks. The edges go out as unsigned values
    // and are cast back on reading, so a negative edge such as -5 survives the round trip.
    stream.write_u32(0);
    for (int value : {badge_.left, badge_.top, badge_.right, badge_.bottom})
        stream.write_u32(static_cast<std::uint32_t>(value));
}

void BadgeInputHandler::read(vanto::io::IStream& stream)
{
    std::uint32_t version = 0;
    // Values are read into a local array first, so a failed stream or another version leaves the
    // current badge rectangle untouched.
    std::array<std::uint32_t, 4> values{};
    stream.read_u32(version);
    for (std::uint32_t& value : values)
        stream.read_u32(value);
    if (!stream.good() || version != 0)
        return;
    badge_ = {static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
              static_cast<int>(values[3])};
}

void BadgeInputHandler::on_cursor_moved(bool)
{
    const bool over = math::rect_contains(badge_, cursor());
    // Acts only when the cursor crosses the badge's edge, so moving about inside or outside it
    // dispatches nothing.
    if (over == over_)
        return;
    over_ = over;
    dispatcher().dispatch(logic::SetCursorAction(over ? "hand" : normal_cursor_name));
}

void BadgeInputHandler::deactivate()
{
    logic::BaseInputHandler::deactivate();
    // A handler deactivated while the cursor is on the badge would otherwise leave the hand
    // showing. Clearing the flag also lets the next move onto the badge be noticed as a change.
    if (over_) {
        over_ = false;
        dispatcher().dispatch(logic::SetCursorAction(normal_cursor_name));
    }
}

std::shared_ptr<logic::BaseGame> make_sample_game(math::CornerRect badge)
{
    auto scene = std::make_shared<logic::BaseScene>(sample_scene_name);
    scene->add_object(std::make_shared<BadgeInputHandler>(badge));
    auto game = std::make_shared<logic::BaseGame>();
    game->add_object(std::move(scene));
    return game;
}

void SampleSession::attach_sample_game(math::CornerRect badge) { attach_game(make_sample_game(badge), true); }

// ------------------------------------------------------------------ screen

SampleGameScreen::SampleGameScreen(gui::GameScreenSystem& system, bool design_mode)
    : gui::BaseGameScreen(system), close_(make_close_button())
{
    // Layer 0 holds the pictures, layer 1 the Close button, and layer 2 the dialog with the quit
    // box above it. The separate layers let the button be paused while the box stays usable.
    auto background = std::make_shared<ImageRenderable>(skin_image(background_image));
    add_renderable(background, 0, 0);
    auto badge = std::make_shared<ImageRenderable>(skin_image(badge_image));
    const math::CornerRect place = sample_badge_rect();
    badge->set_position({place.left, place.top});
    add_renderable(badge, 0, 1);

    attach_control(close_.get(), 1, 0);
    close_->set_on_click([this] { ask_to_quit(); });

    dialogs_ = make_sample_dialog_manager(
        [this] {
            // Both tests are needed: dialogs_ is empty until the assignment around this callback
            // finishes, and the manager may have no control to attach.
            if (dialogs_ && dialogs_->control())
                attach_control(dialogs_->control().get(), 2, 0);
        },
        design_mode);
    push_sample_dialog(*dialogs_);
}

SampleGameScreen::~SampleGameScreen()
{
    // Releases the attached controls in a fixed order, whatever the order of the members, while
    // the base screen still exists.
    box_.reset();
    dialogs_.reset();
    close_.reset();
}

bool SampleGameScreen::dialog_shown() const { return dialogs_->control() != nullptr; }

void SampleGameScreen::ask_to_quit()
{
    // A box already open is kept, so asking again does not stack a second one.
    if (box_)
        return;
    const math::Dimensions2<int> size = control().dimensions();
    box_ = make_confirm_quit_box(size.width, size.height);
    attach_control(box_.get(), 2, 1);
    // Pauses the Close button's layer until the box is answered; on_calculate resumes it.
    set_layer_paused(1, true);
}

void SampleGameScreen::on_calculate()
{
    gui::BaseGameScreen::on_calculate();
    // Pausing stops the dialogs only. The quit box below is polled either way, so it can be
    // answered during a pause.
    if (!game_screen_system().is_paused())
        dialogs_->update(game_screen_system().frame_time());
    if (!box_ || !box_->is_closed())
        return;
    // The answer is copied out before the reset below lets go of the box it comes from.
    const std::string answer = box_->result();
    box_.reset();
    // Resumed for every answer, so the Close button works again if the player stays.
    set_layer_paused(1, false);
    if (answer == "yes") {
        platform::LogHostMessage("Left the sample game");
        // Detaching comes last, so nothing in this method touches the screen after the game is
        // gone.
        game_screen_system().session()->detach_game();
    }
}

// ------------------------------------------------------------------ system

SampleSession& SampleScreenSystem::sample_session() const { return static_cast<SampleSession&>(*session()); }

SampleGameScreen* SampleScreenSystem::sample_screen() const
{
    // Gives null when there is no game screen at the moment or it is of another type.
    return dynamic_cast<SampleGameScreen*>(game_screen().get());
}

std::shared_ptr<logic::BaseGameSession> SampleScreenSystem::create_session()
{
    return std::make_shared<SampleSession>();
}

std::shared_ptr<gui::BaseGameScreen> SampleScreenSystem::create_game_screen()
{
    return std::make_shared<SampleGameScreen>(*this, design_mode_);
}

} // namespace vanto::quobel_game::vor_lane
