/*
 * Lets the player change the sound and music volumes, full screen and the custom cursor, and
 * either keep or drop the changes. The constructor fills the widgets from the stored options,
 * after bringing the stored screen mode in line with the running application. Volume and cursor
 * changes take effect at once as a preview, while the stored values stay as they were; full screen
 * waits for OK. Every update compares the widgets with the stored values and enables OK only if
 * they differ. ok() stores the widgets' values and applies them, and cancel() goes back to the
 * stored ones; both close the panel.
 */
#include "game/menu/OptionsScreen.h"

#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/base/MenuIds.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/screens/GameApp.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "game_framework/screens/GameScreenSystem.h"
#include "game_framework/resources/GameResources.h"
#include "quobel/ConfigStore.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/Sound.h"
#include "quobel/SpotPropertyHolder.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Spots.h"
#include "quobel/gui/TextSpot.h"
#include "quobel/gui/TextSpotProp.h"
#include "quobel/utils.h"

#include "framework/display/Image.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

// The invisible spot a slider's layout node moves: the slider widget
// follows its position and size.
class OptionsScreenControl::SliderSpot : public quobel::BasicSpot {
public:
    // Keeps a reference, so the slider must outlive the spot.
    explicit SliderSpot(quobel::Slidebar& slider) : slider_(slider) {}

protected:
    // A move keeps the slider's size and a resize keeps its place, so the two changes may arrive
    // in either order.
    void on_position_changed() override { place_slider(position(), slider_); }
    void on_dimensions_changed() override { size_slider(dimensions(), slider_); }

private:
    quobel::Slidebar& slider_;
};

namespace {

using quobel::common_property_manager_id;
using quobel::lang_property_manager_id;

std::string under(const std::string& node) { return options_layout_root + node; }

std::unique_ptr<quobel::TextSpotProp> make_text(quobel::Control* control,
                                                const std::shared_ptr<GameResources>& resources,
                                                const std::string& node, const std::string& key)
{
    return std::make_unique<quobel::TextSpotProp>(control, under(node),
                                                  std::make_shared<gui::GameResourcesTextFontLoader>(resources), key,
                                                  common_property_manager_id, lang_property_manager_id);
}

void draw_text(const std::unique_ptr<quobel::TextSpotProp>& text, Kivo::Graphics& graphics)
{
    // A text that was not made or has no spot is skipped.
    if (text && text->spot())
        text->spot()->draw(&graphics);
}

quobel::ConfigStore& user_store() { return quobel::ConfigStore::user(); }

// With no stored entry, full screen and 3D acceleration count as on and the custom cursor as off.
// The store is asked on each call, so a value written just before is the one read back; ok()
// depends on this.
bool stored_full_screen() { return user_store().get_config_bool("options/@full_screen", true); }
bool stored_custom_cursor() { return user_store().get_config_bool("options/@custom_cursor", false); }
bool stored_acceleration_3d() { return user_store().get_config_bool("options/@acceleration_3d", true); }

} // namespace

// The system must already have a session, since it is used without a check. The pictures have to
// be loaded before the boxes and sliders that take them.
OptionsScreenControl::OptionsScreenControl(gui::GameScreenSystem& system) : system_(system)
{
    const std::shared_ptr<GameResources> resources = system.session()->resources();
    title_ = make_text(this, resources, "/title", "root/screens/options/@title");
    sfx_text_ = make_text(this, resources, "/sfx_text", "root/screens/options/@sfx");
    music_text_ = make_text(this, resources, "/music_text", "root/screens/options/@music");
    full_screen_text_ = make_text(this, resources, "/full_screen_text", "root/screens/options/@full_screen");
    custom_cursor_text_ = make_text(this, resources, "/custom_cursor_text", "root/screens/options/@custom_cursor");

    holder_ = std::make_unique<quobel::PropertyControlHolder>(this, options_layout_root, common_property_manager_id);

    if (resources)
        background_ = resources->get_image("options/background");
    // In design mode the background's size replaces the panel's size from the layout.
    if (design_mode_value.value() && background_)
        holder_->set_dimensions({background_->GetWidth(), background_->GetHeight()});

    // The order matters: make_check_box picks these pictures by index, 0 and 1 for the unchecked
    // box, 2 and 3 for the checked one.
    const char* check_names[4] = {"buttons/checkbox_normal", "buttons/checkbox_active",
                                  "buttons/checkbox_checked_normal", "buttons/checkbox_checked_active"};
    for (int i = 0; i < 4; ++i)
        if (resources)
            check_images_[i] = resources->get_image(check_names[i]);
    make_check_box(full_screen_box_, full_screen_holder_, "/full_screen");
    make_check_box(custom_cursor_box_, custom_cursor_holder_, "/custom_cursor");
    custom_cursor_box_->set_on_checked_changed([this](bool on) { on_custom_cursor_checked(on); });

    // The stored screen mode is the one the application runs in.
    gui::App& app = system.app();
    // A windowed application stores false here, whatever was stored before. Without this step the
    // box could show a mode the application is not in, and differs() would compare against it.
    user_store().set_config_bool("options/@full_screen", !app.windowed);
    user_store().set_config_bool("options/@acceleration_3d", app.Is3DAccelerated());
    full_screen_box_->set_checked(stored_full_screen());
    custom_cursor_box_->set_checked(stored_custom_cursor());

    if (resources)
        slider_thumb_ = resources->get_image("options/slider");
    make_slider(sfx_slider_, sfx_spot_, sfx_holder_, "/sfx_volume", slider_thumb_.get());
    make_slider(music_slider_, music_spot_, music_holder_, "/music_volume", slider_thumb_.get());
    // Set before the callbacks are bound: opening the panel changes no
    // volume.
    sfx_slider_->set_value(static_cast<int>(option_sfx_volume()));
    music_slider_->set_value(static_cast<int>(option_music_volume()));
    sfx_slider_->set_on_change([this](int percent) { on_sfx_volume_changed(percent); });
    music_slider_->set_on_change([this](int percent) { on_music_volume_changed(percent); });

    make_button(ok_button_, ok_holder_, "/ok", "root/common/@options_ok");
    ok_button_.set_on_click([this] { ok(); });
    make_button(cancel_button_, cancel_holder_, "/cancel", "root/common/@options_cancel");
    cancel_button_.set_on_click([this] { cancel(); });
    // The widgets have just been filled from the stored values, so there is nothing to confirm
    // yet; on_update() enables the button once something differs.
    ok_button_.disable();
}

OptionsScreenControl::~OptionsScreenControl()
{
    // The slider widgets go before the panel's widget that holds them.
    for (const std::shared_ptr<quobel::Slidebar>& slider : {sfx_slider_, music_slider_})
        if (slider && slider->mParent)
            slider->mParent->RemoveWidget(slider.get());
    // The holders were given plain pointers to the slider spots, and the spots refer to the
    // sliders, so the panel lets go of the holders first.
    sfx_holder_.reset();
    music_holder_.reset();
}

// Reads check_images_, which the constructor must have filled; a picture that was not found is
// passed on as null.
void OptionsScreenControl::make_check_box(std::shared_ptr<quobel::ImageCheckButton>& box,
                                          std::shared_ptr<quobel::RectanglePropertyHolderBase>& holder,
                                          const std::string& node)
{
    box = std::make_shared<quobel::ImageCheckButton>(this, "");
    Kivo::Image* normal = check_images_[0].get();
    Kivo::Image* active = check_images_[1].get();
    Kivo::Image* checked_normal = check_images_[2].get();
    Kivo::Image* checked_active = check_images_[3].get();
    // A pressed box already shows the state it is about to take.
    box->set_normal_image(normal);
    box->set_active_image(active);
    // Pressing an unchecked box shows the checked picture, and pressing a checked box shows the
    // unchecked one, both in their active form.
    box->set_selected_image(checked_active);
    box->set_disabled_image(nullptr);
    box->set_checked_normal_image(checked_normal);
    box->set_checked_active_image(checked_active);
    box->set_checked_selected_image(active);
    box->set_checked_disabled_image(nullptr);
    box->set_sound(options_checkbox_sound_path());
    holder = std::make_shared<quobel::PropertyControlHolder>(box.get(), under(node), common_property_manager_id);
    // The box takes the size of its normal picture; without that picture the layout's size is left
    // as it is.
    if (normal)
        holder->set_dimensions({normal->GetWidth(), normal->GetHeight()});
    // The panel was already given to the box's constructor, so this adds the box only if that did
    // not make the panel its parent.
    if (box->parent() != this)
        add_child(box.get());
}

// Creates the three objects in order of dependence: the spot refers to the slider, and the holder
// points to the spot.
void OptionsScreenControl::make_slider(std::shared_ptr<quobel::Slidebar>& slider, std::shared_ptr<SliderSpot>& spot,
                                       std::shared_ptr<quobel::PropertySpotHolder>& holder, const std::string& node,
                                       Kivo::Image* thumb)
{
    slider = std::make_shared<quobel::Slidebar>(impl(), nullptr, thumb);
    spot = std::make_shared<SliderSpot>(*slider);
    holder = std::make_shared<quobel::PropertySpotHolder>(spot.get(), this, under(node), common_property_manager_id);
    // Applies the layout's area once by hand, so the slider starts in place without relying on the
    // spot's change callbacks. With position (40, 90) and dimensions 200 x 20, the first call
    // moves the slider to (40, 90) at its old size and the second makes it 200 x 20 there.
    place_slider(holder->position(), *slider);
    size_slider(holder->dimensions(), *slider);
}

void OptionsScreenControl::make_button(gui::ButtonWithSpots& button,
                                       std::shared_ptr<quobel::RectanglePropertyHolderBase>& holder,
                                       const std::string& node, const std::string& text_key)
{
    const std::shared_ptr<GameResources> resources = system_.session()->resources();
    const std::string path = under(node);
    auto control_holder = std::make_shared<quobel::PropertyControlHolder>(&button, path, common_property_manager_id);
    // The button and the panel share one holder, so a size set through either is the same size.
    holder = control_holder;
    button.set_holder(control_holder);
    button.add_spot(gui::make_image_button_spot(path + "/back", common_property_manager_id,
                                                gui::make_image_loader(resources)),
                    0);
    // The extent is read while the back picture is the only spot added here, so the text added
    // below has no part in the size.
    if (design_mode_value.value()) {
        const math::Point2<int> extent = button.extent();
        holder->set_dimensions({extent.x, extent.y});
    }
    // Without a skin the button gets an empty text but is otherwise complete.
    quobel::Skin* skin = quobel::Skin::instance();
    button.add_spot(gui::make_text_button_spot_with_text(skin ? skin->text(text_key) : std::u16string(), path + "/text",
                                                         common_property_manager_id, gui::make_font_loader(resources)),
                    0);
    add_child(&button);
}

void OptionsScreenControl::place_slider(const math::Point2<int>& position, quobel::Slidebar& slider)
{
    slider.Resize(position.x, position.y, slider.mWidth, slider.mHeight);
}

void OptionsScreenControl::size_slider(const math::Dimensions2<int>& dimensions, quobel::Slidebar& slider)
{
    slider.Resize(slider.mX, slider.mY, dimensions.width, dimensions.height);
}

// Makes the change audible while the slider moves. The stored option is written only in ok(),
// which is why cancel() can still restore the old volume from it.
void OptionsScreenControl::on_sfx_volume_changed(int percent) { quobel::set_sfx_volume(percent); }

void OptionsScreenControl::on_music_volume_changed(int percent) { quobel::set_music_volume(percent); }

// Switches the cursor at once but leaves the store alone, so that cancel() can read the earlier
// choice back.
void OptionsScreenControl::on_custom_cursor_checked(bool on) { system_.app().EnableCustomCursors(on); }

// Compares with the stored values and not with a record of edits, so undoing a change by hand
// counts as no change. With 70 stored, a slider at 80 differs, and moving it back to 70 makes this
// false again if the rest matches.
bool OptionsScreenControl::differs() const
{
    return full_screen_box_->checked() != stored_full_screen() ||
           custom_cursor_box_->checked() != stored_custom_cursor() ||
           static_cast<unsigned int>(sfx_slider_->value()) != option_sfx_volume() ||
           static_cast<unsigned int>(music_slider_->value()) != option_music_volume();
}

void OptionsScreenControl::ok()
{
    // With nothing to confirm, OK does the same as Cancel.
    if (!ok_button_.enabled()) {
        cancel();
        return;
    }
    // The writes come before the screen mode and cursor are applied, because those calls read the
    // new choices back from the store.
    user_store().set_config_bool("options/@full_screen", full_screen_box_->checked());
    user_store().set_config_bool("options/@custom_cursor", custom_cursor_box_->checked());
    // A negative value is raised to 0 first, as the cast would turn -1 into a huge unsigned
    // volume.
    set_option_sfx_volume(static_cast<unsigned int>(std::max(0, sfx_slider_->value())));
    set_option_music_volume(static_cast<unsigned int>(std::max(0, music_slider_->value())));
    gui::App& app = system_.app();
    // The first argument is the opposite of full screen. The panel has no widget for 3D
    // acceleration, so the value stored when it was opened is passed on.
    app.SwitchScreenMode(!stored_full_screen(), stored_acceleration_3d(), false);
    app.EnableCustomCursors(stored_custom_cursor());
    close();
}

// Undoes the previews of volume and cursor. Full screen needs no undoing, because ticking its box
// changes nothing until ok().
void OptionsScreenControl::cancel()
{
    quobel::set_sfx_volume(static_cast<int>(option_sfx_volume()));
    quobel::set_music_volume(static_cast<int>(option_music_volume()));
    system_.app().EnableCustomCursors(stored_custom_cursor());
    close();
}

quobel::AcceptResult OptionsScreenControl::accepts(const quobel::events::Event& event)
{
    (void)event;
    // Accepting whatever comes lets handle() see presses outside the panel, which it needs to
    // close on them.
    return quobel::AcceptResult(true);
}

quobel::HandleResult OptionsScreenControl::handle(const quobel::events::Event& event)
{
    const auto* press = dynamic_cast<const quobel::SelectPressEvent*>(&event);
    // A press outside the panel drops the changes. The closed() test keeps a further press from
    // cancelling a second time once the panel has closed.
    if (press != nullptr && !closed() && !inside(press->position()))
        cancel();
    // Events count as handled even when nothing was done with them, so they are not passed on as
    // unhandled.
    return quobel::HandleResult(true);
}

void OptionsScreenControl::on_update(float dt)
{
    (void)dt;
    // Checking here covers the full screen box too, which has no change callback of its own.
    ok_button_.set_enabled(differs());
}

void OptionsScreenControl::on_draw(Kivo::Graphics& graphics)
{
    // The background is drawn first so that the texts lie on top; boxes, sliders and buttons are
    // not drawn here.
    quobel::draw_image(background_.get(), &graphics, 0.0f, 0.0f);
    draw_text(title_, graphics);
    draw_text(sfx_text_, graphics);
    draw_text(music_text_, graphics);
    draw_text(full_screen_text_, graphics);
    draw_text(custom_cursor_text_, graphics);
}

std::shared_ptr<OptionsScreenControl> make_options_screen(gui::GameScreenSystem& system)
{
    return std::make_shared<OptionsScreenControl>(system);
}

} // namespace vanto::quobel_game::vor_lane
