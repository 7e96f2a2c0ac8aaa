/*
 * Keeps each theatre group's views and programme for the current day and saves both with the game.
 * Records are bound from the property tree by bind_record; todays_programme draws from them by
 * weight and stores only names, so the programme holds no pointers to records. Both maps fill on
 * demand and are emptied together when the new-day action reaches on_action. That action and the
 * view events arrive only after activate has found a game session and registered the handlers.
 */
#include "game/catalogues/PerformancesSceneObject.h"

#include "framework/util/MTRand.h"
#include "game/base/GameEvents.h"
#include "game/base/DesignPickers.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseScene.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

#include <cmath>
#include <limits>
#include <list>

namespace vanto::quobel_game::vor_lane {

using vanto::properties::make_value_updater;

int programme_draw_modulus(float total)
{
    const double c = std::round(static_cast<double>(total) * 100.0);
    // NaN fails both range tests below, so it has to be caught here. The range tests in turn must
    // precede the cast, because converting a double outside the int range is undefined. A total of
    // 1.5 gives 150, and 0.004 gives 0.
    if (std::isnan(c))
        return 0;
    if (c >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (c <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(c);
}

// The registrator is not copied: its handlers capture the source object, so the copy has none
// until its own activate.
PerformancesSceneObject::PerformancesSceneObject(const PerformancesSceneObject& other)
    : GroupedCatalogue(other), views(other.views), programme(other.programme)
{
}

PerformancesSceneObject::~PerformancesSceneObject() = default;

void PerformancesSceneObject::write(vanto::io::OStream& stream) const
{
    // The order here is the format that read follows: version, base object, views, then a count
    // and each group's name with its list.
    stream << version;
    SceneObject::write(stream);
    write_group_counts(stream, views);
    stream << static_cast<std::uint32_t>(programme.size());
    for (const auto& [group, names] : programme) {
        stream << group;
        stream.write_strings(names);
    }
}

void PerformancesSceneObject::read(vanto::io::IStream& stream)
{
    std::uint32_t read_version = 0;
    stream >> read_version;
    SceneObject::read(stream);
    if (!stream.good())
        return;
    read_group_counts(stream, views);
    // Cleared before the count is checked, so a stream that fails from here on leaves only the
    // groups read so far, not a mix with the old programme. A failure in the base object returns
    // earlier and leaves views and programme as they were.
    programme.clear();
    std::uint32_t count = 0;
    if (!stream.good() || !stream.read_count(count, false, 8))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string group;
        stream >> group;
        if (!stream.good())
            return;
        stream.read_strings(programme[group]);
        if (!stream.good())
            return;
    }
}

void PerformancesSceneObject::activate()
{
    // Without a session no handlers are registered, yet the catalogue itself is still activated.
    if (scene() != nullptr && scene()->game() != nullptr && scene()->game()->session() != nullptr) {
        registrator_ = std::make_unique<logic::PacketActionRegistrator>(dispatcher());
        for (const vanto::NameId& id : {new_day_id, performance_viewed_id})
            registrator_->add_handler(id, [this](const logic::BaseAction& action) { on_action(action); });
    }
    GroupedCatalogue::activate();
}

void PerformancesSceneObject::deactivate()
{
    registrator_.reset();
    GroupedCatalogue::deactivate();
}

void PerformancesSceneObject::bind_record(const std::shared_ptr<PerformanceDataProp>& r)
{
    quobel::QuobelPropertyHolder& h = *r->holder;
    // The holder deals in int while the counters are unsigned, hence the casts both ways. The
    // member's current value goes in as the default, as with the other fields.
    auto count = [&h](const char* key, std::uint32_t& member) {
        member = static_cast<std::uint32_t>(h.get_int(key, static_cast<int>(member), make_value_updater(member)));
    };
    r->sub_group = h.text("sub_group", r->sub_group, make_value_updater(r->sub_group));
    r->probability = h.get_float("probability", r->probability, make_value_updater(r->probability));
    r->price = h.get_float("price", r->price, make_value_updater(r->price));
    r->time = h.get_float("time", r->time, make_value_updater(r->time));
    r->morale = h.get_float("morale", r->morale, make_value_updater(r->morale));
    r->magic_units = h.get_float("magic_units", r->magic_units, make_value_updater(r->magic_units));
    r->needs_k = h.get_float("needs_k", r->needs_k, make_value_updater(r->needs_k));
    count("learn_spell_views_count", r->learn_spell_views_count);
    r->spell_group = h.text("spell_group", r->spell_group, make_value_updater(r->spell_group));
    r->spell_name = h.text("spell_name", r->spell_name, make_value_updater(r->spell_name));
    count("skill_views_count", r->skill_views_count);
    r->skill_name = h.text("skill_name", r->skill_name, make_value_updater(r->skill_name));
    count("skill_value", r->skill_value);
    if (design_selecters_on())
        register_selecter(h.name(), "skill_name", make_picker("skills", PickerArgs::flags(false, false)));
    if (design_selecters_on())
        register_selecter(h.name(), "spell_group", make_picker("spell_groups"));
    if (design_selecters_on())
        register_selecter(h.name(), "spell_name", make_picker("spell", {h.name(), "spell_group", h.manager_id()}));
}

std::uint32_t PerformancesSceneObject::view_count(const std::string& group, const std::string& name) const
{
    auto g = views.find(group);
    if (g == views.end())
        return 0;
    auto it = g->second.find(name);
    return it == g->second.end() ? 0 : it->second;
}

const std::vector<std::string>& PerformancesSceneObject::todays_programme(const std::string& group)
{
    // The reference points into the map, so it is good only until the programme is cleared by a
    // new day or a load.
    std::vector<std::string>& out = programme[group];
    if (!out.empty())
        return out;
    struct SubGroup {
        float total = 0.0f;
        std::list<const PerformanceDataProp*> records;
    };
    // An ordered map, so the programme lists sub-groups in name order and, within each, names in
    // the order drawn.
    std::map<std::string, SubGroup> sub_groups;
    const std::uint32_t count = item_count(group);
    for (std::uint32_t i = 0; i < count; ++i) {
        const PerformanceDataProp* p = item_at(group, i);
        if (p == nullptr)
            continue;
        SubGroup& s = sub_groups[p->sub_group];
        s.total += p->probability;
        s.records.push_back(p);
    }
    for (auto& [name, s] : sub_groups) {
        for (int attempt = 0; attempt < draws_per_sub_group && !s.records.empty(); ++attempt) {
            // The draw has steps of 0.01 and stops at (c - 1) / 100, which stays below the total
            // even when rounding went up: 0.996 gives 100 and at most 0.99. A modulus of 0 or less
            // would break the remainder, so d is then 0.
            const int c = programme_draw_modulus(s.total);
            const float d = c > 0 ? static_cast<float>(Kivo::Rand() % c) / 100.0f : 0.0f;
            float e = 0.0f;
            for (auto it = s.records.begin(); it != s.records.end(); ++it) {
                const float p = (*it)->probability;
                // Each record owns the half-open span from e to e + p. With weights 1.0 and 0.5, c
                // is 150; a remainder of 120 gives d = 1.2, which misses 0 to 1.0 and falls in 1.0
                // to 1.5, so the second is taken. A weight of 0 spans nothing and is not drawn.
                if (e <= d && d < e + p) {
                    // Taking the weight out of the total and the record out of the list makes the
                    // next draw run over the rest only, so no record is drawn twice. The break is
                    // needed because erase invalidates the iterator.
                    s.total -= p;
                    out.push_back((*it)->name);
                    s.records.erase(it);
                    break;
                }
                e += p;
            }
        }
    }
    return out;
}

void PerformancesSceneObject::on_action(const logic::BaseAction& action)
{
    if (action.id == new_day_id) {
        programme.clear();
        views.clear();
    } else if (action.id == performance_viewed_id) {
        // The cast is unchecked: whatever sends this id must send an ItemEventAction. A first view
        // creates the entry at 0 and raises it to 1.
        const auto& item = static_cast<const ItemEventAction&>(action);
        ++views[item.group][item.name];
    }
}

} // namespace vanto::quobel_game::vor_lane
