/*
 * Turns the "spots" properties of a panel and its buttons into drawable spots and records which
 * button was clicked. load_layout stores the loaders, binds the properties and creates the
 * buttons; the bound updaters rebuild the panel or one button from the value they receive. Texts
 * and images supplied by the owner are looked up during that rebuild, which is why they have to be
 * set before load_layout. A click leaves the button's name in result_ and sets closed_; the box
 * does not remove itself, so the owner has to read both.
 */
#include "game_framework/screens/MessageBoxControl.h"

#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/ResourceLoaders.h"
#include "game_framework/gui/TextButtonSpot.h"

#include "quobel/ControlPropertyHolder.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Events.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"
#include "vanto/properties/PropertyValueSelecter.h"
#include "vanto/properties/ValueText.h"
#include "vanto/properties/ValueUpdater.h"

#include <algorithm>

namespace vanto::quobel_game::gui {

using properties::make_property_value_updater;

namespace {

// Registers the two words that build_panel and build_button_spots understand as the choices for
// the node's "spots"; does nothing when there is no registry.
void register_spot_kinds(const std::string& node)
{
    if (properties::PropertyValueSelecters* selecters = properties::property_value_selecters())
        selecters->add(node, "spots", properties::make_selecter_from_text("image; text", false, true, true));
}

} // namespace

MessageBoxControl::MessageBoxControl() = default;

MessageBoxControl::~MessageBoxControl()
{
    // The buttons leave the box before it goes.
    buttons_.clear();
}

void MessageBoxControl::load_layout(const std::string& path, const std::string& manager_id,
                                    const std::string& buttons, std::shared_ptr<BaseImageLoader> image_loader,
                                    std::shared_ptr<BaseFontLoader> font_loader, bool input_transparent)
{
    if (loaded_)
        return;
    loaded_ = true;
    // The loaders are stored before the first binding because the updaters hand them to the spots
    // they make.
    image_loader_ = std::move(image_loader);
    font_loader_ = std::move(font_loader);
    input_transparent_ = input_transparent;

    panel_holder_ = std::make_shared<quobel::QuobelPropertyHolder>(path + "/back_panel", manager_id);
    panel_holder_->text("spots", "",
                        make_property_value_updater<const std::string&>([this](const std::string& v) { build_panel(v); }));
    register_spot_kinds(panel_holder_->name());

    for (const std::string& name : properties::split_list(buttons)) {
        if (name.empty())
            continue;
        auto button = std::make_shared<ButtonWithSpots>();
        button->set_holder(std::make_shared<quobel::PropertyControlHolder>(button.get(), path + "/buttons/" + name,
                                                                             manager_id));
        // add_child gets a bare pointer; the shared one in buttons_ is what keeps the button alive
        // after this loop.
        add_child(button.get());
        button->set_on_click([this, name] { on_button(name); });
        buttons_[name] = button;
        // The updater holds the button weakly, as a shared pointer inside it would keep the button
        // alive for as long as the updater exists.
        const std::weak_ptr<ButtonWithSpots> weak = button;
        button->holder()->text("spots", "", make_property_value_updater<const std::string&>(
                                                [this, weak](const std::string& v) { build_button_spots(weak, v); }));
        register_spot_kinds(button->holder()->name());
    }
    if (buttons_.empty()) {
        // Nothing could ever close it, and it would swallow every cursor
        // event meanwhile.
        vanto::warning_log().line() << "message box " << path << ": no buttons, closed at once" << std::endl;
        closed_ = true;
        result_.clear();
    }
}

void MessageBoxControl::build_panel(const std::string& value)
{
    // Cleared first, so that a new value replaces the old spots instead of adding to them.
    panel_.clear();
    const std::string node = panel_holder_->name();
    const std::string manager = panel_holder_->manager_id();
    // Spots are drawn in list order, so a text listed after the image lies over it. The item word
    // is also the lookup key: only an image set under "image" and a text set under "text" are
    // used, and other words make no spot.
    for (const std::string& item : properties::split_list(value)) {
        const std::string spot_node = node + "/" + item;
        if (item == "image") {
            const auto it = images_.find(item);
            panel_.add_spot(it != images_.end() ? make_image_spot_with_image(it->second, spot_node, manager, image_loader_)
                                                : make_image_spot(spot_node, manager, image_loader_));
        } else if (item == "text") {
            const auto it = texts_.find(item);
            panel_.add_spot(it != texts_.end() ? make_text_spot_with_text(it->second, spot_node, manager, font_loader_)
                                               : make_text_spot(spot_node, manager, font_loader_));
        }
    }
}

void MessageBoxControl::build_button_spots(const std::weak_ptr<ButtonWithSpots>& weak, const std::string& value)
{
    // Empty once the button is gone; the value is then ignored.
    const std::shared_ptr<ButtonWithSpots> button = weak.lock();
    if (button == nullptr)
        return;
    button->remove_spots();
    const std::string node = button->holder()->name();
    const std::string manager = button->holder()->manager_id();
    for (const std::string& item : properties::split_list(value)) {
        const std::string spot_node = node + "/" + item;
        if (item == "image")
            button->add_spot(make_image_button_spot(spot_node, manager, image_loader_), 0);
        else if (item == "text")
            button->add_spot(make_text_button_spot(spot_node, manager, font_loader_), 0);
    }
}

math::Dimensions2<int> MessageBoxControl::dimensions()
{
    // Starting from zero turns the (INT_MIN, INT_MIN) extent of an empty panel into no size at
    // all. The result is the farthest reach to the right and down: a panel reaching (300, 120) and
    // a button at (250, 100) with extent (80, 40) give 330 x 140. Parts at negative coordinates do
    // not enlarge it.
    math::Dimensions2<int> size{0, 0};
    const math::Point2<int> panel = panel_.extent();
    size.width = std::max(size.width, panel.x);
    size.height = std::max(size.height, panel.y);
    for (const auto& [name, button] : buttons_) {
        const math::Point2<int> reach = button->position() + button->extent();
        size.width = std::max(size.width, reach.x);
        size.height = std::max(size.height, reach.y);
    }
    return size;
}

void MessageBoxControl::on_button(const std::string& name)
{
    // There is no check for an earlier click, so until the owner acts on is_closed() a further
    // click replaces the result.
    result_ = name;
    closed_ = true;
}

quobel::AcceptResult MessageBoxControl::accepts(const quobel::events::Event& event)
{
    // Cursor events are accepted even when the box is input-transparent; handle then leaves them
    // untaken.
    return dynamic_cast<const quobel::events::CursorEvent*>(&event) != nullptr;
}

quobel::HandleResult MessageBoxControl::handle(const quobel::events::Event& event)
{
    return event.handler() == nullptr && !input_transparent_ &&
           dynamic_cast<const quobel::events::CursorEvent*>(&event) != nullptr;
}

// The panel is no child control, so the box passes the frame time and the drawing on to it here.
void MessageBoxControl::on_update(float dt) { panel_.update(dt); }

void MessageBoxControl::on_draw(Kivo::Graphics& g) { panel_.draw(g); }

} // namespace vanto::quobel_game::gui
