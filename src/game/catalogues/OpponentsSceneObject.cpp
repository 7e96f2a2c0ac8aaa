/*
 * Draws and remembers how the hero's opponents do: a finishing order for each task set, a faculty
 * for each opponent and a running score. Draws are made on the first question and stored in the
 * saved maps, so later questions get the same answer. activate binds the opponents list, and
 * on_opponents_changed turns it into records with a pace range and passes each character set to
 * the scene. The list has to be filled before opponent_place is first called for a task set,
 * because the order is drawn from it once and then kept.
 */
#include "game/catalogues/OpponentsSceneObject.h"

#include "framework/util/MTRand.h"
#include "game/base/DesignPickers.h"
#include "game/hero/FacultyParams.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/subject/SubjectImage.h"
#include "game/tasks/SavedParts.h"
#include "game_framework/NamedProperties.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/utils.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/properties/PropertyValueSelecter.h"
#include "vanto/properties/ValueUpdater.h"

#include <algorithm>
#include <set>
#include <utility>

namespace vanto::quobel_game::vor_lane {

namespace {

// The block of the first layout, kept in no field now: per key a map of
// maps of named 4-byte values.
void skip_old_layout(io::IStream& stream)
{
    // The values are read only to bring the stream to the data behind them. A failed stream ends
    // all three loops through their conditions, so the caller just checks the stream afterwards.
    std::uint32_t outer = 0;
    if (!stream.read_count(outer, false, 8))
        return;
    for (std::uint32_t i = 0; i < outer && stream.good(); ++i) {
        std::string key;
        stream.read_string(key);
        std::uint32_t middle = 0;
        if (!stream.good() || !stream.read_count(middle, false, 8))
            continue;
        for (std::uint32_t j = 0; j < middle && stream.good(); ++j) {
            stream.read_string(key);
            std::uint32_t inner = 0;
            if (!stream.good() || !stream.read_count(inner, false, 8))
                continue;
            for (std::uint32_t k = 0; k < inner && stream.good(); ++k) {
                std::uint32_t value = 0;
                stream.read_string(key);
                stream.read_u32(value);
            }
        }
    }
}

} // namespace

OpponentsSceneObject::OpponentsSceneObject() = default;

// The list, its records and the holder are left out because the list updater captures this. The
// copy fills its own on activate, while the drawn orders, faculties and scores carry over.
OpponentsSceneObject::OpponentsSceneObject(const OpponentsSceneObject& other)
    : SceneObject(), finishing_orders_(other.finishing_orders_), scores_(other.scores_),
      faculties_(other.faculties_)
{
}

OpponentsSceneObject::~OpponentsSceneObject() = default;

void OpponentsSceneObject::write(io::OStream& stream) const
{
    stream.write_u32(version);
    write_scene_object_part(stream);
    stream.write_u32(static_cast<std::uint32_t>(faculties_.size()));
    for (const auto& [name, faculty] : faculties_) {
        stream.write_string(name);
        // The version of this single entry. With 1, read expects the faculty to be the entry's
        // last field; with 0 it would look for a character record after it.
        stream.write_u32(1);
        stream.write_string(faculty);
    }
    stream.write_u32(static_cast<std::uint32_t>(finishing_orders_.size()));
    for (const auto& [set, order] : finishing_orders_) {
        stream.write_string(set);
        stream.write_u32(static_cast<std::uint32_t>(order.size()));
        for (const std::string& name : order)
            stream.write_string(name);
    }
    stream.write_u32(static_cast<std::uint32_t>(scores_.size()));
    for (const auto& [name, score] : scores_) {
        stream.write_string(name);
        stream.write_u32(score);
    }
}

// The sections follow the order in which versions added them: faculties in all versions, finishing
// orders from 1, scores from 2. Each map is cleared only when its own section is reached, so an
// older block leaves the later maps as they were. After a failure the entries already completed
// are kept.
void OpponentsSceneObject::read(io::IStream& stream)
{
    const std::uint32_t v = read_version(stream, version);
    if (!stream.good())
        return;
    read_scene_object_part(stream);
    if (v == 0)
        skip_old_layout(stream);
    if (!stream.good())
        return;

    faculties_.clear();
    std::uint32_t count = 0;
    if (stream.read_count(count, false, 12)) {
        // The count comes from the stream, so the memory set aside in advance is capped. The cap
        // does not limit the entries: a count of 100 still reads 100.
        faculties_.reserve(std::min<std::uint32_t>(count, 64));
        for (std::uint32_t i = 0; i < count; ++i) {
            // Written from the map in order: each entry is read where it
            // goes, at the end.
            auto& [name, faculty] = faculties_.push_back_unsettled();
            std::uint32_t value_version = 0;
            stream.read_string(name);
            stream.read_u32(value_version);
            stream.read_string(faculty);
            if (value_version == 0) {
                // The character record of old saves after the faculty.
                std::uint32_t unused = 0;
                // Read into a local and dropped; the bytes must be consumed so that the next entry
                // starts at the right place.
                PartChoices parts;
                stream.read_u32(unused);
                stream.read_u32(unused);
                read_subject_parts(stream, parts);
            }
            // Each entry is either dropped or settled before the next one is pushed or the
            // function returns, so a half-read one never stays in the map.
            if (!stream.good()) {
                faculties_.drop_back();
                return;
            }
            faculties_.settle_back();
        }
    }
    if (!stream.good() || v < 1)
        return;

    finishing_orders_.clear();
    if (stream.read_count(count, false, 8)) {
        finishing_orders_.reserve(std::min<std::uint32_t>(count, 64));
        for (std::uint32_t i = 0; i < count; ++i) {
            auto& [set, order] = finishing_orders_.push_back_unsettled();
            stream.read_string(set);
            std::uint32_t names = 0;
            if (stream.good() && stream.read_count(names, false, 4)) {
                order.reserve(std::min<std::uint32_t>(names, 256));
                for (std::uint32_t n = 0; n < names && stream.good(); ++n)
                    stream.read_string(order.emplace_back());
            }
            // A name list cut short would give wrong places, so the whole order goes, not just its
            // last name.
            if (!stream.good()) {
                finishing_orders_.drop_back();
                return;
            }
            finishing_orders_.settle_back();
        }
    }
    if (!stream.good() || v < 2)
        return;

    scores_.clear();
    if (stream.read_count(count, false, 8)) {
        scores_.reserve(std::min<std::uint32_t>(count, 64));
        for (std::uint32_t i = 0; i < count; ++i) {
            auto& [name, score] = scores_.push_back_unsettled();
            stream.read_string(name);
            stream.read_u32(score);
            if (!stream.good()) {
                scores_.drop_back();
                return;
            }
            scores_.settle_back();
        }
    }
}

void OpponentsSceneObject::activate()
{
    SceneObject::activate();
    // Dropped first, so that a scene without a property manager does not keep an earlier binding.
    holder_.reset();
    if (scene() == nullptr || quobel::PropertyManagers::find_by_id(scene()->name()) == nullptr)
        return;
    holder_ = std::make_shared<quobel::QuobelPropertyHolder>("root/scenes/" + scene()->name() + "/opponents",
                                                             scene()->name());
    holder_->text("opponents", "",
                  properties::make_property_value_updater<const std::string&>(
                      [this](const std::string& text) { on_opponents_changed(text); }));
}

void OpponentsSceneObject::deactivate()
{
    SceneObject::deactivate();
    // Only what comes from the property tree is cleared. Orders, faculties and scores are game
    // progress and outlive the deactivation.
    opponent_data_.clear();
    opponents_.clear();
    holder_.reset();
}

void OpponentsSceneObject::on_resources_loaded()
{
    Scene* town = dynamic_cast<Scene*>(scene());
    if (town == nullptr)
        return;
    // The returned character is not needed here; the call is made for its effect on the scene's
    // characters. An empty list requests nothing.
    for (const std::string& name : opponents_)
        (void)town->characters().get_character(name);
}

void OpponentsSceneObject::on_opponents_changed(const std::string& text)
{
    // All records are made anew for each list, so pointers to earlier ones must not be relied on
    // afterwards. Orders already drawn are not touched: a newly listed opponent has no place in
    // them.
    opponent_data_.clear();
    opponents_ = split_list(text);
    if (!holder_)
        return;
    Scene* town = dynamic_cast<Scene*>(scene());
    for (const std::string& name : opponents_) {
        auto data = std::make_shared<OpponentData>();
        opponent_data_[name] = data;
        data->holder = std::make_shared<quobel::QuobelPropertyHolder>(holder_->name() + "/" + name,
                                                                      holder_->manager_id());
        // These two bound the random pace drawn in opponent_place. The updaters write into the
        // record that owns the holder, so a changed range affects only orders drawn later.
        data->min_k = data->holder->get_float("min_k", 0.75f, properties::make_value_updater(data->min_k));
        data->max_k = data->holder->get_float("max_k", 1.25f, properties::make_value_updater(data->max_k));
        // Read without an updater: a change to this property alone reaches the scene only when the
        // list is processed again.
        const std::string set = data->holder->text("character_set", "girl_set");
        if (town != nullptr)
            town->characters().part_sets()[name] = set;
        if (design_selecters_on())
            register_selecter(data->holder->name(), "character_set",
                              std::make_shared<properties::StringsContainerPropertyValueSelecter>(
                                  std::vector<std::string>{"boy_set", "girl_set"}, false, false, false));
    }
}

// Gives the opponent's place, counted from 1, in the order kept for the task set, drawing that
// order if there is none yet. A name outside the order gets 0.
unsigned OpponentsSceneObject::opponent_place(const std::string& name, const std::string& task_set)
{
    auto it = finishing_orders_.find(task_set);
    if (it == finishing_orders_.end()) {
        std::vector<std::pair<std::string, float>> drawn;
        for (const std::string& opponent : opponents_) {
            auto data = opponent_data_.find(opponent);
            if (data == opponent_data_.end())
                continue;
            // One draw per opponent within its own range; a lower number finishes earlier.
            drawn.emplace_back(opponent, quobel::random_float(data->second->min_k, data->second->max_k));
        }
        // Equal draws keep the order of the opponents list. With Ann at 0.9, Bob at 1.1 and Cid at
        // 0.8, the result is Cid, Ann, Bob, so Ann's place is 2.
        std::stable_sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        std::vector<std::string> order;
        for (auto& [opponent, pace] : drawn)
            order.push_back(std::move(opponent));
        // Only the names are kept, as the draws have served their purpose once sorted. Storing the
        // order keeps the places consistent between calls and across saves.
        it = finishing_orders_.emplace(task_set, std::move(order)).first;
    }
    const std::vector<std::string>& order = it->second;
    const auto found = std::find(order.begin(), order.end(), name);
    // Index 0 becomes place 1, which leaves 0 free to mean not found.
    return found == order.end() ? 0u : static_cast<unsigned>(found - order.begin()) + 1u;
}

// Picks a faculty that neither the hero nor another opponent has, and keeps it from then on. The
// hero's faculty matters only at the moment of the pick; a later change of his does not alter a
// stored answer.
std::string OpponentsSceneObject::opponent_faculty(const std::string& name)
{
    if (auto it = faculties_.find(name); it != faculties_.end())
        return it->second;
    const std::vector<std::string>& all = FacultyParams::instance().faculty_names();
    std::set<std::string> free(all.begin(), all.end());
    if (const Scene* town = dynamic_cast<const Scene*>(scene()))
        if (const HeroSceneObject* hero = town->hero().get())
            free.erase(hero->faculty);
    for (const auto& [opponent, faculty] : faculties_)
        free.erase(faculty);
    std::string faculty;
    // With nothing left to pick, the name stays empty; the check also prevents a remainder by
    // zero.
    if (!free.empty()) {
        auto pick = free.begin();
        // The unsigned remainder is always a valid step from the first element: with 4 free
        // faculties, a draw of 10 gives 2, the third name in sorted order.
        std::advance(pick, static_cast<std::size_t>(Kivo::Rand()) % free.size());
        faculty = *pick;
    }
    // An empty result is stored too, so an opponent left without a faculty is not given one by a
    // later call.
    faculties_[name] = faculty;
    return faculty;
}

std::uint32_t OpponentsSceneObject::opponent_score(const std::string& name) const
{
    // A plain lookup, so asking for an unknown opponent's score adds nothing to the saved map.
    auto it = scores_.find(name);
    return it == scores_.end() ? 0u : it->second;
}

void OpponentsSceneObject::add_score(const std::string& name, std::uint32_t points)
{
    // A missing entry starts at 0, so adding 30 and then 20 gives 50. The name is not checked
    // against the opponents list.
    scores_[name] += points;
}

} // namespace vanto::quobel_game::vor_lane
