#pragma once

// The town's catalogues (jobs, courses, spells, shops, performances), the
// home upgrades, the opponents, their visualizer and the discounts.  Each is
// one scene object.  A catalogue reads its records from the level's property
// node while active and keeps the hero's state per item in plain containers
// that are saved with the game.  This header holds what they share; each
// filled catalogue has a source of its own.

#include "game/scene/SceneObject.h"
#include "game/town/SavedTownObject.h"
#include "game_framework/NamedProperties.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "quobel/QuobelPropertyHolder.h"
#include "vanto/properties/ValueUpdater.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vanto::io {
class OStream;
class IStream;
}

namespace vanto::quobel_game::vor_lane {

// The any/all rule of the list conditions: with `any` one name that counts
// is enough, otherwise every name must count; names are tested in order and
// the walk stops once the answer is known.  An empty list never holds.
bool names_count(const std::vector<std::string>& names, bool any,
                 const std::function<bool(const std::string&)>& counts);

// The counting test: true as soon as `needed` names of the list pass, in
// list order; `needed` 0 means every name.  An empty list, or more needed
// than listed, never holds.
bool count_passing(const std::vector<std::string>& names, std::uint32_t needed,
                   const std::function<bool(const std::string&)>& passes);

// The saved shapes of the catalogues' state.  Each reader clears its
// container first and keeps what it read before a failure.
void write_string_value_map(vanto::io::OStream& stream, const std::map<std::string, float>& map);
void read_string_value_map(vanto::io::IStream& stream, std::map<std::string, float>& map);
void write_name_count_map(vanto::io::OStream& stream, const std::map<std::string, std::uint32_t>& map);
void read_name_count_map(vanto::io::IStream& stream, std::map<std::string, std::uint32_t>& map);
// Group to name set.
void write_group_name_sets(vanto::io::OStream& stream, const std::map<std::string, std::set<std::string>>& map);
void read_group_name_sets(vanto::io::IStream& stream, std::map<std::string, std::set<std::string>>& map);
// Whether the group's set holds the name; and putting the name in or out of
// the group's set, the group going with its last name.
bool group_set_holds(const std::map<std::string, std::set<std::string>>& map, const std::string& group,
                     const std::string& name);
void set_in_group_set(std::map<std::string, std::set<std::string>>& map, const std::string& group,
                      const std::string& name, bool in);
// Group to name-to-count map.
using GroupCounts = std::map<std::string, std::map<std::string, std::uint32_t>>;
void write_group_counts(vanto::io::OStream& stream, const GroupCounts& map);
void read_group_counts(vanto::io::IStream& stream, GroupCounts& map);
// What one lesson adds to a course's or spell's progress: the lesson time,
// raised by the skill's share of its maximum and scaled by the morale
// (half at no morale, whole at full morale), halved while the hero's wages
// and lessons are halved.  A skill without a maximum (one the hero lacks)
// adds no share, and morale below nothing teaches nothing rather than
// taking learning away.
float lesson_gain(float skill_value, float skill_max, float morale, float max_morale, float lesson_time, bool halved);

// The learning progress of courses or spells: group to name to progress.
using GroupProgress = std::map<std::string, std::map<std::string, float>>;
void write_group_progress(vanto::io::OStream& stream, const GroupProgress& map);
void read_group_progress(vanto::io::IStream& stream, GroupProgress& map);

// A catalogue kind's keys: its node under the scene's, and for a grouped
// catalogue the keys of its group list and of each group's item list.
struct CatalogueKeys {
    std::string catalogue;
    std::string groups;
    std::string items;
};

// The keys of the catalogues of one kind, made from the kind's literals by
// its first catalogue and kept for the program's life (never let go: a
// catalogue made or let go while the program ends still finds them), so
// that a catalogue made or read builds no text for them.
template <class Kind>
const CatalogueKeys& kept_catalogue_keys(std::string_view catalogue, std::string_view groups = {},
                                         std::string_view items = {})
{
    static const CatalogueKeys* const keys =
        new CatalogueKeys{std::string(catalogue), std::string(groups), std::string(items)};
    return *keys;
}

// The base of the filled catalogues: the scene's level node and property
// manager, the holder of the catalogue node while active, and the test of an
// item's conditions.
class CatalogueSceneObject : public SceneObject {
public:
    // The keys are the kind's, kept for the program's life
    // (kept_catalogue_keys).
    explicit CatalogueSceneObject(const CatalogueKeys& keys) : keys_(&keys) {}
    // A copy keeps the state, not the bindings.
    CatalogueSceneObject(const CatalogueSceneObject& other) : SceneObject(other), keys_(other.keys_) {}
    ~CatalogueSceneObject() override;

    const std::string& catalogue_key() const { return keys_->catalogue; }
    // "root/scenes/" + the scene's name + "/" + the key; empty in no scene.
    std::string catalogue_path() const;
    // The scene's name, which names its level's property manager.
    std::string manager_id() const;
    const std::shared_ptr<quobel::QuobelPropertyHolder>& holder() const { return holder_; }

protected:
    // A holder on the node of the scene's manager; empty when there is none.
    std::shared_ptr<quobel::QuobelPropertyHolder> make_holder(const std::string& node) const;
    // The conditions listed under "conditions" of the node hold (an empty
    // list holds).
    bool conditions_hold(const std::string& node) const;
    // Reads the block's version and then the scene object's own state;
    // false, with nothing more to read, once the stream has failed.
    bool read_version_and_object(vanto::io::IStream& stream, std::uint32_t& version);
    // Makes holder() on the catalogue node; false without a level manager.
    bool bind_catalogue_node();
    void release_catalogue_node();

    // Scripted switches: while active, every "custom_action" whose record
    // is named in `switches` goes to on_custom_action; released on deactivation
    // (release_switches).  Nothing is heard outside a session.
    void listen_to_switches(std::vector<std::string> switches);
    void release_switches();
    virtual void on_custom_action(const NamedProperties& record) { (void)record; }
    // The record's texts and flags of those keys ("true" alone is true);
    // false, and nothing to act on, when one is missing.
    static bool switch_parameters(const NamedProperties& record,
                                  const std::vector<std::pair<std::string, std::string*>>& texts,
                                  const std::vector<std::pair<std::string, bool*>>& flags = {});

protected:
    const CatalogueKeys& keys() const { return *keys_; }

private:
    const CatalogueKeys* keys_;
    std::shared_ptr<quobel::QuobelPropertyHolder> holder_;
    std::vector<std::string> switches_;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
};

// One group of a grouped catalogue: its item list in list order (repeats
// kept), its records by name and the holder of its node.
template <class Record>
struct CatalogueGroup {
    std::vector<std::string> item_names;
    std::map<std::string, std::shared_ptr<Record>> items;
    std::shared_ptr<quobel::QuobelPropertyHolder> holder;
};

// A catalogue of groups of records: the catalogue node lists its groups, each
// group node lists its items, each item node holds the record's keys.  A
// design edit of a list rebuilds that level at once.
class GroupedCatalogueBase : public CatalogueSceneObject {
public:
    explicit GroupedCatalogueBase(const CatalogueKeys& keys) : CatalogueSceneObject(keys) {}
    GroupedCatalogueBase(const GroupedCatalogueBase& other) : CatalogueSceneObject(other) {}

    const std::vector<std::string>& group_names() const { return group_names_; }

    void activate() override;
    void deactivate() override;

protected:
    // Drops the groups and makes one per listed name.
    virtual void on_groups_changed(const std::string& list);
    virtual void clear_groups() = 0;
    // Makes the group of that name bound to its node.
    virtual void add_group(const std::string& name) = 0;
    // Binds the catalogue's own settings after the groups.
    virtual void bind_settings() {}

    const std::string& items_key() const { return keys().items; }
    std::vector<std::string> group_names_;
};

template <class Record>
class GroupedCatalogue : public GroupedCatalogueBase {
public:
    using GroupData = CatalogueGroup<Record>;
    using GroupedCatalogueBase::GroupedCatalogueBase;
    GroupedCatalogue(const GroupedCatalogue& other) : GroupedCatalogueBase(other) {}

    const std::map<std::string, std::shared_ptr<GroupData>>& groups() const { return groups_; }

    // Names in the group's list, repeats counted; 0 for an unknown group.
    std::uint32_t item_count(const std::string& group) const
    {
        const GroupData* g = find_group(group);
        return g ? static_cast<std::uint32_t>(g->item_names.size()) : 0;
    }
    // The record of the name at that index; null for an unknown group or a
    // name without a record.  An index beyond the list raises
    // std::out_of_range.
    const Record* item_at(const std::string& group, std::uint32_t index) const
    {
        const GroupData* g = find_group(group);
        if (g == nullptr)
            return nullptr;
        return find_in(*g, g->item_names.at(index));
    }
    const Record* find_item(const std::string& group, const std::string& name) const
    {
        const GroupData* g = find_group(group);
        return g ? find_in(*g, name) : nullptr;
    }

protected:
    // Binds the record's keys on its holder (already on the item node).
    virtual void bind_record(const std::shared_ptr<Record>& record) = 0;

    // For records that name their `sub_group`: the distinct sub-groups of
    // the group's records, ascending.
    void list_sub_groups(const std::string& group, std::vector<std::string>& out) const
    {
        out.clear();
        std::set<std::string> found;
        const std::uint32_t count = item_count(group);
        for (std::uint32_t i = 0; i < count; ++i)
            if (const Record* item = item_at(group, i))
                found.insert(item->sub_group);
        out.assign(found.begin(), found.end());
    }
    // The group's records of the sub-group, in list order.
    void list_sub_group_items(const std::string& sub_group, const std::string& group,
                              std::vector<const Record*>& out) const
    {
        out.clear();
        const std::uint32_t count = item_count(group);
        for (std::uint32_t i = 0; i < count; ++i)
            if (const Record* item = item_at(group, i); item != nullptr && item->sub_group == sub_group)
                out.push_back(item);
    }

    void clear_groups() override { groups_.clear(); }

    void add_group(const std::string& name) override
    {
        auto group = std::make_shared<GroupData>();
        group->holder = make_holder(catalogue_path() + "/" + name);
        std::weak_ptr<GroupData> weak = group;
        groups_[name] = group;
        if (group->holder)
            bind_item_list(*group->holder, [this, weak](const std::string& list) { on_item_list_changed(list, weak); });
    }

    // The handler of a group's item list.  Each catalogue hands it to its
    // own handler, named after the list ("foods": on_foods_changed), which
    // builds the group's records anew with on_items_changed.
    virtual void on_item_list_changed(const std::string& list, const std::weak_ptr<GroupData>& group)
    {
        on_items_changed(list, group);
    }

    void on_items_changed(const std::string& list, const std::weak_ptr<GroupData>& weak)
    {
        const std::shared_ptr<GroupData> group = weak.lock();
        if (!group || !group->holder)
            return;
        group->items.clear();
        group->item_names = split_items(list);
        const std::string base = group_node(*group);
        for (const std::string& name : group->item_names) {
            auto record = std::make_shared<Record>();
            record->name = name;
            record->holder = make_holder(base + "/" + name);
            if (record->holder)
                bind_record(record);
            group->items[name] = record;
        }
    }

    std::map<std::string, std::shared_ptr<GroupData>> groups_;

private:
    const GroupData* find_group(const std::string& group) const
    {
        auto it = groups_.find(group);
        return it == groups_.end() ? nullptr : it->second.get();
    }
    static const Record* find_in(const GroupData& g, const std::string& name)
    {
        auto it = g.items.find(name);
        return it == g.items.end() ? nullptr : it->second.get();
    }
    // Binds the group's item list as text with the handler as its updater,
    // which runs at once.
    void bind_item_list(quobel::QuobelPropertyHolder& holder, std::function<void(const std::string&)> handler)
    {
        holder.text(items_key(), "", vanto::properties::make_property_value_updater<const std::string&>(std::move(handler)));
    }
    static std::vector<std::string> split_items(const std::string& list) { return split_list(list); }
    static std::string group_node(const GroupData& group) { return group.holder->name(); }
};

// What a catalogue of things the hero owns answers: the owned names by
// group.
class OwnedItemsCatalogue {
public:
    virtual ~OwnedItemsCatalogue() = default;

    // The group's set holds the name (whether the level still defines it).
    bool has_item(const std::string& group, const std::string& name) const;
    bool has_items(const std::string& group, const std::vector<std::string>& names, bool any) const;

protected:
    std::map<std::string, std::set<std::string>> owned_;
};

// A grouped catalogue of things the hero owns whose records name their
// `sub_group`: the shop lists them by sub-group and adds its purchases to
// owned().
template <class Record>
class OwnedGroupedCatalogue : public GroupedCatalogue<Record>, public OwnedItemsCatalogue {
public:
    explicit OwnedGroupedCatalogue(const CatalogueKeys& keys) : GroupedCatalogue<Record>(keys) {}

    using OwnedItemsCatalogue::has_items;
    // True as soon as `needed` of the names are owned (0: all of them).
    bool has_items(const std::vector<std::string>& names, const std::string& group, std::uint32_t needed) const
    {
        return count_passing(names, needed, [&](const std::string& name) { return has_item(group, name); });
    }
    // Takes an owned, defined item out of its group; the group goes with its
    // last item.
    void remove_item(const std::string& group, const std::string& name)
    {
        if (this->find_item(group, name) != nullptr)
            set_in_group_set(owned_, group, name, false);
    }
    // The owned records in catalogue order (owned names without a record
    // are left out).
    void owned_items(std::vector<const Record*>& out) const
    {
        out.clear();
        for (const std::string& group : this->group_names_) {
            const std::uint32_t count = this->item_count(group);
            for (std::uint32_t i = 0; i < count; ++i) {
                const Record* item = this->item_at(group, i);
                if (item != nullptr && has_item(group, item->name))
                    out.push_back(item);
            }
        }
    }
    // The distinct sub-groups of the group's records, ascending.
    void sub_groups(const std::string& group, std::vector<std::string>& out) const
    {
        this->list_sub_groups(group, out);
    }
    // The group's records of the sub-group, in list order.
    void items_of_sub_group(const std::string& sub_group, const std::string& group,
                            std::vector<const Record*>& out) const
    {
        this->list_sub_group_items(sub_group, group, out);
    }

    // Owned item names by group.
    std::map<std::string, std::set<std::string>>& owned() { return owned_; }
    const std::map<std::string, std::set<std::string>>& owned() const { return owned_; }
};

} // namespace vanto::quobel_game::vor_lane

// The filled catalogues.
#include "game/catalogues/ClothingsSceneObject.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/catalogues/FoodsSceneObject.h"
#include "game/catalogues/FurnituresSceneObject.h"
#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/catalogues/JobsSceneObject.h"
#include "game/catalogues/OpponentsSceneObject.h"
#include "game/catalogues/PerformancesSceneObject.h"
#include "game/catalogues/PetsSceneObject.h"
#include "game/catalogues/SkillCoursesSceneObject.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/catalogues/SuperMarketSceneObject.h"
#include "game/catalogues/VehiclesSceneObject.h"
#include "game/tasks/OpponentActionsVisualizerSceneObject.h"

// The goods catalogue builds on the frame above.
#include "game/catalogues/GoodsSceneObject.h"
