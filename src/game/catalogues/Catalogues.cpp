/*
 * Provides what the catalogues share: counting tests over name lists, saving and loading of nested
 * maps, the lesson formula, and the base classes that tie a catalogue to its scene's property
 * node. Activation makes a holder on that node and binds the group list, whose handler drops the
 * old groups and adds one per listed name; deactivation undoes this. Saved containers are written
 * as a count followed by their entries, and the readers depend on that same order. Lookups that
 * find no scene or property manager yield empty results instead of failing.
 */
#include "game/catalogues/Catalogues.h"

#include "game/base/GameEvents.h"
#include "game/scene/ConditionScripts.h"
#include "game/scene/Scene.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseScene.h"
#include "quobel/PropertyManagers.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

bool names_count(const std::vector<std::string>& names, bool any, const std::function<bool(const std::string&)>& counts)
{
    // The 0 passed for "all" is widened to the length of the list by count_passing, so both rules
    // share one walk.
    return count_passing(names, any ? 1 : 0, counts);
}

bool count_passing(const std::vector<std::string>& names, std::uint32_t needed,
                   const std::function<bool(const std::string&)>& passes)
{
    std::size_t left = needed == 0 ? names.size() : needed;
    if (names.empty() || left > names.size())
        return false;
    std::size_t untested = names.size();
    for (const std::string& name : names) {
        // The walk also stops once the count is out of reach. With five names and three needed,
        // three failures in a row leave two untested, and 2 < 3 ends it. When all must pass, the
        // first failure ends it.
        --untested;
        if (passes(name) && --left == 0)
            return true;
        if (untested < left)
            return false; // too few names left to reach the count
    }
    return false;
}

namespace {

// A count and then name and value pairs.
template <class Value>
void write_value_map(vanto::io::OStream& stream, const std::map<std::string, Value>& map)
{
    // The map is walked in ascending key order, so equal maps are written identically.
    stream << static_cast<std::uint32_t>(map.size());
    for (const auto& [name, value] : map)
        stream << name << value;
}

template <class Value>
void read_value_map(vanto::io::IStream& stream, std::map<std::string, Value>& map)
{
    map.clear();
    std::uint32_t count = 0;
    if (!stream.read_count(count, false, 8))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name;
        Value value{};
        stream >> name >> value;
        // Tested before storing, so a pair cut off by a failing stream is dropped while the pairs
        // before it stay. A name that occurs twice keeps its last value.
        if (!stream.good())
            return;
        map[name] = value;
    }
}

// A count and then each group's name and its inner container.
template <class Inner, class WriteInner>
void write_grouped(vanto::io::OStream& stream, const std::map<std::string, Inner>& map, WriteInner write_inner)
{
    stream << static_cast<std::uint32_t>(map.size());
    for (const auto& [group, inner] : map) {
        stream << group;
        write_inner(inner);
    }
}

template <class Inner, class ReadInner>
void read_grouped(vanto::io::IStream& stream, std::map<std::string, Inner>& map, ReadInner read_inner)
{
    map.clear();
    std::uint32_t count = 0;
    // A group name and its count.
    if (!stream.read_count(count, false, 8))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string group;
        stream >> group;
        if (!stream.good())
            return;
        // The group is created before its content is read, so a failure inside leaves the group in
        // the map with whatever its reader kept. The test below then stops the walk before another
        // group is read from the failed stream.
        read_inner(map[group]);
        if (!stream.good())
            return;
    }
}

} // namespace

void write_string_value_map(vanto::io::OStream& stream, const std::map<std::string, float>& map)
{
    write_value_map(stream, map);
}

void read_string_value_map(vanto::io::IStream& stream, std::map<std::string, float>& map)
{
    read_value_map(stream, map);
}

void write_name_count_map(vanto::io::OStream& stream, const std::map<std::string, std::uint32_t>& map)
{
    write_value_map(stream, map);
}

void read_name_count_map(vanto::io::IStream& stream, std::map<std::string, std::uint32_t>& map)
{
    read_value_map(stream, map);
}

void write_group_name_sets(vanto::io::OStream& stream, const std::map<std::string, std::set<std::string>>& map)
{
    // The inner writer puts down its own data right after the group's name, so
    // read_group_name_sets has to read the set at that same point.
    write_grouped(stream, map, [&](const std::set<std::string>& names) { stream.write_string_set(names); });
}

void read_group_name_sets(vanto::io::IStream& stream, std::map<std::string, std::set<std::string>>& map)
{
    read_grouped(stream, map, [&](std::set<std::string>& names) { stream.read_string_set(names); });
}

bool group_set_holds(const std::map<std::string, std::set<std::string>>& map, const std::string& group,
                     const std::string& name)
{
    auto it = map.find(group);
    return it != map.end() && it->second.count(name) != 0;
}

void set_in_group_set(std::map<std::string, std::set<std::string>>& map, const std::string& group,
                      const std::string& name, bool in)
{
    if (in) {
        map[group].insert(name);
        return;
    }
    // Looked up with find because map[group] would create an empty group just to remove a name
    // from it. Removing an unknown name, or adding one already present, changes nothing.
    auto it = map.find(group);
    if (it == map.end())
        return;
    it->second.erase(name);
    if (it->second.empty())
        map.erase(it);
}

void write_group_counts(vanto::io::OStream& stream, const GroupCounts& map)
{
    write_grouped(stream, map, [&](const auto& counts) { write_name_count_map(stream, counts); });
}

void read_group_counts(vanto::io::IStream& stream, GroupCounts& map)
{
    read_grouped(stream, map, [&](auto& counts) { read_name_count_map(stream, counts); });
}

float lesson_gain(float skill_value, float skill_max, float morale, float max_morale, float lesson_time, bool halved)
{
    // With skill 50 of 100, morale 50 of 100 and a lesson time of 10, the skill share is 0.5 and
    // the morale factor 0.75, giving 1.5 * 10 * 0.75 = 11.25, or 5.625 when halved. The tests on
    // the maxima avoid a division by zero.
    const float skill_share = skill_max > 0.0f ? skill_value / skill_max : 0.0f;
    const float morale_share = max_morale > 0.0f ? morale / max_morale : 0.0f;
    // Only the lower end is limited. Morale of -50 out of 100 still gives a factor of 0.25, -100
    // and below give 0, and morale above its maximum gives more than 1. A maximum of 0 gives 0.5.
    const float morale_factor = std::max(0.5f + 0.5f * morale_share, 0.0f);
    const float gain = (1.0f + skill_share) * lesson_time * morale_factor;
    return halved ? gain * 0.5f : gain;
}

void write_group_progress(vanto::io::OStream& stream, const GroupProgress& map)
{
    write_grouped(stream, map, [&](const auto& values) { write_string_value_map(stream, values); });
}

void read_group_progress(vanto::io::IStream& stream, GroupProgress& map)
{
    read_grouped(stream, map, [&](auto& values) { read_string_value_map(stream, values); });
}

CatalogueSceneObject::~CatalogueSceneObject() = default;

bool CatalogueSceneObject::read_version_and_object(vanto::io::IStream& stream, std::uint32_t& version)
{
    stream >> version;
    // A failed version read stops here, before the base object's state is touched. A caller has to
    // read its own data after this call, since the version and the base state come first in the
    // stream.
    if (!stream.good())
        return false;
    SceneObject::read(stream);
    return stream.good();
}

std::string CatalogueSceneObject::catalogue_path() const
{
    if (scene() == nullptr)
        return {};
    return "root/scenes/" + scene()->name() + "/" + catalogue_key();
}

std::string CatalogueSceneObject::manager_id() const
{
    return scene() ? scene()->name() : std::string();
}

std::shared_ptr<quobel::QuobelPropertyHolder> CatalogueSceneObject::make_holder(const std::string& node) const
{
    const std::string id = manager_id();
    // Null stands for "no such level data": bind_catalogue_node passes it on as false, and an item
    // or group without a holder is left unbound.
    if (id.empty() || quobel::PropertyManagers::find_by_id(id) == nullptr)
        return nullptr;
    return std::make_shared<quobel::QuobelPropertyHolder>(node, id);
}

bool CatalogueSceneObject::conditions_hold(const std::string& node) const
{
    Scene* scene = dynamic_cast<Scene*>(this->scene());
    const std::shared_ptr<quobel::QuobelPropertyHolder> at = make_holder(node);
    // With no scene of this type or no manager there is nothing to test against, and the node
    // counts as unconditional.
    if (scene == nullptr || !at)
        return true;
    NamedProperties record;
    // The list is read through a new holder at each call, so an edited condition list takes effect
    // at the next test. The node's name and manager travel with it in the record.
    record.set_string("conditions", at->text("conditions", ""));
    record.set_string("conditions_prop_base", at->name());
    record.set_string("property_manager_id", at->manager_id());
    return check_conditions(record, *scene);
}

bool CatalogueSceneObject::bind_catalogue_node()
{
    holder_ = make_holder(catalogue_path());
    return holder_ != nullptr;
}

void CatalogueSceneObject::release_catalogue_node()
{
    holder_.reset();
}

void CatalogueSceneObject::listen_to_switches(std::vector<std::string> switches)
{
    // Kept in a member because the handler searches the list at each action. A further call
    // replaces both the list and the old registration, which is dropped even when there is no
    // session to listen in.
    switches_ = std::move(switches);
    registrator_.reset();
    if (scene() == nullptr || scene()->game() == nullptr || scene()->game()->session() == nullptr)
        return;
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(dispatcher());
    registrator_->add_handler(custom_action_id, [this](const logic::BaseAction& action) {
        // The id is tested before the static_cast below, which is valid for custom actions alone.
        if (action.id != custom_action_id)
            return;
        const NamedProperties& record = static_cast<const logic::CustomAction&>(action).properties;
        if (std::find(switches_.begin(), switches_.end(), record.name()) != switches_.end())
            on_custom_action(record);
    });
}

void CatalogueSceneObject::release_switches()
{
    registrator_.reset();
}

bool CatalogueSceneObject::switch_parameters(const NamedProperties& record,
                                             const std::vector<std::pair<std::string, std::string*>>& texts,
                                             const std::vector<std::pair<std::string, bool*>>& flags)
{
    // The values are collected in temporaries first and handed out after all keys were found. If
    // the last flag is missing, the caller's texts and flags therefore keep their former values.
    std::vector<std::string> read_texts(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!record.get_string(texts[i].first, read_texts[i]))
            return false;
    std::vector<std::string> read_flags(flags.size());
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (!record.get_string(flags[i].first, read_flags[i]))
            return false;
    for (std::size_t i = 0; i < texts.size(); ++i)
        *texts[i].second = read_texts[i];
    for (std::size_t i = 0; i < flags.size(); ++i)
        *flags[i].second = read_flags[i] == "true";
    return true;
}

void GroupedCatalogueBase::activate()
{
    SceneObject::activate();
    // Without level data the activation ends here with no groups, and bind_settings is not called.
    if (!bind_catalogue_node())
        return;
    // Binding runs the handler at once with the current list, so the groups already exist when
    // bind_settings runs. Later edits of the list come through the same handler.
    holder()->text(keys().groups, "",
                   vanto::properties::make_property_value_updater<const std::string&>(
                       [this](const std::string& list) { on_groups_changed(list); }));
    bind_settings();
}

void GroupedCatalogueBase::deactivate()
{
    SceneObject::deactivate();
    // The switches go first, so that no custom action arrives while the groups are being cleared.
    // The catalogue's holder goes last, after the groups that were built from its list.
    release_switches();
    group_names_.clear();
    clear_groups();
    release_catalogue_node();
}

void GroupedCatalogueBase::on_groups_changed(const std::string& list)
{
    group_names_.clear();
    clear_groups();
    // A name listed twice stays twice in group_names_ and is added twice; in GroupedCatalogue the
    // second group replaces the first under the same key.
    for (const std::string& name : split_list(list)) {
        add_group(name);
        group_names_.push_back(name);
    }
}

bool OwnedItemsCatalogue::has_item(const std::string& group, const std::string& name) const
{
    return group_set_holds(owned_, group, name);
}

bool OwnedItemsCatalogue::has_items(const std::string& group, const std::vector<std::string>& names, bool any) const
{
    // An empty list of names gives false even when all are asked for, a rule taken over from
    // count_passing.
    return names_count(names, any, [&](const std::string& name) { return has_item(group, name); });
}

} // namespace vanto::quobel_game::vor_lane
