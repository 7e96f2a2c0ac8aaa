/*
 * Gives a layout-bound window its shared frame: size, exit button, title and input handling. A
 * derived class passes its layout path to the constructor, may load a background, then calls
 * build_exit and build_title, attaches the button and draws the title itself. Events that no other
 * control has taken reach handle, and the exit button, Escape and a press beside the window all
 * end in close, which does nothing without a scene.
 */
#include "game/windows/TaskWindowControl.h"

#include "game/base/CommonManager.h"
#include "game/base/GamePaths.h"
#include "game/scene/Helpers.h"
#include "game/interface/WindowSupport.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Events.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

constexpr int escape_key = 27;

} // namespace

TaskWindowControl::TaskWindowControl(Scene* scene, std::string path) : scene_(scene), path_(std::move(path))
{
    // The holder takes the size from the layout node, with the whole layout as the default;
    // without layouts the window simply covers that whole size.
    if (windows_laid_out())
        holder_ = std::make_unique<quobel::PropertyControlHolder>(this, path_, manager, math::Point2<int>{0, 0},
                                                                  window_layout_size());
    else
        set_dimensions(window_layout_size());
    // Capturing this is enough because exit_ is a member, so the window owns the callback.
    exit_.set_on_click([this] { close(); });
}

TaskWindowControl::~TaskWindowControl() = default;

void TaskWindowControl::build_exit(const std::string& text_key)
{
    if (!windows_laid_out())
        return;
    exit_holder_ = std::make_unique<quobel::PropertyControlHolder>(&exit_, path_ + "/exit", manager);
    if (scene_ == nullptr)
        return;
    exit_.add_spot(gui::make_image_button_spot(path_ + "/exit/back", manager, make_scene_picture_loader(*scene_)), 0);
    // The extent is read before the text is added, so the back alone sets the size; the floor of 1
    // keeps an empty extent from giving a zero dimension.
    if (window_design_mode()) {
        const math::Point2<int> extent = exit_.extent();
        exit_holder_->set_dimensions({std::max(extent.x, 1), std::max(extent.y, 1)});
    }
    exit_.add_spot(gui::make_text_button_spot_with_text(window_text(text_key), path_ + "/exit/text", manager,
                                                        make_game_font_loader(*scene_)),
                   0);
}

void TaskWindowControl::build_title(const std::string& text_key)
{
    if (!windows_laid_out() || scene_ == nullptr)
        return;
    auto title = std::make_shared<gui::SpotsPanelTextSpot>(path_ + "/title/text", manager,
                                                           make_game_font_loader(*scene_));
    title->set_text(window_text(text_key));
    title->set_style(title_text_style_path());
    title->load();
    title_.add_spot(title);
}

void TaskWindowControl::close()
{
    if (scene_ != nullptr)
        run_close_screen(*scene_);
}

quobel::AcceptResult TaskWindowControl::accepts(const quobel::events::Event& event)
{
    return accept_all(event);
}

bool TaskWindowControl::press_closes(const math::Point2<int>& point)
{
    if (!background_)
        return true;
    // The image is tested in its own pixels: with the window at (100, 50), a press at (130, 70)
    // looks at pixel (30, 20).
    const math::Point2<int> own = absolute_position();
    return is_image_point_transparent(background_.get(), {point.x - own.x, point.y - own.y});
}

quobel::HandleResult TaskWindowControl::handle(const quobel::events::Event& event)
{
    if (event.handler() != nullptr)
        return false;
    // Only a pointer event over a HUD button is reported as not handled, yet a press there still
    // goes through the closing test below.
    bool handled = true;
    if (const auto* cursor = dynamic_cast<const quobel::CursorEvent*>(&event))
        handled = scene_ == nullptr || !on_hud_button(*scene_, cursor->position());
    if (const auto* press = dynamic_cast<const quobel::SelectPressEvent*>(&event)) {
        if (press_closes(press->position()))
            close();
    } else if (const auto* key = dynamic_cast<const quobel::KeyPressEvent*>(&event)) {
        if (key->key() == escape_key)
            close();
    }
    return handled;
}

} // namespace vanto::quobel_game::vor_lane
