#pragma once

// The design-mode pickers by kind.  The rules offer lists and map pickers to
// the property window without knowing the design tools: they ask this table
// for a kind ("goods_groups", "building", "skills"...), and the design tools
// fill the table at start-up.  A kind that nobody registered gives nothing,
// and a property with nothing registered is edited as plain text.
//
// The way-point editor of design mode is made the same way.

#include "quobel/gui/Control.h"
#include "vanto/math/Point2.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include <memory>
#include <string>
#include <string_view>

namespace vanto::quobel {
class QuobelPropertyHolder;
}

namespace vanto::quobel_game::vor_lane {

class SubjectPointsHolder;

using SelecterRef = std::shared_ptr<vanto::properties::PropertyValueSelecter>;

// What a maker may be told.  The lists of a group's items read the group
// from a key of a node (the node's path, the key, the node's manager); the
// flags pass on to the list's options; a fixed group names one group once.
struct PickerArgs {
    PickerArgs() = default;
    PickerArgs(std::string node_path, std::string group_property, std::string manager_id, bool first_flag = false,
               bool second_flag = false);
    static PickerArgs flags(bool first_flag, bool second_flag);
    static PickerArgs of_group(std::string group);

    std::string node_path;
    std::string group_property;
    std::string manager_id;
    bool first_flag = false;
    bool second_flag = false;
    std::string group;
};

using PickerMaker = SelecterRef (*)(const PickerArgs& args);

// A later maker of the same kind replaces the earlier one; a null maker
// removes the kind.
void register_picker_maker(std::string_view kind, PickerMaker maker);
// A new picker of the kind; null when no maker of the kind is registered.
SelecterRef make_picker(std::string_view kind, const PickerArgs& args = {});

// The registry of the property window exists: design mode.
bool design_selecters_on();

// Stores the selecter under the holder's node and the property; a later one
// under the same names replaces it.  Nothing outside design mode, and
// nothing for a null selecter.
void register_selecter(const std::string& holder_name, const std::string& property, SelecterRef selecter);
// A group key and the item key after it: the pickers of the two kinds, the
// items read from the holder's node; nothing without the holder or outside
// design mode.
void register_group_selecters(const quobel::QuobelPropertyHolder* holder, const std::string& group_property,
                              const std::string& item_property, std::string_view groups_kind,
                              std::string_view items_kind, bool first_flag = false, bool second_flag = false);

// The way-point editor of design mode, as the scene and the spells book hold
// it: a control over the points of a holder, drawn with an offset.
class WaysEditorControl : public quobel::Control {
public:
    virtual std::shared_ptr<SubjectPointsHolder> points() const = 0;
    // Added to every centre when drawing and taken from the cursor when
    // testing.
    virtual void set_offset(const math::Point2<int>& offset) = 0;
    virtual const math::Point2<int>& offset() const = 0;
};

using WaysEditorMaker = std::shared_ptr<WaysEditorControl> (*)(std::weak_ptr<SubjectPointsHolder> points);

// A later maker replaces the earlier one; null removes it.
void register_ways_editor_maker(WaysEditorMaker maker);
// A new editor over the points; null when no maker is registered.
std::shared_ptr<WaysEditorControl> make_ways_editor(std::weak_ptr<SubjectPointsHolder> points);

} // namespace vanto::quobel_game::vor_lane
