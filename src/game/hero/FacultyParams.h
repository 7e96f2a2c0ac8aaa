#pragma once

// The faculties' parameters, one set for the whole process: made on first
// use, deleted by the start-up routine at shutdown.

namespace vanto::quobel_game::vor_lane {

class FacultyParams {
public:
    static FacultyParams& instance();
    // Deletes the set; the next instance() makes a fresh one.
    static void destroy();

    FacultyParams(const FacultyParams&) = delete;
    FacultyParams& operator=(const FacultyParams&) = delete;

private:
    FacultyParams() = default;
};

} // namespace vanto::quobel_game::vor_lane
