#include "game/shops/ClothingButtonsControl.h"

#include "game/base/CommonManager.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/catalogues/ClothingsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/hud/HudSupport.h"
#include "game/interface/ColourCustomizer.h"
#include "game/scene/Helpers.h"
#include "game/scene/Scene.h"
#include "game/shops/ClothingGroupsControl.h"
#include "game/shops/ClothingShopCartControl.h"
#include "game/shops/SelectedClothingsControl.h"
#include "game/interface/ShopSupport.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/screens/GameResourceLoaders.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "quobel/AppPaths.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"
#include "vanto/properties/ValueUpdater.h"
#include "vanto/util/Text.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string clothing_layout_key = "clothing";
const std::string movers_path = "root/common/arrive_controllers/common";
constexpr std::uint32_t clothing_preset_count = 4;

const char* const mover_names[] = {"shop_cart_control",      "groups_control",       "selected_clothings_control",
                                   "remove_clothing_button", "edit_clothing_button", "buy_button"};

} // namespace

// --- The hero's picture ------------------------------------------------------------

math::Point2<int> ClothingButtonsControl::SubjectDrawerControl::picture_position() const
{
    const math::Point2<int> at = owner_.selected().position();
    const math::Point2<int> home = owner_.selected_home_pos();
    const math::Point2<int> pos = owner_.subject_pos();
    return {pos.x + at.x - home.x, pos.y + at.y - home.y};
}

void ClothingButtonsControl::SubjectDrawerControl::on_draw(Kivo::Graphics& graphics)
{
    vanto::ScopeProfiler scope("ClothingButtonsControl::SubjectDrawerControl::on_draw");
    SubjectImage* image = owner_.hero_image();
    if (image == nullptr)
        return;
    if (const std::shared_ptr<Kivo::Image> drawn = image->create_image()) {
        const math::Point2<int> at = picture_position();
        graphics.DrawImage(drawn.get(), at.x, at.y);
    }
}

// --- The screen --------------------------------------------------------------------

ClothingButtonsControl::ClothingButtonsControl(Scene* scene, std::string building)
    : BuildingContentControl(scene, std::move(building), clothing_layout_key), path_(game_screen_layout_path(clothing_layout_key))
{
    set_dimensions({1024, 768});
    if (!has_property_manager(manager) || scene == nullptr)
        return;
    holder_ = std::make_unique<quobel::QuobelPropertyHolder>(path_, manager);
    groups_ = std::make_shared<ClothingGroupsControl>(*this, path_ + "/groups");
    shop_cart_ = std::make_shared<ShopCartControl>(*this, path_ + "/shop_cart");
    selected_ = std::make_shared<SelectedClothingsControl>(*this, path_ + "/selected_clothings");
    selected_home_pos_ = selected_->position();
    subject_drawer_ = std::make_shared<SubjectDrawerControl>(*this);
    customizer_ = std::make_shared<ColorCustomizerControl>(get_game_resources(*scene), manager,
                                                          "root/gui/color_customizer");
    customizer_holder_ =
        std::make_unique<quobel::PropertyControlHolder>(customizer_.get(), path_ + "/color_customizer", manager);

    subject_pos_ = holder_->get_point("subject_pos", subject_pos_,
                                      properties::make_property_value_updater<math::Point2<int>>(
                                          [this](math::Point2<int> point) { subject_pos_ = point; }));
    shop_cart_initial_pos_ = holder_->get_point("shop_cart_initial_pos", shop_cart_initial_pos_);

    remove_button_ = std::make_shared<gui::ButtonWithSpots>();
    edit_clothing_button_ = std::make_shared<gui::ButtonWithSpots>();
    buy_button_ = std::make_shared<gui::ButtonWithSpots>();
    build_button(*remove_button_, "/remove_clothing", skin_text("root/buttons/@remove_clothing"));
    remove_button_->set_on_click([this] { remove_current(); });
    build_button(*edit_clothing_button_, "/edit_clothing", skin_text("root/buttons/@edit_clothing"));
    edit_clothing_button_->set_on_click([this] { on_edit_clothing(); });
    build_button(edit_button_, "/edit", skin_text("root/color_customizer/@edit"));
    edit_button_.set_on_click([this] { open_palettes(); });
    build_button(apply_button_, "/edit_color_apply", skin_text("root/color_customizer/@apply"));
    apply_button_.set_on_click([this] { apply_color_edit(); });
    build_button(cancel_button_, "/edit_color_cancel", skin_text("root/color_customizer/@cancel"));
    cancel_button_.set_on_click([this] { cancel_color_edit(); });
    build_button(set_default_button_, "/set_color_default", skin_text("root/color_customizer/@set_as_default"));
    set_default_button_.set_on_click([this] { set_color_as_default(); });
    build_button(save_png_button_, "/save_png_part", widen("\xdd\xea\xf1\xef\xee\xf0\xf2 \xf7\xe0\xf1\xf2\xe8 \xe2 PNG"));
    save_png_button_.set_on_click([this] { export_part_pngs(); });
    build_button(export_psd_button_, "/export_to_psd", widen("\xdd\xea\xf1\xef\xee\xf0\xf2 \xe2 PSD"));
    export_psd_button_.set_on_click([this] { export_psd(); });
    buy_button_->set_on_click([this] { buy(); });

    for (quobel::Control* child :
         std::initializer_list<quobel::Control*>{shop_cart_.get(), groups_.get(), selected_.get(), subject_drawer_.get(),
                                                 customizer_.get(), &edit_button_, &apply_button_, &cancel_button_,
                                                 &set_default_button_, &save_png_button_, &export_psd_button_,
                                                 buy_button_.get(), remove_button_.get(), edit_clothing_button_.get()})
        add_child(child);
    customizer_->hide();
    edit_button_.hide();
    apply_button_.hide();
    cancel_button_.hide();
    set_default_button_.hide();
    if (!design_mode_value.value()) {
        save_png_button_.hide();
        export_psd_button_.hide();
    }
    buy_button_->hide();
    subject_drawer_->set_dimensions(dimensions());

    // Everything waits at its hidden place until the first try-on: the cart
    // and the groups together at the cart's initial place, the selection
    // side beyond the screen's right edge.
    movers_ = std::make_unique<MoveControlsController>(movers_path, manager);
    const int width = dimensions().width;
    const math::Point2<int> cart_at = shop_cart_->position();
    const math::Point2<int> lift{shop_cart_initial_pos_.x - cart_at.x, shop_cart_initial_pos_.y - cart_at.y};
    const auto add = [this](const char* name, quobel::Control* control, math::Point2<int> hidden) {
        movers_->add_control(name, control, control->position(), hidden);
        control->set_position(hidden);
    };
    const auto beyond = [&](const quobel::Control& control) {
        return math::Point2<int>{control.position().x + width - subject_pos_.x, control.position().y};
    };
    add(mover_names[0], shop_cart_.get(), shop_cart_initial_pos_);
    add(mover_names[1], groups_.get(), {groups_->position().x + lift.x, groups_->position().y + lift.y});
    add(mover_names[2], selected_.get(), beyond(*selected_));
    add(mover_names[3], remove_button_.get(), beyond(*remove_button_));
    add(mover_names[4], edit_clothing_button_.get(), beyond(*edit_clothing_button_));
    refresh_buy_button();
    add(mover_names[5], buy_button_.get(), beyond(*buy_button_));
}

ClothingButtonsControl::~ClothingButtonsControl()
{
    if (!holder_)
        return;
    restore_look();
    movers_.reset();
    customizer_holder_.reset();
    for (quobel::Control* child :
         std::initializer_list<quobel::Control*>{shop_cart_.get(), groups_.get(), selected_.get(), subject_drawer_.get(),
                                                 customizer_.get(), &edit_button_, &apply_button_, &cancel_button_,
                                                 &set_default_button_, &save_png_button_, &export_psd_button_,
                                                 buy_button_.get(), remove_button_.get(), edit_clothing_button_.get()})
        child->detach();
}

void ClothingButtonsControl::build_button(gui::ButtonWithSpots& button, const std::string& node,
                                          const std::u16string& text)
{
    const std::string path = path_ + node;
    auto holder = std::make_shared<quobel::PropertyControlHolder>(&button, path, manager);
    button.set_holder(holder);
    button.add_spot(gui::make_image_button_spot(path + "/back", manager, image_loader()), 0);
    button.add_spot(gui::make_text_button_spot_with_text(text, path + "/text", manager, font_loader()), 0);
    if (design_mode_value.value()) {
        const math::Point2<int> extent = button.extent();
        holder->set_dimensions({extent.x, extent.y});
    }
}

HeroSceneObject* ClothingButtonsControl::hero() const
{
    return scene() != nullptr ? scene()->hero().get() : nullptr;
}

SubjectImage* ClothingButtonsControl::hero_image() const
{
    HeroSceneObject* h = hero();
    return h != nullptr ? h->image.get() : nullptr;
}

ClothingsSceneObject* ClothingButtonsControl::clothings() const
{
    return scene() != nullptr ? scene()->clothings().get() : nullptr;
}

const ClothingDataProp* ClothingButtonsControl::find_item(const std::string& item) const
{
    ClothingsSceneObject* catalogue = clothings();
    return catalogue != nullptr ? catalogue->find_clothing(building_name(), item) : nullptr;
}

float ClothingButtonsControl::price_of(const std::string& item) const
{
    const ClothingDataProp* record = find_item(item);
    if (record == nullptr)
        return 0.0f;
    // The whole price every shop of the town shows and charges.
    HeroSceneObject* h = hero();
    return static_cast<float>(whole_price(h != nullptr ? h->discounted_price(record->price, building_name())
                                                       : record->price));
}

std::int32_t ClothingButtonsControl::item_set(const ClothingDataProp& item) const
{
    int number = 0;
    if (!vanto::parse_trailing_number(item.name, &number) || number < 1)
        return -1;
    const SubjectImage* image = hero_image();
    const auto set = static_cast<std::uint32_t>(number - 1);
    if (image == nullptr || set >= image->part_set_count(item.sub_group))
        return -1;
    return static_cast<std::int32_t>(set);
}

std::shared_ptr<BaseImageLoader> ClothingButtonsControl::image_loader() const
{
    return make_scene_image_loader(*scene());
}

std::shared_ptr<BaseFontLoader> ClothingButtonsControl::font_loader() const
{
    return gui::make_font_loader(get_game_resources(*scene()));
}

void ClothingButtonsControl::item_icon_images(const std::string& item, std::shared_ptr<Kivo::Image>& normal,
                                              std::shared_ptr<Kivo::Image>& active,
                                              std::shared_ptr<Kivo::Image>& selected) const
{
    const SubjectImage* image = hero_image();
    const std::string base =
        "gui/icons/clothings/" + (image != nullptr ? image->set_name() : std::string()) + "/" + item;
    state_icon_images(*scene(), base + "_normal", base + "_active", base + "_selected", normal, active, selected);
}

void ClothingButtonsControl::dress_item_button(gui::ButtonWithSpots& button, const std::string& skin,
                                               const std::string& item, bool current, float price) const
{
    button.remove_spots();
    const std::shared_ptr<BaseImageLoader> images = image_loader();
    button.add_spot(gui::make_image_button_spot(skin + (current ? "/selected_back" : "/back"), manager, images), 0);
    std::shared_ptr<Kivo::Image> normal, active, selected;
    item_icon_images(item, normal, active, selected);
    button.add_spot(gui::make_image_button_spot_with_images(normal, active, selected, normal, skin + "/icon", manager,
                                                            images),
                    0);
    button.add_spot(
        gui::make_text_button_spot_with_text(float_price_text(price), skin + "/price_text", manager, font_loader()), 0);
}

void ClothingButtonsControl::try_on(const std::string& item)
{
    vanto::ScopeProfiler scope("ClothingButtonsControl::try_on");
    if (!movers_)
        return;
    for (const char* name : mover_names)
        movers_->show(name);
    const ClothingDataProp* record = find_item(item);
    SubjectImage* image = hero_image();
    if (record == nullptr || image == nullptr || !vanto::parse_trailing_number(item))
        return;
    cancel_color_edit();
    image->set_preview(true);
    // A number that is no set of the part (0 among them) is taken off: the
    // part gets its saved look back and the sub-group leaves the selection.
    const std::int32_t set = item_set(*record);
    if (set >= 0) {
        image->set_part_set(record->sub_group, static_cast<std::uint32_t>(set));
        selected_->add_clothing(item);
    } else {
        selected_->remove_clothing(item);
    }
    refresh_buy_button();
}

void ClothingButtonsControl::refresh_buy_button()
{
    if (!selected_)
        return;
    const math::Point2<int> kept = buy_button_->position();
    const bool built = !buy_button_->spots().empty();
    const std::string path = path_ + "/buy_button";
    buy_button_->set_holder(std::make_shared<quobel::PropertyControlHolder>(buy_button_.get(), path, manager));
    if (built)
        buy_button_->set_position(kept);
    buy_button_->remove_spots();
    buy_button_->add_spot(gui::make_image_button_spot(path + "/back", manager, image_loader()), 0);
    buy_button_->add_spot(gui::make_image_button_spot(path + "/icon", manager, image_loader()), 0);
    buy_button_->add_spot(gui::make_text_button_spot(path + "/text", manager, font_loader()), 0);
    const int total = round_to_int(selected_->total_price());
    buy_button_->add_spot(gui::make_text_button_spot_with_text(price_text(std::max(total, 0)), path + "/price",
                                                               manager, font_loader()),
                          0);
    // A selection that costs nothing is not sold.
    buy_button_->set_visible(edit_part_.empty() && total > 0);
}

void ClothingButtonsControl::buy()
{
    vanto::ScopeProfiler scope("ClothingButtonsControl::buy");
    HeroSceneObject* h = hero();
    SubjectImage* image = hero_image();
    ClothingsSceneObject* catalogue = clothings();
    if (h == nullptr || image == nullptr || catalogue == nullptr || !selected_ || selected_->entries().empty())
        return;
    const float total = selected_->total_price();
    if (h->money() - total < 0.0f) {
        show_message(skin_text("root/common/@not_enough_money"));
        return;
    }
    show_message(u"");
    // Every entry is bought, one the hero owns already too: it is recorded
    // again with the colours the picture shows.
    for (const std::shared_ptr<SelectedClothingsControl::ButtonData>& entry : selected_->entries()) {
        PartColors colors;
        image->get_part_colors(entry->sub_group, colors);
        catalogue->add_owned(entry->name, building_name(), colors);
        catalogue->put_on(building_name(), entry->name);
        dispatch_action(*scene(), ItemEventAction(clothing_buyed_id, building_name(), entry->name));
    }
    h->params.morale = std::min(h->params.morale + catalogue->morale_bonus(), h->max_morale());
    h->set_money(h->money() - total);
    dispatch_action(*scene(), make_money_spent_action(building_name(), total));
    image->set_preview(false);
    image->clear_saved_parts();
    selected_->clear_after_purchase();
    restore_look();
}

void ClothingButtonsControl::remove_current()
{
    if (!selected_ || selected_->current().empty())
        return;
    selected_->remove_clothing(selected_->current());
    shop_cart_->show_sub_group(groups_->current_group());
}

void ClothingButtonsControl::restore_look()
{
    cancel_color_edit();
    if (SubjectImage* image = hero_image())
        image->apply_parts();
}

// --- Colour editing ----------------------------------------------------------------

void ClothingButtonsControl::on_edit_clothing()
{
    if (!selected_ || selected_->current().empty())
        return;
    // A second start ends the open edit as a cancel does first.
    cancel_color_edit();
    start_color_edit(selected_->current());
    if (edit_part_.empty())
        return;
    remove_button_->hide();
    edit_clothing_button_->hide();
}

void ClothingButtonsControl::start_color_edit(const std::string& item)
{
    const ClothingDataProp* record = find_item(item);
    SubjectImage* image = hero_image();
    int number = 0;
    if (record == nullptr || image == nullptr || !customizer_ || !vanto::parse_trailing_number(item, &number) ||
        number < 1)
        return;
    edit_part_ = record->sub_group;
    edit_item_ = item;
    edit_set_ = number - 1;
    start_colors_.clear();
    image->get_part_colors(edit_part_, start_colors_);
    edit_colors_ = start_colors_;

    customizer_->clear_colors();
    // A preset the data lacks is left out; the first found is the current.
    bool first = true;
    for (std::uint32_t k = 0; k < clothing_preset_count; ++k) {
        const PartColors defaults = image->get_default_colors(edit_part_, static_cast<std::uint32_t>(edit_set_), k);
        if (defaults.empty())
            continue;
        ColorEntries entries;
        for (const PartColor& color : defaults)
            entries.push_back({"", color});
        customizer_->set_colors(entries, first);
        first = false;
    }
    if (first && !start_colors_.empty()) {
        ColorEntries entries;
        for (const PartColor& color : start_colors_)
            entries.push_back({"", color});
        customizer_->set_colors(entries, true);
    }
    ColorEntries current = customizer_->colors;
    for (std::size_t i = 0; i < current.size() && i < start_colors_.size(); ++i)
        current[i].color = start_colors_[i];
    customizer_->update_colors(current);

    customizer_->set_visible(true);
    apply_button_.set_visible(true);
    cancel_button_.set_visible(true);
    buy_button_->hide();
}

void ClothingButtonsControl::open_palettes()
{
    if (customizer_)
        customizer_->select_color();
}

void ClothingButtonsControl::close_edit()
{
    edit_part_.clear();
    edit_item_.clear();
    edit_set_ = -1;
    edit_colors_.clear();
    start_colors_.clear();
    customizer_->hide();
    apply_button_.hide();
    cancel_button_.hide();
    set_default_button_.hide();
    refresh_buy_button();
    const bool current = !selected_->current().empty();
    remove_button_->set_visible(current);
    edit_clothing_button_->set_visible(current);
}

void ClothingButtonsControl::apply_color_edit()
{
    if (!customizer_)
        return;
    close_edit();
}

void ClothingButtonsControl::cancel_color_edit()
{
    if (!customizer_)
        return;
    if (!edit_part_.empty())
        if (SubjectImage* image = hero_image())
            image->set_part_colors(edit_part_, start_colors_);
    close_edit();
}

void ClothingButtonsControl::set_color_as_default()
{
    SubjectImage* image = hero_image();
    if (!customizer_ || image == nullptr || edit_part_.empty() || customizer_->current_set() < 0)
        return;
    PartColors colors;
    for (const ColorEntry& entry : customizer_->colors)
        colors.push_back(entry.color);
    image->set_default_colors(edit_part_, static_cast<std::uint32_t>(edit_set_),
                              static_cast<std::uint32_t>(customizer_->current_set()), colors);
    const std::string item = edit_item_;
    const PartColors before = start_colors_;
    start_color_edit(item);
    start_colors_ = before;
}

void ClothingButtonsControl::export_psd()
{
    const SubjectImage* image = hero_image();
    if (image == nullptr)
        return;
    last_export_ = quobel::user_data_path("exported/" + image->set_name() + ".psd");
    image->export_psd(last_export_);
}

void ClothingButtonsControl::export_part_pngs()
{
    const SubjectImage* image = hero_image();
    if (image == nullptr)
        return;
    last_export_ = quobel::user_data_path("exported/hero");
    image->export_png(last_export_);
}

void ClothingButtonsControl::on_update(float dt)
{
    BuildingContentControl::on_update(dt);
    if (!movers_)
        return;
    movers_->update(dt);
    const bool edit_open = !edit_part_.empty();
    if (edit_open) {
        // The picture follows the customizer; only the entries both lists
        // have are compared and copied.
        const ColorEntries& shown = customizer_->colors;
        bool changed = false;
        for (std::size_t i = 0; i < shown.size() && i < edit_colors_.size(); ++i) {
            if (part_colors_differ(shown[i].color, edit_colors_[i])) {
                edit_colors_[i] = shown[i].color;
                changed = true;
            }
        }
        if (changed)
            if (SubjectImage* image = hero_image())
                image->set_part_colors(edit_part_, edit_colors_);
        if (design_mode_value.value())
            set_default_button_.set_visible(customizer_->hue_slider().visible());
    }
    edit_button_.set_visible(customizer_->visible() && !customizer_->hue_slider().visible());
    const bool current = !customizer_->visible() && !selected_->current().empty();
    remove_button_->set_visible(current);
    edit_clothing_button_->set_visible(current);
}

} // namespace vanto::quobel_game::vor_lane
