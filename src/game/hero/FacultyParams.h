#pragma once

// The faculties' parameters, one set for the whole process: made on first
// use, deleted by the start-up routine at shutdown.  Each faculty lists the
// skills a new hero of it starts with and a value per skill, read from
// "root/common/faculties" of the common properties.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel {
class QuobelPropertyHolder;
}

namespace vanto::quobel_game::vor_lane {

class FacultyParams {
public:
    struct FacultyDataProp {
        std::vector<std::string> skills;
        std::map<std::string, float> values;
        std::shared_ptr<quobel::QuobelPropertyHolder> holder;
    };

    static FacultyParams& instance();
    // Deletes the set; the next instance() makes a fresh one.
    static void destroy();

    FacultyParams(const FacultyParams&) = delete;
    FacultyParams& operator=(const FacultyParams&) = delete;
    ~FacultyParams();

    // 0 for a faculty not in the table.
    unsigned skills_count(const std::string& faculty) const;
    // The empty name for a faculty not in the table; an index past its
    // skills throws std::out_of_range.
    const std::string& skill_name(const std::string& faculty, unsigned index) const;
    // 0 for a faculty not in the table or a skill it does not list.
    float skill_value(const std::string& faculty, const std::string& skill) const;

    const std::vector<std::string>& faculty_names() const { return faculty_names_; }

private:
    FacultyParams();
    void read_faculties(const std::string& text);
    static void read_skills(const std::weak_ptr<FacultyDataProp>& record, const std::string& text);
    // Whether the table was bound to the common properties standing now.
    bool bound_to_current_manager() const;

    std::vector<std::string> faculty_names_;
    std::map<std::string, std::shared_ptr<FacultyDataProp>> faculties_;
    std::unique_ptr<quobel::QuobelPropertyHolder> holder_;
};

} // namespace vanto::quobel_game::vor_lane
