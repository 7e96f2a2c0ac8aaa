/*
 * Ties goods records to their property nodes, keeps which goods the hero owns and which are
 * enabled, and applies the skill bonuses of owned goods. Binding a record also binds its skill and
 * defence lists, whose handlers refill the record's maps when a list changes. add_item measures
 * what its bonuses really did to the hero and stores that in applied_, and remove_item takes
 * exactly that back. The owned, enabled and applied data are saved, while the records come from
 * the catalogue. During a session the "enable_goods" action changes the enabled set.
 */
#include "game/catalogues/GoodsSceneObject.h"

#include "game/base/DesignPickers.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

namespace vanto::quobel_game::vor_lane {

using vanto::properties::make_property_value_updater;
using vanto::properties::make_value_updater;

namespace {

using NameSets = std::map<std::string, std::set<std::string>>;

// Puts a count before each run of entries: one group "hats" with names "a" and "b" is written as
// 1, "hats", 2, "a", "b". read_name_sets depends on this order.
void write_name_sets(vanto::io::OStream& stream, const NameSets& sets)
{
    stream << static_cast<std::uint32_t>(sets.size());
    for (const auto& [group, names] : sets) {
        stream << group << static_cast<std::uint32_t>(names.size());
        for (const std::string& name : names)
            stream << name;
    }
}

// Group, then its name count.
constexpr std::uint32_t group_bytes = 8;
// Counts a string as 4 bytes, the same share that group_bytes leaves for the group beside its
// 4-byte count.
constexpr std::uint32_t name_bytes = 4;
// Group, name and the skill count; per skill its name and two floats.
constexpr std::uint32_t change_bytes = 12;
// 4 for the skill's name and 4 for each of the two floats.
constexpr std::uint32_t skill_change_bytes = 12;

void read_name_sets(vanto::io::IStream& stream, NameSets& sets)
{
    // The old contents go first, so a read that fails midway leaves the entries read so far, not a
    // mix with the old ones.
    sets.clear();
    std::uint32_t groups = 0;
    if (!stream.read_count(groups, false, group_bytes))
        return;
    for (std::uint32_t g = 0; g < groups; ++g) {
        std::string group;
        std::uint32_t count = 0;
        stream >> group;
        // Tested before the map is touched, so a group name that was not read whole creates no
        // entry.
        if (!stream.good())
            return;
        std::set<std::string>& names = sets[group];
        // A false result on a stream that is still good leaves the group with an empty set and
        // goes on to the next; a failed stream ends the read.
        if (!stream.read_count(count, false, name_bytes)) {
            if (!stream.good())
                return;
            continue;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string name;
            stream >> name;
            if (!stream.good())
                return;
            names.insert(std::move(name));
        }
    }
}

// The hero's value and maximum of a stat or skill.
std::pair<float, float> stat_of(const HeroSceneObject& hero, const std::string& stat)
{
    // The pair is value first, maximum second; add_item takes it before and after a bonus and
    // stores the differences.
    return {hero.stat_value(stat), hero.stat_max(stat)};
}

} // namespace

// registrator_ is left empty, as it is a unique pointer bound to the source object's handler. The
// copy makes its own when activated.
GoodsSceneObject::GoodsSceneObject(const GoodsSceneObject& other)
    : GroupedCatalogue(other), OwnedItemsCatalogue(other), enabled_(other.enabled_), applied_(other.applied_)
{
}

GoodsSceneObject::~GoodsSceneObject() = default;

void GoodsSceneObject::write(vanto::io::OStream& stream) const
{
    // The sections stand in the order they joined the format: owned names, enabled names from
    // version 1, applied changes from version 2. A new section belongs at the end, with a higher
    // version.
    stream << version;
    SceneObject::write(stream);
    write_name_sets(stream, owned_);
    write_name_sets(stream, enabled_);
    stream << static_cast<std::uint32_t>(applied_.size());
    for (const auto& [item, changes] : applied_) {
        stream << item.first << item.second << static_cast<std::uint32_t>(changes.size());
        for (const auto& [skill, change] : changes)
            stream << skill << change.value << change.max_value;
    }
}

void GoodsSceneObject::read(vanto::io::IStream& stream)
{
    std::uint32_t read_version = 0;
    if (!read_version_and_object(stream, read_version))
        return;
    read_name_sets(stream, owned_);
    if (read_version >= 1 && stream.good())
        read_name_sets(stream, enabled_);
    // Older streams end here. For an owned item without an applied entry, remove_item falls back
    // on the record's own bonuses.
    if (read_version < 2 || !stream.good())
        return;
    applied_.clear();
    std::uint32_t count = 0;
    if (!stream.read_count(count, false, change_bytes))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string group, name;
        std::uint32_t skills = 0;
        stream >> group >> name;
        if (!stream.good())
            return;
        // The entry is made before the skill count is read, so an item whose bonuses changed
        // nothing still has an empty entry. remove_item treats that differently from a missing
        // one.
        Changes& changes = applied_[{group, name}];
        if (!stream.read_count(skills, false, skill_change_bytes)) {
            if (!stream.good())
                return;
            continue;
        }
        for (std::uint32_t k = 0; k < skills; ++k) {
            std::string skill;
            GoodsDataProp::SkillChange change;
            stream >> skill >> change.value >> change.max_value;
            // A change that was not read whole is not stored; the ones before it stay.
            if (!stream.good())
                return;
            changes[skill] = change;
        }
    }
}

void GoodsSceneObject::activate()
{
    // The action handler is added only within a session; the catalogue itself is activated in
    // either case.
    if (scene() != nullptr && scene()->game() != nullptr && scene()->game()->session() != nullptr) {
        registrator_ = std::make_unique<logic::PacketActionRegistrator>(dispatcher());
        registrator_->add_handler(logic::custom_action_id,
                                  [this](const logic::BaseAction& action) { on_action(action); });
    }
    GroupedCatalogue::activate();
}

void GoodsSceneObject::deactivate()
{
    // Dropped before the catalogue is taken down, as the handler in it works on this object
    // through a bare this.
    registrator_.reset();
    GroupedCatalogue::deactivate();
}

void GoodsSceneObject::bind_settings()
{
    morale_bonus_ = holder()->get_float("morale_bonus", 0.0f, make_value_updater(morale_bonus_));
}

void GoodsSceneObject::bind_record(const std::shared_ptr<GoodsDataProp>& r)
{
    quobel::QuobelPropertyHolder& h = *r->holder;
    // The handlers hold the record weakly. The record owns its holders, so a handler that owned
    // the record would close a ring and keep both alive.
    const std::weak_ptr<GoodsDataProp> weak = r;
    r->price = h.get_float("price", r->price, make_value_updater(r->price));
    r->enabled = h.get_bool("enabled", r->enabled, make_value_updater(r->enabled));
    const std::string node = h.name();

    // A skill list under a sub-node, its handler bound with the record.
    using Handler = void (GoodsSceneObject::*)(const std::string&, const std::weak_ptr<GoodsDataProp>&);
    const auto bind_list = [this, weak](std::shared_ptr<quobel::QuobelPropertyHolder>& sub, const std::string& path,
                                        Handler handler) {
        // sub refers to the record's own holder member and has to be set before the handler is
        // bound, because the handlers return at once while that member is null.
        sub = make_holder(path);
        if (!sub)
            return;
        if (design_selecters_on())
            register_selecter(sub->name(), "skills", make_picker("skills", PickerArgs::flags(true, false)));
        sub->text("skills", "",
                  make_property_value_updater<const std::string&>(
                      [this, weak, handler](const std::string& list) { (this->*handler)(list, weak); }));
    };
    bind_list(r->improved_holder, node + "/improved_skills", &GoodsSceneObject::on_improved_skills_changed);
    // The defence list sits on the record's own node, unlike the three skill lists, so it needs no
    // holder of its own.
    h.text("defence", "",
           make_property_value_updater<const std::string&>(
               [this, weak](const std::string& list) { on_defence_changed(list, weak); }));
    bind_list(r->sleep_holder, node + "/sleep", &GoodsSceneObject::on_sleep_changed);
    bind_list(r->relax_holder, node + "/relax", &GoodsSceneObject::on_relax_changed);
}

// Rebuilds the improved skills from the list. It does nothing if the record has gone or its
// sub-node was not made.
void GoodsSceneObject::on_improved_skills_changed(const std::string& list, const std::weak_ptr<GoodsDataProp>& weak)
{
    const std::shared_ptr<GoodsDataProp> record = weak.lock();
    if (!record || !record->improved_holder)
        return;
    const std::string path = record->improved_holder->name();
    // The bindings go before the values, because their updaters are tied to the floats inside
    // improved_skills.
    record->improved_bindings.clear();
    record->improved_skills.clear();
    for (const std::string& skill : split_list(list)) {
        if (skill.empty())
            continue;
        std::shared_ptr<quobel::QuobelPropertyHolder> holder = make_holder(path + "/" + skill);
        if (!holder)
            continue;
        // The updaters below keep referring to this element, so the container must not move its
        // elements when later skills are added. Without settings a skill gets value 0 and maximum
        // change 10.
        GoodsDataProp::SkillChange& change = record->improved_skills[skill];
        change.value = holder->get_float("value", 0.0f, make_value_updater(change.value));
        change.max_value = holder->get_float("max_value", 10.0f, make_value_updater(change.max_value));
        // Keeping the holder in the record keeps the binding for as long as the record's list
        // stands.
        record->improved_bindings.push_back(std::move(holder));
    }
}

void GoodsSceneObject::on_defence_changed(const std::string& list, const std::weak_ptr<GoodsDataProp>& weak)
{
    const std::shared_ptr<GoodsDataProp> record = weak.lock();
    if (!record || !record->holder)
        return;
    const std::string node = record->holder->name();
    for (const std::string& element : split_list(list)) {
        if (element.empty())
            continue;
        // The value is read once, without an updater, so the holder can go at the end of the pass.
        // A changed value is picked up when the list handler runs again.
        if (std::shared_ptr<quobel::QuobelPropertyHolder> holder = make_holder(node + "/defence/" + element))
            record->defence[element] = holder->get_float("value", 0.0f);
    }
}

void GoodsSceneObject::on_sleep_changed(const std::string& list, const std::weak_ptr<GoodsDataProp>& weak)
{
    if (const std::shared_ptr<GoodsDataProp> record = weak.lock(); record && record->sleep_holder)
        bind_skill_values(list, record->sleep_holder->name(), record->sleep_bindings, record->sleep);
}

void GoodsSceneObject::on_relax_changed(const std::string& list, const std::weak_ptr<GoodsDataProp>& weak)
{
    if (const std::shared_ptr<GoodsDataProp> record = weak.lock(); record && record->relax_holder)
        bind_skill_values(list, record->relax_holder->name(), record->relax_bindings, record->relax);
}

// Shared by the sleep and relax lists. The caller passes bindings and values of the same record,
// so both live equally long.
void GoodsSceneObject::bind_skill_values(const std::string& list, const std::string& node,
                                         std::vector<std::shared_ptr<quobel::QuobelPropertyHolder>>& bindings,
                                         std::map<std::string, float>& values)
{
    // Cleared before the values for the same reason as in on_improved_skills_changed: the updaters
    // point into the map.
    bindings.clear();
    values.clear();
    for (const std::string& skill : split_list(list)) {
        if (skill.empty())
            continue;
        std::shared_ptr<quobel::QuobelPropertyHolder> holder = make_holder(node + "/" + skill);
        if (!holder)
            continue;
        // A std::map keeps its elements in place when others are inserted, so the updater's
        // reference stays valid through the loop.
        float& value = values[skill];
        value = holder->get_float("value", 0.0f, make_value_updater(value));
        bindings.push_back(std::move(holder));
    }
}

void GoodsSceneObject::add_item(const std::string& group, const std::string& name)
{
    const GoodsDataProp* record = find_goods(group, name);
    // An unknown item is refused, and an item already owned is not applied twice.
    if (!record || has_item(group, name))
        return;
    Changes changes;
    const Scene* town = dynamic_cast<const Scene*>(scene());
    if (HeroSceneObject* hero = town ? town->hero().get() : nullptr)
        for (const auto& [skill, bonus] : record->improved_skills) {
            // Stores the real effect, not the bonus asked for: if a bonus of 5 moves a value from
            // 8 to just 10, the entry holds 2, and removal takes off 2.
            const auto before = stat_of(*hero, skill);
            hero->add_stat(skill, bonus.value, bonus.max_value);
            const auto after = stat_of(*hero, skill);
            changes[skill] = {after.first - before.first, after.second - before.second};
        }
    owned_[group].insert(name);
    // Written even when there is no hero or no change; the empty entry tells remove_item that
    // there is nothing to take back.
    applied_[{group, name}] = std::move(changes);
}

void GoodsSceneObject::remove_item(const std::string& group, const std::string& name)
{
    // The record is needed as well as ownership, because it supplies the fallback for the changes.
    const GoodsDataProp* record = find_goods(group, name);
    if (!record || !has_item(group, name))
        return;
    const Changes* made = applied(group, name);
    // A recorded entry wins even if it is empty; the record's bonuses are used only when there is
    // none. Both sides are references, so nothing is copied.
    const Changes& changes = made ? *made : record->improved_skills;
    const Scene* town = dynamic_cast<const Scene*>(scene());
    if (HeroSceneObject* hero = town ? town->hero().get() : nullptr)
        for (const auto& [skill, change] : changes)
            hero->add_stat(skill, -change.value, -change.max_value);
    // Must follow the loop, since changes may refer to the very entry erased here.
    applied_.erase({group, name});
    set_in_group_set(owned_, group, name, false);
}

// Null means that nothing was recorded for the item, which is not the same as an empty set of
// changes. The pointer ends with the entry, so it must not be kept across remove_item or read.
const GoodsSceneObject::Changes* GoodsSceneObject::applied(const std::string& group, const std::string& name) const
{
    const auto found = applied_.find({group, name});
    return found == applied_.end() ? nullptr : &found->second;
}

bool GoodsSceneObject::has_items(const std::vector<std::string>& names, const std::string& group,
                                 std::uint32_t needed) const
{
    // All the names are looked up in the one group given.
    return count_passing(names, needed, [&](const std::string& name) { return has_item(group, name); });
}

void GoodsSceneObject::set_enabled(const std::string& group, const std::string& name, bool enabled)
{
    // Neither the catalogue nor ownership is checked, so an item can be enabled before the hero
    // has it. The record's own enabled field is not touched.
    set_in_group_set(enabled_, group, name, enabled);
}

bool GoodsSceneObject::is_enabled(const std::string& group, const std::string& name) const
{
    return group_set_holds(enabled_, group, name);
}

void GoodsSceneObject::on_action(const logic::BaseAction& action)
{
    // The cast relies on the handler being registered for custom_action_id alone.
    const auto& custom = static_cast<const logic::CustomAction&>(action);
    if (custom.properties.name() != "enable_goods")
        return;
    std::string group, item, enable;
    // All three parameters must be present, otherwise the action changes nothing.
    if (!custom.properties.get_string("group_name", group) || !custom.properties.get_string("item_name", item) ||
        !custom.properties.get_string("enable", enable))
        return;
    // Only the exact text "true" enables; any other, such as "1" or "True", disables.
    set_enabled(group, item, enable == "true");
}

} // namespace vanto::quobel_game::vor_lane
