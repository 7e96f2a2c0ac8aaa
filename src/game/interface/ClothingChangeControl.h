#pragma once

// The hero's picture with a left and a right arrow for every clothing part
// its layout names.  An arrow steps the part through the clothes of one
// group the hero owns for it, in purchase order, with the hero's own look
// of the part (and, for "hat" and "pillow", no item at all) at the ends of
// the cycle.  Each step puts an item on or takes it off through the
// clothing catalogue and changes the hero's picture, so the picture and
// the clothing bonuses change together.

#include "game_framework/gui/ButtonWithSpots.h"
#include "quobel/gui/Control.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel {
class PropertyControlHolder;
class QuobelPropertyHolder;
} // namespace vanto::quobel

namespace vanto::quobel_game::vor_lane {

class ClothingsSceneObject;
class HeroSceneObject;
class Scene;
class SubjectImage;

class ChangeClothingControl : public quobel::Control {
public:
    struct PartData {
        std::string name;
        gui::ButtonWithSpots left;
        gui::ButtonWithSpots right;
        std::shared_ptr<quobel::PropertyControlHolder> left_holder;
        std::shared_ptr<quobel::PropertyControlHolder> right_holder;
    };

    // The hero is the one of the catalogue's scene.  Without the layout's
    // manager nothing is bound and no arrow is made.
    ChangeClothingControl(ClothingsSceneObject& clothings, std::string group, const std::string& layout_path,
                          const std::string& manager_id);
    ~ChangeClothingControl() override;

    // Called after every arrow step with the part's name.
    std::function<void(const std::string&)> on_part_changed;

    // Rebuilds the arrows from a ";" list of parts.
    void set_parts(const std::string& list);
    // One step of the part: -1 backwards, +1 forwards.
    void change_part(const std::string& part, int direction);
    void on_left(const std::string& part);
    void on_right(const std::string& part);
    void set_size(const math::Dimensions2<int>& dimensions);

    const std::vector<std::shared_ptr<PartData>>& parts() const { return parts_; }
    const PartData* find_part(const std::string& name) const;
    math::Point2<int> image_position() const { return image_position_; }
    const std::string& group() const { return group_; }

    void on_draw(Kivo::Graphics& graphics) override;

private:
    SubjectImage* image() const;
    bool is_part_changeable(const std::string& part) const;
    // The set the hero's own look shows for the part; -1 when none is
    // recorded.
    std::int32_t base_set(const std::string& part) const;
    // A negative set shows nothing for the part.
    void show_set(const std::string& part, std::int32_t set);
    // Wears an owned item whose name ends in the number of its set (1 and
    // up); any other name changes nothing.
    bool wear(const std::string& part, const std::string& item);
    void apply_colors(const std::string& part, const std::string& item);

    HeroSceneObject* hero_ = nullptr;
    ClothingsSceneObject& clothings_;
    std::string group_;
    std::string layout_path_;
    std::string manager_id_;
    std::vector<std::shared_ptr<PartData>> parts_;
    math::Point2<int> image_position_{0, 0};
    std::unique_ptr<quobel::QuobelPropertyHolder> holder_;
};

// The set a clothing item's name gives: its trailing number less one;
// -1 when the name ends in no number, in 0 or in a number beyond the int
// range.
std::int32_t clothing_item_set(const std::string& item);

} // namespace vanto::quobel_game::vor_lane
