/*
 * Builds the design-mode pickers, all through one helper that wraps a list of names in a
 * string-list selecter. The screen picker takes its names from the same fixed list that other code
 * can read through screen_names.
 */
#include "game/catalogues/Pickers.h"

namespace vanto::quobel_game::vor_lane {

namespace {

// Takes the list by value and moves it into the selecter, so passing screen_names() copies the
// shared vector and leaves it intact.
SelecterRef list_of(std::vector<std::string> items)
{
    return std::make_shared<vanto::properties::StringsContainerPropertyValueSelecter>(std::move(items), false, false,
                                                                                      false);
}

} // namespace

SelecterRef make_skills_selecter() { return list_of({}); }
SelecterRef make_goods_groups_selecter() { return list_of({}); }
SelecterRef make_goods_selecter(const std::string& group)
{
    (void)group;
    return list_of({});
}
SelecterRef make_furniture_groups_selecter() { return list_of({}); }
SelecterRef make_furniture_selecter(const std::string& group)
{
    (void)group;
    return list_of({});
}
SelecterRef make_skill_course_groups_selecter() { return list_of({}); }
SelecterRef make_skill_course_selecter(const std::string& group)
{
    (void)group;
    return list_of({});
}
SelecterRef make_jobs_selecter() { return list_of({}); }

const std::vector<std::string>& screen_names()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::vector<std::string> names{"tasks", "use_spell", "stat", "task_progress"};
    return names;
}

SelecterRef make_screen_names_selecter() { return list_of(screen_names()); }

} // namespace vanto::quobel_game::vor_lane
