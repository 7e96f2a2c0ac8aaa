/*
 * Shows the home upgrades of the current level as clickable buttons, charges the hero for the one
 * clicked and keeps the panel in step with the result. Construction binds the layout first and
 * then fills the panel, because the filling depends on whether a layout was found. A click changes
 * the hero's money and the scene's upgrade object at once but merely marks the panel as outdated;
 * the next update rebuilds the buttons and the counting line from the scene. A separate function
 * builds the tooltip for a disabled home function.
 */
#include "game/building_screens/home/UpgradeControl.h"

#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/interface/SkinLookups.h"
#include "game/scene/Scene.h"
#include "game/interface/ShopScreenParts.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/resources/GameResources.h"

#include "framework/display/Image.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/utils.h"
#include "vanto/properties/ValueUpdater.h"

#include <algorithm>
#include <cmath>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string dom = "dom";

// The price a button shows and the hero pays: the hero's price at "dom",
// a whole number.
float upgrade_price(const HeroSceneObject* hero, float price)
{
    // Without a hero there is no discount, and the plain price is made whole instead. A button can
    // still show that price, while a click without a hero returns before paying.
    return static_cast<float>(whole_price(hero ? hero->discounted_price(price, dom) : price));
}

} // namespace

HomeScreenControl::UpgradeControl::UpgradeControl(HomeScreenControl& host, const std::string& layout_path,
                                                  const std::string& manager_id)
    : home_screen_(host), path_(layout_path), manager_(manager_id)
{
    const quobel::PropertyManagers* managers = quobel::PropertyManagers::instance();
    // An unregistered manager leaves holder_ null, which rebuild_buttons takes as "no layout": the
    // buttons and their click handlers are still made but get no spots, and the info text is built
    // without being drawn.
    if (managers != nullptr && managers->find(manager_) != nullptr) {
        holder_ = std::make_unique<quobel::QuobelPropertyHolder>(path_, manager_);
        holder_->text("background", "",
                      vanto::properties::make_property_value_updater<const std::string&>(
                          [this](const std::string& image) { on_background_changed(image); }));
    }
    rebuild_buttons();
    if (home_screen_.scene() != nullptr)
        shop_parts::add_title(title_, *home_screen_.scene(), path_ + "/title/text", "root/screens/titles/@home_upgrade");
}

HomeScreenControl::UpgradeControl::~UpgradeControl()
{
    // The parent got raw pointers through add_child while buttons_ shares the ownership, so the
    // buttons leave the parent before their shared pointers are dropped.
    for (const std::shared_ptr<gui::ButtonWithSpots>& button : buttons_)
        button->detach();
}

void HomeScreenControl::UpgradeControl::on_background_changed(const std::string& image)
{
    // An empty name or a missing scene drops the former image, and on_draw then paints no
    // background.
    back_image_ = home_screen_.scene() != nullptr && !image.empty() ? home_screen_.scene()->scene_image(image) : nullptr;
}

void HomeScreenControl::UpgradeControl::rebuild_buttons()
{
    for (const std::shared_ptr<gui::ButtonWithSpots>& button : buttons_)
        button->detach();
    // The old content goes before the upgrade object is checked, so a panel without a scene ends
    // up empty instead of keeping stale buttons.
    buttons_.clear();
    button_items_.clear();
    info_.clear();
    info_text_.clear();
    Scene* scene = home_screen_.scene();
    const HomeUpgradeSceneObject* upgrades = scene ? scene->home_upgrade().get() : nullptr;
    if (upgrades == nullptr)
        return;
    // The level counts from zero, while the names of nodes, icons and texts count from one: level
    // 0 uses "level_1".
    const std::string level = "level_" + std::to_string(static_cast<long long>(upgrades->level()) + 1);
    const std::vector<std::string>& names = upgrades->item_names();
    const bool laid_out = holder_ != nullptr;
    const std::shared_ptr<BaseImageLoader> images = make_scene_image_loader(*scene);
    const std::shared_ptr<BaseFontLoader> fonts = shop_parts::font_loader(*scene);
    unsigned bought = 0;
    for (const std::string& name : names) {
        const bool upgraded = upgrades->is_upgraded(name);
        const HomeUpgradeSceneObject::UpgradeItemDataProp* record = upgrades->find_upgrade(name);
        auto button = std::make_shared<gui::ButtonWithSpots>();
        // Counted outside the layout branch, so that the info text is right without a layout too.
        if (upgraded)
            ++bought;
        if (laid_out) {
            const auto holder = std::make_shared<quobel::PropertyControlHolder>(
                button.get(), path_ + "/buttons/" + level + "/" + name, manager_);
            button->set_holder(holder);
            const std::string skin = path_ + "/button_skin" + (upgraded ? "_upgraded" : "");
            button->add_spot(gui::make_image_button_spot(skin + "/back", manager_, images), 0);
            // The layout editor shows the button as large as its back.
            if (design_mode_value.value()) {
                // A negative extent is raised to 0 before it reaches the holder: -1 by 40 becomes
                // 0 by 40.
                const math::Point2<int> extent = button->extent();
                holder->set_dimensions({std::max(extent.x, 0), std::max(extent.y, 0)});
            }
            const std::string icon = "gui/icons/home_upgrade/" + level + "/" + name;
            std::shared_ptr<Kivo::Image> normal = scene->scene_image(icon + "_normal");
            std::shared_ptr<Kivo::Image> active = scene->scene_image(icon + "_active");
            // Missing state images fall back along a chain. With just "_normal" present it also
            // serves as active and selected; with "_normal" and "_active" present, selected takes
            // the active one.
            if (!active)
                active = normal;
            std::shared_ptr<Kivo::Image> selected = scene->scene_image(icon + "_selected");
            if (!selected)
                selected = active;
            button->add_spot(
                gui::make_image_button_spot_with_images(normal, active, selected, normal, skin + "/icon", manager_, images),
                0);
            button->add_spot(gui::make_text_button_spot_with_text(skin_text("root/home_upgrades/@" + name),
                                                                  skin + "/text", manager_, fonts),
                             0);
            TextParams price;
            // A listed item without a record shows a price of 0 but cannot be bought, since
            // on_item_clicked returns when find_upgrade gives null.
            const float shown = record ? upgrade_price(scene->hero().get(), record->price) : 0.0f;
            set_text_param_wstring(price, u"%price%", shop_parts::decimal(static_cast<long long>(shown)));
            button->add_spot(gui::make_text_button_spot_with_text(skin_format("root/common/@price", price),
                                                                  skin + "/price", manager_, fonts),
                             0);
        }
        // The name is captured by value: the list it comes from belongs to the upgrade object and
        // may change when a level is completed, while this button lives on until the next rebuild.
        button->set_on_click([this, name] { on_item_clicked(name); });
        // The raw pointer is taken before the move below empties button. The two lists then grow
        // together, so button_items_[i] names the item of buttons_[i].
        add_child(button.get());
        buttons_.push_back(std::move(button));
        button_items_.push_back(name);
    }
    if (names.empty())
        return;
    TextParams counts;
    // With two of five items upgraded, the text gets 2 for %upgraded% and 5 for %total%.
    set_text_param_wstring(counts, u"%upgraded%", shop_parts::decimal(bought));
    set_text_param_wstring(counts, u"%total%", shop_parts::decimal(static_cast<long long>(names.size())));
    info_text_ = skin_format("root/home_upgrades_info/@" + level, counts);
    if (laid_out)
        info_.add_spot(gui::make_text_spot_with_text(info_text_, path_ + "/info/text", manager_, fonts));
}

void HomeScreenControl::UpgradeControl::on_item_clicked(const std::string& item)
{
    home_screen_.show_message({});
    Scene* scene = home_screen_.scene();
    HomeUpgradeSceneObject* upgrades = scene ? scene->home_upgrade().get() : nullptr;
    const std::shared_ptr<HeroSceneObject> hero = scene ? scene->hero() : nullptr;
    const HomeUpgradeSceneObject::UpgradeItemDataProp* record = upgrades ? upgrades->find_upgrade(item) : nullptr;
    // The order of the tests matters: a record implies that upgrades is not null, so is_upgraded
    // is reached with a valid pointer.
    if (record == nullptr || !hero || upgrades->is_upgraded(item))
        return;
    // The price is worked out anew at the click, so a discount that changed since the last rebuild
    // counts. Having exactly enough is accepted: 120 - 120 leaves 0 and passes, 119 - 120 is
    // refused with nothing changed.
    const float rest = hero->money() - upgrade_price(hero.get(), record->price);
    if (rest < 0.0f) {
        home_screen_.show_message(skin_text("root/common/@not_enough_money"));
        return;
    }
    hero->set_money(rest);
    // Both results follow a paid purchase: true means that it completed the level, false that the
    // level goes on. The item list is therefore read again inside, and an empty one means that
    // nothing is left to upgrade.
    if (upgrades->upgrade(item)) {
        if (upgrades->item_names().empty()) {
            home_screen_.on_back_clicked();
            home_screen_.show_message(skin_text("root/common/@all_upgrades_maked"));
        }
        shop_parts::dispatch(*scene, logic::BaseAction(home_upgrade_id));
        play_scene_sound("home_upgrade_complete", *scene);
    } else {
        play_scene_sound("home_upgrade", *scene);
    }
    // The rebuild has to wait for on_update. This method runs inside the click handler of a button
    // that rebuild_buttons would release, and item refers to the string kept in that handler.
    rebuild_pending_ = true;
}

quobel::AcceptResult HomeScreenControl::UpgradeControl::accepts(const quobel::events::Event& event)
{
    return dynamic_cast<const quobel::events::CursorEvent*>(&event) != nullptr;
}

quobel::HandleResult HomeScreenControl::UpgradeControl::handle(const quobel::events::Event& event)
{
    // An event that already has a handler is left alone. Otherwise the panel claims cursor events
    // within its bounds, including those that fall between the buttons.
    if (event.handler() != nullptr)
        return false;
    const auto* cursor = dynamic_cast<const quobel::CursorEvent*>(&event);
    return cursor != nullptr && inside(cursor->position());
}

void HomeScreenControl::UpgradeControl::on_update(float)
{
    if (!rebuild_pending_)
        return;
    // Cleared before the rebuild, so that a request raised while rebuilding would last until the
    // next update.
    rebuild_pending_ = false;
    rebuild_buttons();
}

void HomeScreenControl::UpgradeControl::on_draw(Kivo::Graphics& graphics)
{
    // The background is painted first because the info line and the title lie over it.
    if (back_image_)
        quobel::draw_image(back_image_.get(), &graphics, 0.0f, 0.0f);
    info_.draw(graphics);
    title_.draw(graphics);
}

std::shared_ptr<quobel::Tooltip> make_disabled_function_tooltip(Scene& scene, const std::string& function)
{
    const std::string path = "root/common/tooltips/common_tooltip";
    auto tooltip = std::make_shared<quobel::Tooltip>(path);
    auto content = std::make_shared<quobel::StaticText>();
    // The height starts at 0 and is left to fit_to_text, which therefore comes after the text and
    // the font are set.
    content->set_dimensions({512, 0});
    content->set_text(skin_text("root/common/@disabled_home_function_" + function));
    const std::shared_ptr<GameResources> resources = get_game_resources(scene);
    if (has_common_layout()) {
        quobel::QuobelPropertyHolder common(path, quobel::common_property_manager_id);
        if (resources)
            if (std::shared_ptr<Kivo::Image> frame = resources->get_image(common.text("frame_image", "")))
                tooltip->set_background(frame.get());
    }
    const quobel::PropertyManagers* managers = quobel::PropertyManagers::instance();
    // Colour and font come from the language's manager, apart from the frame in the common layout,
    // so either part can be absent on its own. Without a colour entry the text is white.
    if (managers != nullptr && managers->find(quobel::lang_property_manager_id) != nullptr) {
        quobel::QuobelPropertyHolder lang(path, quobel::lang_property_manager_id);
        content->set_color(lang.get_color("color", Kivo::Color(255, 255, 255, 255)));
        if (resources)
            if (std::shared_ptr<Kivo::Font> font = resources->get_font(lang.text("font", "")))
                content->set_font(font.get());
    }
    content->fit_to_text();
    tooltip->set_content(content);
    return tooltip;
}

} // namespace vanto::quobel_game::vor_lane
