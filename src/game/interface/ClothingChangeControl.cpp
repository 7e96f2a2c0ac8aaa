/*
 * Steps the hero's clothing parts with arrow buttons and draws the resulting picture. The
 * constructor finds the hero through the catalogue's scene and binds the layout, whose part list
 * set_parts turns into a pair of arrows for each usable part. A click goes through on_left or
 * on_right to change_part, which works out the present state from the catalogue's worn and owned
 * lists or, with nothing worn, from the picture. wear, show_set and apply_colors then write to the
 * catalogue and the picture, which hold the state between steps.
 */
#include "game/interface/ClothingChangeControl.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "game/base/Options.h"
#include "game/catalogues/ClothingsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/interface/SkinLookups.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/NamedProperties.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "vanto/properties/ValueUpdater.h"
#include "vanto/util/Text.h"

#include <algorithm>
#include <limits>

namespace vanto::quobel_game::vor_lane {

namespace {

// The parts that may show no item at all.
bool may_be_bare(const std::string& part)
{
    return part == "hat" || part == "pillow";
}

// Stands for no set in the picture's unsigned numbering; as a signed 32-bit value it is the -1
// that change_part tests for.
constexpr std::uint32_t no_set = std::numeric_limits<std::uint32_t>::max();

} // namespace

std::int32_t clothing_item_set(const std::string& item)
{
    int number = 0;
    if (!parse_trailing_number(item, &number) || number < 1)
        return -1;
    return number - 1;
}

ChangeClothingControl::ChangeClothingControl(ClothingsSceneObject& clothings, std::string group,
                                             const std::string& layout_path, const std::string& manager_id)
    : clothings_(clothings), group_(std::move(group)), layout_path_(layout_path), manager_id_(manager_id)
{
    // A borrowed pointer that stays null when the catalogue's scene is not a Scene; image and
    // base_set test it before use.
    if (const Scene* scene = dynamic_cast<const Scene*>(clothings.scene()))
        hero_ = scene->hero().get();
    if (quobel::PropertyManagers::find_by_id(manager_id) == nullptr)
        return;
    holder_ = std::make_unique<quobel::QuobelPropertyHolder>(layout_path, manager_id);
    set_size(holder_->get_dimensions(
        "dimensions", {500, 500},
        properties::make_property_value_updater<math::Dimensions2<int>>(
            [this](math::Dimensions2<int> size) { set_size(size); })));
    const math::Point2<int> centre = holder_->get_point("center_subject_image_pos", {0, 0});
    holder_->text("parts", "",
                  properties::make_property_value_updater<const std::string&>(
                      [this](const std::string& list) { set_parts(list); }));
    // Centred once, from the picture's size at this moment: a centre x of 250 and a width of 101
    // give 250 - 50 = 200. on_draw reuses the result.
    if (SubjectImage* picture = image()) {
        if (const std::shared_ptr<Kivo::Image> drawn = picture->create_image())
            image_position_ = {centre.x - drawn->GetWidth() / 2, centre.y - drawn->GetHeight() / 2};
    }
}

ChangeClothingControl::~ChangeClothingControl()
{
    // The updaters bound in the constructor capture this, so the holder goes before the parts they
    // would rebuild.
    holder_.reset();
    parts_.clear();
}

SubjectImage* ChangeClothingControl::image() const
{
    return hero_ ? hero_->image.get() : nullptr;
}

const ChangeClothingControl::PartData* ChangeClothingControl::find_part(const std::string& name) const
{
    for (const auto& part : parts_)
        if (part->name == name)
            return part.get();
    return nullptr;
}

void ChangeClothingControl::set_size(const math::Dimensions2<int>& dimensions)
{
    set_dimensions(dimensions);
}

void ChangeClothingControl::set_parts(const std::string& list)
{
    parts_.clear();
    SubjectImage* picture = image();
    if (picture == nullptr)
        return;
    std::shared_ptr<BaseImageLoader> images;
    if (const Scene* scene = dynamic_cast<const Scene*>(clothings_.scene()))
        images = make_scene_image_loader(*scene);
    const bool design = design_mode_value.value();
    for (const std::string& name : split_list(list)) {
        if (name.empty() || picture->part_set_count(name) == 0)
            continue;
        const bool changeable = is_part_changeable(name);
        // Held by pointer because add_child receives the buttons' addresses, which must not move
        // when parts_ grows.
        auto part = std::make_shared<PartData>();
        part->name = name;
        const auto make_arrow = [&](gui::ButtonWithSpots& button, std::shared_ptr<quobel::PropertyControlHolder>& holder,
                                    const char* side, void (ChangeClothingControl::*click)(const std::string&)) {
            const std::string path = layout_path_ + "/" + name + side;
            holder = std::make_shared<quobel::PropertyControlHolder>(&button, path, manager_id_);
            button.set_holder(holder);
            button.add_spot(gui::make_image_button_spot(path + "/back", manager_id_, images), 0);
            // Measured between the two spots, so the icon has no part in the design size.
            if (design) {
                const math::Point2<int> extent = button.extent();
                holder->set_dimensions({extent.x, extent.y});
            }
            button.add_spot(gui::make_image_button_spot(path + "/icon", manager_id_, images), 0);
            // name and click are captured by value, as the handler outlives this loop step.
            button.set_on_click([this, name, click] { (this->*click)(name); });
            add_child(&button);
            if (!changeable)
                button.disable();
        };
        make_arrow(part->left, part->left_holder, "_left", &ChangeClothingControl::on_left);
        make_arrow(part->right, part->right_holder, "_right", &ChangeClothingControl::on_right);
        parts_.push_back(std::move(part));
    }
}

bool ChangeClothingControl::is_part_changeable(const std::string& part) const
{
    // One owned item is enough to step to. A part that may be bare also qualifies without one, as
    // long as the hero's own look has a set to alternate with nothing.
    std::vector<std::string> items;
    clothings_.clothings_of_sub_group(part, group_, items);
    for (const std::string& item : items)
        if (clothings_.has_clothing(group_, item))
            return true;
    return may_be_bare(part) && base_set(part) != -1;
}

std::int32_t ChangeClothingControl::base_set(const std::string& part) const
{
    std::int32_t set = -1;
    if (hero_ == nullptr || !hero_->atelie_part_set(part, set))
        return -1;
    return set;
}

void ChangeClothingControl::show_set(const std::string& part, std::int32_t set)
{
    if (SubjectImage* picture = image())
        picture->set_part_set(part, set < 0 ? no_set : static_cast<std::uint32_t>(set));
}

void ChangeClothingControl::apply_colors(const std::string& part, const std::string& item)
{
    const std::int32_t index = clothings_.owned_index(group_, item);
    SubjectImage* picture = image();
    if (index < 0 || picture == nullptr)
        return;
    picture->set_part_colors(part, clothings_.owned_colors(group_, static_cast<std::uint32_t>(index)));
}

bool ChangeClothingControl::wear(const std::string& part, const std::string& item)
{
    // Checked before put_on, so an unusable name leaves both the catalogue and the picture
    // untouched.
    const std::int32_t set = clothing_item_set(item);
    if (set < 0)
        return false;
    clothings_.put_on(group_, item);
    show_set(part, set);
    apply_colors(part, item);
    return true;
}

// Moves one place through a ring: the own look, the owned items in order, then bare for parts that
// allow it. With two hats owned and a set for the own look, steps forward from that look show the
// first hat, the second, nothing and the own look again; steps backward run the other way round. A
// worn item fixes the place; with none worn, the picture tells the own look from bare.
void ChangeClothingControl::change_part(const std::string& part, int direction)
{
    const auto of_part = [&](const std::string& item) {
        ClothingDataProp const* record = clothings_.find_clothing(group_, item);
        return record != nullptr && record->sub_group == part;
    };
    std::string worn;
    for (std::uint32_t i = 0; i < clothings_.worn_count(group_); ++i)
        if (of_part(clothings_.worn_at(group_, i)))
            worn = clothings_.worn_at(group_, i);
    std::vector<std::string> owned;
    for (std::uint32_t i = 0; i < clothings_.owned_count(group_); ++i)
        if (of_part(clothings_.owned_at(group_, i)))
            owned.push_back(clothings_.owned_at(group_, i));
    const auto found = worn.empty() ? owned.end() : std::find(owned.begin(), owned.end(), worn);
    const std::int64_t size = static_cast<std::int64_t>(owned.size());

    if (clothings_.owned_count(group_) > 0 && found != owned.end()) {
        // Signed, so that stepping back from index 0 gives -1 and not a huge index.
        const std::int64_t current = found - owned.begin();
        const std::int64_t next = current + direction;
        if (next >= 0 && next < size) {
            // An item whose name gives no set changes nothing: the worn
            // item stays on.
            wear(part, owned[static_cast<std::size_t>(next)]);
        } else if (next >= size && may_be_bare(part)) {
            // found points into the local copy of the names, so it stays valid while the catalogue
            // changes.
            clothings_.take_off(group_, *found);
            show_set(part, -1);
        } else {
            // Reached backwards from the first item, and forwards from the last for a part that
            // cannot be bare.
            clothings_.take_off(group_, *found);
            show_set(part, base_set(part));
        }
        return;
    }

    SubjectImage* picture = image();
    // No worn item gives a place in the owned list here, so the picture decides. A missing picture
    // counts as a bare part.
    const std::int32_t shown = picture ? picture->get_part_set(part) : -1;
    // From bare, backwards leads to the last item and forwards to the own look, or straight to the
    // first item when the own look has no set.
    if (shown == -1) {
        const std::int32_t base = base_set(part);
        if (owned.empty())
            show_set(part, base);
        else if (direction < 0)
            wear(part, owned.back());
        else if (base == -1)
            wear(part, owned.front());
        else
            show_set(part, base);
        return;
    }
    // The own look is showing: forwards leads to the first item, backwards to bare or, where that
    // is not allowed, to the last item.
    if (direction >= 0 && !owned.empty())
        wear(part, owned.front());
    else if (may_be_bare(part))
        show_set(part, -1);
    else if (!owned.empty())
        wear(part, owned.back());
}

void ChangeClothingControl::on_left(const std::string& part)
{
    change_part(part, -1);
    if (on_part_changed)
        on_part_changed(part);
}

void ChangeClothingControl::on_right(const std::string& part)
{
    change_part(part, +1);
    if (on_part_changed)
        on_part_changed(part);
}

void ChangeClothingControl::on_draw(Kivo::Graphics& graphics)
{
    SubjectImage* picture = image();
    if (picture == nullptr)
        return;
    if (const std::shared_ptr<Kivo::Image> drawn = picture->create_image())
        graphics.DrawImage(drawn.get(), image_position_.x, image_position_.y);
}

} // namespace vanto::quobel_game::vor_lane
