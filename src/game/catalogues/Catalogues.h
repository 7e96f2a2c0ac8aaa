#pragma once

// The town's catalogues (jobs, courses, spells, shops, performances), the
// home upgrades, the opponents, their visualizer and the discounts.  Each is
// one scene object; until their entries are read they own nothing.

#include "game/town/SavedTownObject.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vanto::quobel_game::vor_lane {

// The any/all rule of the list conditions: with `any` one name that counts
// is enough, otherwise every name must count; names are tested in order and
// the walk stops once the answer is known.  An empty list never holds.
bool names_count(const std::vector<std::string>& names, bool any,
                 const std::function<bool(const std::string&)>& counts);

struct JobRecord {
    std::string name;
    int times_to_expert = 0;
};

class JobsSceneObject : public detail::SavedTownObject {
public:
    // The job of that name, or null.
    const JobRecord* find_job(const std::string& name) const;
    int times_worked(const std::string& name) const;
    // Worked at least "times_to_expert" times; false for an unknown job.
    bool is_expert(const std::string& name) const;
    bool experts(const std::vector<std::string>& names, bool any) const;

private:
    std::vector<JobRecord> jobs_;
    std::map<std::string, int> worked_;
};

struct SkillCourseRecord {
    std::string group;
    std::string name;
    float learn_units = 100.0f;
};

class SkillCoursesSceneObject : public detail::SavedTownObject {
public:
    const SkillCourseRecord* find_course(const std::string& group, const std::string& name) const;
    // False when the hero has no recorded progress of the course.
    bool learn_progress(const std::string& group, const std::string& name, float& progress) const;
    bool is_learned(const std::string& group, const std::string& name) const;
    bool learned(const std::string& group, const std::vector<std::string>& names, bool any) const;

private:
    std::vector<SkillCourseRecord> courses_;
    std::map<std::pair<std::string, std::string>, float> progress_;
};

class SpellsSceneObject : public detail::SavedTownObject {
public:
    // Whether the interface may offer the global spells.
    bool global_spells_allowed() const { return false; }
};

class FoodsSceneObject : public detail::SavedTownObject {};
class SuperMarketSceneObject : public detail::SavedTownObject {};
class ClothingsSceneObject : public detail::SavedTownObject {};
class PetsSceneObject : public detail::SavedTownObject {};
class VehiclesSceneObject : public detail::SavedTownObject {};
class PerformancesSceneObject : public detail::SavedTownObject {};

// A catalogue of things the hero owns, filed by group.
class OwnedItemsCatalogue : public detail::SavedTownObject {
public:
    bool has_item(const std::string& group, const std::string& name) const;
    bool has_items(const std::string& group, const std::vector<std::string>& names, bool any) const;

private:
    std::map<std::string, std::vector<std::string>> owned_;
};

class GoodsSceneObject : public OwnedItemsCatalogue {};
class FurnituresSceneObject : public OwnedItemsCatalogue {};

class HomeUpgradeSceneObject : public detail::SavedTownObject {};

class OpponentsSceneObject : public detail::SavedTownObject {
public:
    // The opponent keys in order.
    const std::vector<std::string>& names() const { return names_; }
    // Score of each key; an absent key counts 0.
    int score(const std::string& key) const;
    // The 1-based finishing place drawn for the key; 0 when the opponent is
    // absent.
    int opponent_place(const std::string& name, const std::string& key) const;

private:
    std::vector<std::string> names_;
    std::map<std::string, int> scores_;
};

class OpponentActionsVisualizerSceneObject : public detail::SavedTownObject {};
class DiscountsSceneObject : public detail::SavedTownObject {};

} // namespace vanto::quobel_game::vor_lane
