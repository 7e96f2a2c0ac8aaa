/*
 * Holds the makers through which the design tools supply pickers and the way-point editor. Makers
 * are plain function pointers; make_picker looks one up by kind, and register_selecter passes the
 * result to the property window's registry. A maker has to be registered before its picker is
 * asked for, since a lookup that finds none gives null and is not tried again later.
 */
#include "game/base/DesignPickers.h"

#include "quobel/QuobelPropertyHolder.h"

#include <functional>
#include <map>
#include <utility>

namespace vanto::quobel_game::vor_lane {

namespace {

std::map<std::string, PickerMaker, std::less<>>& picker_makers()
{
    // Created on first use, so a maker can be registered even during static initialization. The
    // transparent comparison lets a string_view be looked up without building a string.
    static std::map<std::string, PickerMaker, std::less<>> makers;
    return makers;
}

WaysEditorMaker& ways_editor_maker()
{
    static WaysEditorMaker maker = nullptr;
    return maker;
}

} // namespace

PickerArgs::PickerArgs(std::string path, std::string property, std::string manager, bool first, bool second)
    : node_path(std::move(path)), group_property(std::move(property)), manager_id(std::move(manager)),
      first_flag(first), second_flag(second)
{
}

PickerArgs PickerArgs::flags(bool first_flag, bool second_flag)
{
    PickerArgs args;
    args.first_flag = first_flag;
    args.second_flag = second_flag;
    return args;
}

PickerArgs PickerArgs::of_group(std::string group)
{
    PickerArgs args;
    args.group = std::move(group);
    return args;
}

void register_picker_maker(std::string_view kind, PickerMaker maker)
{
    auto& makers = picker_makers();
    if (maker == nullptr) {
        // Erasing goes through the iterator because find accepts a string_view. Removing a kind
        // that is not there does nothing.
        if (const auto it = makers.find(kind); it != makers.end())
            makers.erase(it);
        return;
    }
    makers.insert_or_assign(std::string(kind), maker);
}

SelecterRef make_picker(std::string_view kind, const PickerArgs& args)
{
    const auto& makers = picker_makers();
    const auto it = makers.find(kind);
    return it != makers.end() ? it->second(args) : nullptr;
}

bool design_selecters_on() { return vanto::properties::property_value_selecters() != nullptr; }

void register_selecter(const std::string& holder_name, const std::string& property, SelecterRef selecter)
{
    if (selecter == nullptr)
        return;
    if (vanto::properties::PropertyValueSelecters* selecters = vanto::properties::property_value_selecters())
        selecters->add(holder_name, property, std::move(selecter));
}

void register_group_selecters(const quobel::QuobelPropertyHolder* holder, const std::string& group_property,
                              const std::string& item_property, std::string_view groups_kind,
                              std::string_view items_kind, bool first_flag, bool second_flag)
{
    // Checked before any picker is made, so no maker runs when its result would have nowhere to
    // go.
    if (holder == nullptr || !design_selecters_on())
        return;
    // A kind without a maker gives null, which register_selecter drops, so one of the two
    // properties can get its picker without the other.
    register_selecter(holder->name(), group_property, make_picker(groups_kind));
    // The item picker is told where the group is stored, not which group is set at this moment.
    register_selecter(holder->name(), item_property,
                      make_picker(items_kind, PickerArgs(holder->name(), group_property, holder->manager_id(),
                                                         first_flag, second_flag)));
}

void register_ways_editor_maker(WaysEditorMaker maker) { ways_editor_maker() = maker; }

std::shared_ptr<WaysEditorControl> make_ways_editor(std::weak_ptr<SubjectPointsHolder> points)
{
    const WaysEditorMaker maker = ways_editor_maker();
    return maker != nullptr ? maker(std::move(points)) : nullptr;
}

} // namespace vanto::quobel_game::vor_lane
