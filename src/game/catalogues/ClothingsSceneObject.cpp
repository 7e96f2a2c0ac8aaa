/*
 * Keeps, by group name, what the hero owns and wears, together with the skill changes made by each
 * worn item, and looks items up in a catalogue bound to the hero's look. Activation only binds the
 * catalogue node; the first lookup that finds a hero with a look binds the group list, from which
 * group and item records are filled. Wearing an item looks up its record, takes off whatever
 * shares its slot, then adds its bonuses to the hero and records the measured differences. Taking
 * it off subtracts those differences. Saving covers the three maps but not the catalogue records,
 * which are bound again from the property nodes.
 */
#include "game/catalogues/ClothingsSceneObject.h"

#include "game/base/DesignPickers.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

#include <algorithm>
#include <set>

namespace vanto::quobel_game::vor_lane {

using vanto::properties::make_property_value_updater;
using vanto::properties::make_value_updater;

namespace {

// The least bytes of a group entry (name and count), an owned record
// (version, name, colour count), a worn name and a change entry (group, name
// and the skill count).
constexpr std::uint32_t group_bytes = 8;
// An empty name still takes 4 bytes for its length, so the smallest record is 4 + 4 + 4 = 12.
// These minimums must follow the layout that write() produces.
constexpr std::uint32_t record_bytes = 12;
constexpr std::uint32_t name_bytes = 4;
constexpr std::uint32_t change_bytes = 12;

// Returned by reference for unknown groups, so these must outlive the call and cannot be locals.
const std::string no_name;
const PartColors no_colors;

// Gives null when the object has no scene, when the scene is of another type and when the scene
// has no hero, so callers need only one check. The pointer does not own the hero.
HeroSceneObject* hero_of(const logic::BaseSceneObject& object)
{
    const Scene* town = dynamic_cast<const Scene*>(object.scene());
    return town ? town->hero().get() : nullptr;
}

// Reads a group count and calls `entry` per group name until the stream
// fails.
template <class Entry>
void read_groups(vanto::io::IStream& stream, Entry entry)
{
    std::uint32_t groups = 0;
    if (!stream.read_count(groups, false, group_bytes))
        return;
    for (std::uint32_t g = 0; g < groups; ++g) {
        std::string group;
        stream >> group;
        // `entry` returns false to stop early. Nothing is reported back, so the caller must check
        // the stream before reading on.
        if (!stream.good() || !entry(group))
            return;
    }
}

} // namespace

// Copies only the saved state. The morale bonus, the loaded flag and the look set start at their
// defaults, so the copy has to bind its own groups.
ClothingsSceneObject::ClothingsSceneObject(const ClothingsSceneObject& other)
    : GroupedCatalogue(other), owned_(other.owned_), worn_(other.worn_), applied_(other.applied_)
{
}

ClothingsSceneObject::~ClothingsSceneObject() = default;

void ClothingsSceneObject::write(vanto::io::OStream& stream) const
{
    // The order and widths here are the format that read() expects; a change to either needs a new
    // version and a branch there.
    stream << version;
    SceneObject::write(stream);
    stream << static_cast<std::uint32_t>(owned_.size());
    for (const auto& [group, records] : owned_) {
        stream << group << static_cast<std::uint32_t>(records.size());
        for (const OwnedClothing& record : records) {
            // The zero is a version for the single record, separate from the block's version;
            // read() consumes it without branching on it.
            stream << std::uint32_t{0} << record.name;
            write_part_colors(stream, record.colors);
        }
    }
    stream << static_cast<std::uint32_t>(worn_.size());
    for (const auto& [group, names] : worn_) {
        stream << group << static_cast<std::uint32_t>(names.size());
        for (const std::string& name : names)
            stream << name;
    }
    // Unlike the two lists above, this one is flat: one count of (group, name) pairs, each
    // followed by its skill changes.
    stream << static_cast<std::uint32_t>(applied_.size());
    for (const auto& [item, changes] : applied_) {
        stream << item.first << item.second;
        write_string_value_map(stream, changes);
    }
}

void ClothingsSceneObject::read(vanto::io::IStream& stream)
{
    std::uint32_t read_version = 0;
    if (!read_version_and_object(stream, read_version))
        return;
    // Cleared only once the version and the base object have been read, so a failure before this
    // point leaves the old lists in place.
    owned_.clear();
    read_groups(stream, [&](const std::string& group) {
        std::vector<OwnedClothing>& records = owned_[group];
        // A group name that occurs twice in the stream finds its earlier list here; clearing it
        // lets the last one win instead of joining them.
        records.clear();
        std::uint32_t count = 0;
        if (!stream.read_count(count, true, record_bytes))
            return stream.good();
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t record_version = 0;
            OwnedClothing record;
            stream >> record_version >> record.name;
            if (stream.good())
                read_part_colors(stream, record.colors);
            if (!stream.good())
                return false;
            // Reached only when name and colours were both read, so a half-read record never
            // enters the list.
            records.push_back(std::move(record));
        }
        return true;
    });
    if (!stream.good())
        return;
    worn_.clear();
    read_groups(stream, [&](const std::string& group) {
        std::vector<std::string>& names = worn_[group];
        names.clear();
        std::uint32_t count = 0;
        if (!stream.read_count(count, true, name_bytes))
            return stream.good();
        // Each name is read where the list keeps it; one the stream fails
        // in is dropped.
        for (std::uint32_t i = 0; i < count; ++i) {
            stream.read_string(names.emplace_back());
            if (!stream.good()) {
                names.pop_back();
                return false;
            }
        }
        return true;
    });
    // Cleared before the version check, so that a version 0 block does not keep changes from an
    // earlier state. Its worn items then have no entry, and take_off() falls back on their full
    // bonuses.
    applied_.clear();
    if (read_version < 1 || !stream.good())
        return;
    std::uint32_t count = 0;
    if (!stream.read_count(count, false, change_bytes))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string group, name;
        stream >> group >> name;
        if (!stream.good())
            return;
        read_string_value_map(stream, applied_[{group, name}]);
        if (!stream.good())
            return;
    }
}

void ClothingsSceneObject::activate()
{
    SceneObject::activate();
    // Reset before the node is bound, so the flag is also false when binding fails and this
    // returns early.
    groups_loaded_ = false;
    if (!bind_catalogue_node())
        return;
    morale_bonus_ = holder()->get_float("morale_bonus", 0.0f, make_value_updater(morale_bonus_));
}

void ClothingsSceneObject::deactivate()
{
    GroupedCatalogue::deactivate();
    groups_loaded_ = false;
}

void ClothingsSceneObject::load_groups()
{
    if (groups_loaded_ || !holder())
        return;
    const HeroSceneObject* hero = hero_of(*this);
    if (hero == nullptr || hero->look_set.empty())
        return;
    groups_loaded_ = true;
    // Stored before the list is bound, because add_group() builds its paths from it. A later
    // change of the hero's look is not followed until the loaded flag is reset.
    look_set_ = hero->look_set;
    holder()->text("groups", "", make_property_value_updater<const std::string&>(
                                     [this](const std::string& list) { on_groups_changed(list); }));
}

void ClothingsSceneObject::add_group(const std::string& name)
{
    auto group = std::make_shared<GroupData>();
    // For a group "hats" and a look set "girl" the node is the catalogue path followed by
    // "/hats/girl".
    group->holder = make_holder(catalogue_path() + "/" + name + "/" + look_set_);
    // The handler holds the group weakly; a shared pointer in it would keep the group alive for as
    // long as the handler exists.
    std::weak_ptr<GroupData> weak = group;
    groups_[name] = group;
    if (group->holder)
        group->holder->text(items_key(), "", make_property_value_updater<const std::string&>(
                                                 [this, weak](const std::string& list) { on_item_list_changed(list, weak); }));
}

void ClothingsSceneObject::bind_record(const std::shared_ptr<ClothingDataProp>& r)
{
    quobel::QuobelPropertyHolder& h = *r->holder;
    const std::weak_ptr<ClothingDataProp> weak = r;
    // The record's current values serve as defaults, so an item without a price keeps the initial
    // 100.
    r->sub_group = h.text("sub_group", r->sub_group, make_value_updater(r->sub_group));
    r->price = h.get_float("price", r->price, make_value_updater(r->price));
    h.text("skills", "",
           make_property_value_updater<const std::string&>(
               [this, weak](const std::string& list) { on_skills_changed(list, weak); }));
    if (design_selecters_on())
        register_selecter(h.name(), "skills", make_picker("skills", PickerArgs::flags(false, true)));
    h.text("defence", "",
           make_property_value_updater<const std::string&>(
               [this, weak](const std::string& list) { on_defence_changed(list, weak); }));
}

void ClothingsSceneObject::on_skills_changed(const std::string& list, const std::weak_ptr<ClothingDataProp>& record)
{
    read_entry_values(list, record, "skills", &ClothingDataProp::skills);
}

void ClothingsSceneObject::on_defence_changed(const std::string& list, const std::weak_ptr<ClothingDataProp>& record)
{
    read_entry_values(list, record, "defence", &ClothingDataProp::defence);
}

// Each listed entry's value is read once per change of the list; names that
// leave the list keep their last value.
void ClothingsSceneObject::read_entry_values(const std::string& list, const std::weak_ptr<ClothingDataProp>& weak,
                                             const char* sub_node,
                                             std::map<std::string, float> ClothingDataProp::*values)
{
    const std::shared_ptr<ClothingDataProp> record = weak.lock();
    if (!record || !record->holder)
        return;
    // An entry "run" in the skills list is read from "value" of the node "skills/run" below the
    // item's own node. The member pointer lets skills and defence share this code.
    const std::string node = record->holder->name() + "/" + sub_node + "/";
    for (const std::string& entry : split_list(list))
        if (const auto holder = make_holder(node + entry))
            (record.get()->*values)[entry] = holder->get_float("value", 0.0f);
}

std::uint32_t ClothingsSceneObject::clothing_count(const std::string& group)
{
    // Lookups try to bind the groups first, which is why they are not const.
    load_groups();
    return item_count(group);
}

const ClothingDataProp* ClothingsSceneObject::clothing_at(const std::string& group, std::uint32_t index)
{
    load_groups();
    return item_at(group, index);
}

const ClothingDataProp* ClothingsSceneObject::find_clothing(const std::string& group, const std::string& name)
{
    load_groups();
    return find_item(group, name);
}

void ClothingsSceneObject::sub_groups(const std::string& group, std::vector<std::string>& out)
{
    load_groups();
    list_sub_groups(group, out);
}

void ClothingsSceneObject::clothings_of_sub_group(const std::string& sub_group, const std::string& group,
                                                  std::vector<std::string>& out)
{
    load_groups();
    std::vector<const ClothingDataProp*> items;
    list_sub_group_items(sub_group, group, items);
    out.clear();
    for (const ClothingDataProp* item : items)
        out.push_back(item->name);
}

// Buying "hat" again in the list hat, cap, scarf gives cap, scarf, hat, so indices taken before
// the call no longer fit.
void ClothingsSceneObject::add_owned(const std::string& name, const std::string& group, const PartColors& colors)
{
    if (auto it = owned_.find(group); it != owned_.end()) {
        std::vector<OwnedClothing>& records = it->second;
        const auto found =
            std::find_if(records.begin(), records.end(), [&](const OwnedClothing& r) { return r.name == name; });
        if (found != records.end())
            records.erase(found);
        // After this erase `it` is invalid; the line below looks the group up afresh and recreates
        // it if needed.
        if (records.empty())
            owned_.erase(it);
    }
    owned_[group].push_back({name, colors});
}

std::uint32_t ClothingsSceneObject::owned_count(const std::string& group) const
{
    const auto it = owned_.find(group);
    return it == owned_.end() ? 0 : static_cast<std::uint32_t>(it->second.size());
}

std::int32_t ClothingsSceneObject::owned_index(const std::string& group, const std::string& name) const
{
    const auto it = owned_.find(group);
    if (it == owned_.end())
        return -1;
    for (std::size_t i = 0; i < it->second.size(); ++i)
        if (it->second[i].name == name)
            return static_cast<std::int32_t>(i);
    return -1;
}

const std::string& ClothingsSceneObject::owned_at(const std::string& group, std::uint32_t index) const
{
    const auto it = owned_.find(group);
    // Only an unknown group gets the empty name. In a known group, `at` throws std::out_of_range
    // for an index past the end.
    return it == owned_.end() ? no_name : it->second.at(index).name;
}

const PartColors& ClothingsSceneObject::owned_colors(const std::string& group, std::uint32_t index) const
{
    const auto it = owned_.find(group);
    return it == owned_.end() ? no_colors : it->second.at(index).colors;
}

bool ClothingsSceneObject::has_clothing(const std::string& group, const std::string& name) const
{
    return owned_index(group, name) >= 0;
}

void ClothingsSceneObject::put_on(const std::string& group, const std::string& name)
{
    const ClothingDataProp* record = find_clothing(group, name);
    if (record == nullptr)
        return;
    // Slot and bonuses are copied so that the steps below do not depend on the record staying in
    // the catalogue.
    const std::string slot = record->sub_group;
    const std::map<std::string, float> bonuses = record->skills;
    if (const auto it = worn_.find(group); it != worn_.end()) {
        // take_off() erases from the worn list and may remove the whole group, so the loop walks a
        // copy.
        const std::vector<std::string> names = it->second;
        for (const std::string& worn : names)
            if (const ClothingDataProp* other = find_clothing(group, worn); other != nullptr && other->sub_group == slot)
                take_off(group, worn);
    }
    // The value stays at the skill's maximum, so a bonus beyond the headroom
    // is cut: the change kept is the one made.
    Changes changes;
    if (HeroSceneObject* hero = hero_of(*this))
        for (const auto& [skill, bonus] : bonuses) {
            const float before = hero->stat_value(skill);
            hero->add_stat(skill, bonus, 0.0f);
            // With a skill at 8, a maximum of 10 and a bonus of 5, the value becomes 10 and the
            // change kept is 2. Taking the item off then returns to 8, where subtracting the full
            // bonus would give 5.
            changes[skill] = hero->stat_value(skill) - before;
        }
    worn_[group].push_back(name);
    // Stored even when there is no hero and the map is empty. An empty entry means that nothing
    // changed, so take_off() does not fall back on the full bonuses.
    applied_[{group, name}] = std::move(changes);
}

void ClothingsSceneObject::take_off(const std::string& group, const std::string& name)
{
    const auto it = worn_.find(group);
    if (it == worn_.end())
        return;
    const auto found = std::find(it->second.begin(), it->second.end(), name);
    // An item that is not worn ends here, so a second call cannot subtract its changes again.
    if (found == it->second.end())
        return;
    if (const ClothingDataProp* record = find_clothing(group, name)) {
        const Changes* made = applied(group, name);
        const Changes& changes = made ? *made : record->skills;
        if (HeroSceneObject* hero = hero_of(*this))
            for (const auto& [skill, change] : changes)
                hero->add_stat(skill, -change, 0.0f);
    }
    // `changes` may refer to this entry, so it is erased only after the loop has used it.
    applied_.erase({group, name});
    // The lookups above may have bound the groups, which leaves `worn_` as
    // it was.
    it->second.erase(found);
    if (it->second.empty())
        worn_.erase(it);
}

std::uint32_t ClothingsSceneObject::worn_count(const std::string& group) const
{
    const auto it = worn_.find(group);
    return it == worn_.end() ? 0 : static_cast<std::uint32_t>(it->second.size());
}

// The reference points into the worn list, which put_on(), take_off() and read() can change; copy
// the name to keep it past such a call.
const std::string& ClothingsSceneObject::worn_at(const std::string& group, std::uint32_t index) const
{
    const auto it = worn_.find(group);
    return it == worn_.end() ? no_name : it->second.at(index);
}

const ClothingsSceneObject::Changes* ClothingsSceneObject::applied(const std::string& group,
                                                                   const std::string& name) const
{
    // Null and an empty map differ: null means no record was kept, empty means wearing the item
    // changed no skill. The pointer is valid only while the entry exists.
    const auto found = applied_.find({group, name});
    return found == applied_.end() ? nullptr : &found->second;
}

} // namespace vanto::quobel_game::vor_lane
