#pragma once

// The jobs of the town: each job's building, wage, costs and expert rule,
// and the shifts the hero has worked at each.

#include "game/catalogues/Catalogues.h"

namespace vanto::quobel_game::vor_lane {

class JobsSceneObject : public CatalogueSceneObject {
public:
    static constexpr std::uint32_t version = 0;

    struct JobDataProp {
        std::string name;
        std::string building;
        float wage = 100.0f;
        float time = 5.0f;
        std::uint32_t times_to_expert = 5;
        float expert_bonus_k = 0.2f;
        float morale = -5.0f;
        std::shared_ptr<quobel::QuobelPropertyHolder> holder;
    };

    JobsSceneObject() : CatalogueSceneObject(kept_catalogue_keys<JobsSceneObject>("jobs")) {}
    JobsSceneObject(const JobsSceneObject& other) : CatalogueSceneObject(other), shifts_worked(other.shifts_worked) {}

    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;
    void activate() override;
    void deactivate() override;

    // Null when there is no record of that name.
    const JobDataProp* find_job(const std::string& name) const;
    // The record of the name at that index of the list (std::out_of_range
    // beyond it).
    const JobDataProp* job_at(std::uint32_t index) const;
    const std::vector<std::string>& item_names() const { return item_names_; }
    // The job's conditions hold.
    bool is_available(const std::string& name) const;
    std::uint32_t times_worked(const std::string& name) const;
    // Worked at least "times_to_expert" times; false for an unknown job.
    bool is_expert(const std::string& name) const;
    // The next shift's pay: with the expert bonus once an expert, rounded
    // half away from zero; 0 for an unknown job.
    float wage(const std::string& name) const;
    bool is_expert_in(const std::vector<std::string>& names, std::uint32_t needed) const;
    bool experts(const std::vector<std::string>& names, bool any) const { return is_expert_in(names, any ? 1 : 0); }

    // Shifts per job; the job screen adds to it after each shift.
    std::map<std::string, std::uint32_t> shifts_worked;

private:
    void on_jobs_changed(const std::string& list);

    std::vector<std::string> item_names_;
    std::map<std::string, std::shared_ptr<JobDataProp>> items_;
};

} // namespace vanto::quobel_game::vor_lane
