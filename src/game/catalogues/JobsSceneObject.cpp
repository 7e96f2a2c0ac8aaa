/*
 * Builds one record per listed job from the property tree and answers questions about pay, skill
 * and availability. Binding the catalogue node in activate leads to on_jobs_changed, which fills
 * the records that find_job looks up. times_worked feeds is_expert, which in turn decides the
 * bonus in wage. Only the shift counts are saved; the records are made again after each activate.
 */
#include "game/catalogues/JobsSceneObject.h"

#include "game/base/DesignPickers.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

#include <cmath>

namespace vanto::quobel_game::vor_lane {

using vanto::properties::make_value_updater;

void JobsSceneObject::write(vanto::io::OStream& stream) const
{
    stream << version;
    SceneObject::write(stream);
    write_name_count_map(stream, shifts_worked);
}

void JobsSceneObject::read(vanto::io::IStream& stream)
{
    std::uint32_t read_version = 0;
    stream >> read_version;
    SceneObject::read(stream);
    // The counts follow the base part, so they are read only if that part came through whole.
    if (stream.good())
        read_name_count_map(stream, shifts_worked);
}

void JobsSceneObject::activate()
{
    SceneObject::activate();
    // Without a node there are no records: find_job gives null and wage gives 0.
    if (!bind_catalogue_node())
        return;
    holder()->text("jobs", "",
                   vanto::properties::make_property_value_updater<const std::string&>(
                       [this](const std::string& list) { on_jobs_changed(list); }));
}

void JobsSceneObject::deactivate()
{
    SceneObject::deactivate();
    items_.clear();
    item_names_.clear();
    release_catalogue_node();
}

void JobsSceneObject::on_jobs_changed(const std::string& list)
{
    items_.clear();
    item_names_ = split_list(list);
    if (!holder())
        return;
    const std::string base = holder()->name();
    for (const std::string& name : item_names_) {
        auto job = std::make_shared<JobDataProp>();
        job->name = name;
        job->holder = make_holder(base + "/" + name);
        if (job->holder) {
            quobel::QuobelPropertyHolder& h = *job->holder;
            // The field's present value is passed as the default, so a property that is absent
            // leaves the value set in JobDataProp. The updater targets the same field, which lives
            // as long as the holder inside the record.
            job->wage = h.get_float("wage", job->wage, make_value_updater(job->wage));
            job->time = h.get_float("time", job->time, make_value_updater(job->time));
            job->times_to_expert = static_cast<std::uint32_t>(h.get_int(
                "times_to_expert", static_cast<int>(job->times_to_expert), make_value_updater(job->times_to_expert)));
            job->expert_bonus_k = h.get_float("expert_bonus_k", job->expert_bonus_k, make_value_updater(job->expert_bonus_k));
            job->morale = h.get_float("morale", job->morale, make_value_updater(job->morale));
            job->building = h.text("building", job->building, make_value_updater(job->building));
            if (design_selecters_on())
                register_selecter(h.name(), "building", make_picker("building"));
        }
        // Stored even when no holder could be made, so the job is still found, with its default
        // values. For a repeated name the last record wins.
        items_[name] = job;
    }
}

const JobsSceneObject::JobDataProp* JobsSceneObject::find_job(const std::string& name) const
{
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second.get();
}

const JobsSceneObject::JobDataProp* JobsSceneObject::job_at(std::uint32_t index) const
{
    return find_job(item_names_.at(index));
}

bool JobsSceneObject::is_available(const std::string& name) const
{
    // With no node there are no conditions to test, so any name counts as available, listed or
    // not.
    if (!holder())
        return true;
    return conditions_hold(holder()->name() + "/" + name);
}

std::uint32_t JobsSceneObject::times_worked(const std::string& name) const
{
    // Looked up with find rather than the index operator, so asking about a job never adds an
    // entry to the saved map.
    auto it = shifts_worked.find(name);
    return it == shifts_worked.end() ? 0 : it->second;
}

bool JobsSceneObject::is_expert(const std::string& name) const
{
    const JobDataProp* job = find_job(name);
    // The limit itself counts: with the default of 5, the fifth shift makes the hero an expert.
    return job != nullptr && times_worked(name) >= job->times_to_expert;
}

float JobsSceneObject::wage(const std::string& name) const
{
    const JobDataProp* job = find_job(name);
    if (job == nullptr)
        return 0.0f;
    float w = job->wage;
    if (is_expert(name))
        w = (job->expert_bonus_k + 1.0f) * w;
    // Half is added away from zero and the fraction cut off. A wage of 72 with a bonus of 0.2
    // gives 86.4, then 86.9, then 86; a value of -2.5 becomes -3.
    return w < 0.0f ? std::trunc(w - 0.5f) : std::trunc(w + 0.5f);
}

bool JobsSceneObject::is_expert_in(const std::vector<std::string>& names, std::uint32_t needed) const
{
    return count_passing(names, needed, [this](const std::string& name) { return is_expert(name); });
}

} // namespace vanto::quobel_game::vor_lane
