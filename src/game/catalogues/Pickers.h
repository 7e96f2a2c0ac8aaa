#pragma once

// The design-mode pickers the script readers offer for their parameters.
// Each lists the names its catalogue knows; the screen names are fixed.

#include "vanto/properties/PropertyValueSelecter.h"

#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel_game::vor_lane {

using SelecterRef = std::shared_ptr<vanto::properties::PropertyValueSelecter>;

SelecterRef make_skills_selecter();
SelecterRef make_goods_groups_selecter();
SelecterRef make_goods_selecter(const std::string& group);
SelecterRef make_furniture_groups_selecter();
SelecterRef make_furniture_selecter(const std::string& group);
SelecterRef make_skill_course_groups_selecter();
SelecterRef make_skill_course_selecter(const std::string& group);
SelecterRef make_jobs_selecter();

// The screens a script can open: "tasks; use_spell; stat; task_progress".
const std::vector<std::string>& screen_names();
SelecterRef make_screen_names_selecter();

// A picker of the town's buildings.
class SelectBuildingPropertyValueSelecter : public vanto::properties::CustomPropertyValueSelecter {};

} // namespace vanto::quobel_game::vor_lane
