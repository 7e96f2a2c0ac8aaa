/*
 * Keeps one table of faculties for the process and answers look-ups of their skills and starting
 * values. instance() makes the table on demand; its constructor binds the faculty list, and
 * read_faculties() builds a record with its own property holder for each name. The binding of that
 * record's skill list then fills it through read_skills(). A change of either list runs its reader
 * again, so the table follows the properties while their manager stands. The look-ups touch only
 * the filled records and never the properties.
 */
#include "game/hero/FacultyParams.h"

#include "game_framework/NamedProperties.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "vanto/properties/PropertyValueSelecter.h"
#include "vanto/properties/ValueUpdater.h"

#include <stdexcept>

namespace vanto::quobel_game::vor_lane {

namespace {

const char faculties_node[] = "root/common/faculties";
const char skills_offered[] = "intellect; magic_strength; charm; health; discipline";

// The slot is a function-local static, so it exists from the first call and is destroyed at exit,
// when the property manager may already be gone.
std::unique_ptr<FacultyParams>& the_params()
{
    static std::unique_ptr<FacultyParams> params;
    return params;
}

bool have_common_manager()
{
    return quobel::PropertyManagers::find_by_id(quobel::common_property_manager_id) != nullptr;
}

} // namespace

FacultyParams& FacultyParams::instance()
{
    // A reference to the slot itself, so that the reset and the new table below reach every later
    // caller.
    auto& params = the_params();
    // A table bound to common properties that have since been replaced
    // (a new game's resources, or a test's) is read again from the new ones.
    if (params && params->holder_ && !params->bound_to_current_manager())
        params.reset();
    if (!params)
        params.reset(new FacultyParams());
    return *params;
}

// Compares addresses: a new manager under the same id is a different object and counts as
// replaced. A table without a holder is not bound.
bool FacultyParams::bound_to_current_manager() const
{
    return holder_ && quobel::PropertyManagers::find_by_id(quobel::common_property_manager_id) == &holder_->manager();
}

// References got earlier from instance() dangle after this.
void FacultyParams::destroy()
{
    the_params().reset();
}

FacultyParams::FacultyParams()
{
    // Without the common properties there are no faculties.
    if (!have_common_manager())
        return;
    holder_ = std::make_unique<quobel::QuobelPropertyHolder>(faculties_node, quobel::common_property_manager_id);
    // The binding hands the current list to the reader at once.
    holder_->text("faculties", "",
                  properties::make_property_value_updater<const std::string&>(
                      [this](const std::string& value) { read_faculties(value); }));
}

FacultyParams::~FacultyParams()
{
    // Holders whose property manager has gone (torn down before the table,
    // as at exit) must not be destroyed: they would touch it.
    if (holder_ && !bound_to_current_manager()) {
        // Allocated and never freed, so that exit does not destroy the holders after all. The void
        // pointers let holders from both owners share one list.
        static auto* orphaned = new std::vector<std::shared_ptr<void>>;
        orphaned->push_back(std::shared_ptr<quobel::QuobelPropertyHolder>(std::move(holder_)));
        for (auto& [name, record] : faculties_)
            if (record && record->holder)
                orphaned->push_back(std::move(record->holder));
    }
}

void FacultyParams::read_faculties(const std::string& text)
{
    // The table is rebuilt whole, so references to names handed out earlier do not survive a
    // change of the list.
    faculties_.clear();
    faculty_names_.clear();
    for (const std::string& name : split_list(text)) {
        // The names keep the order of the list, while the map sorts them.
        faculty_names_.push_back(name);
        auto record = std::make_shared<FacultyDataProp>();
        record->holder = std::make_shared<quobel::QuobelPropertyHolder>(std::string(faculties_node) + "/" + name,
                                                                        quobel::common_property_manager_id);
        // The record owns the holder that the reader is bound to; a shared pointer in the reader
        // would make the two keep each other alive.
        std::weak_ptr<FacultyDataProp> weak = record;
        record->holder->text("skills", "",
                             properties::make_property_value_updater<const std::string&>(
                                 [weak](const std::string& value) { read_skills(weak, value); }));
        if (properties::PropertyValueSelecters* selecters = properties::property_value_selecters())
            selecters->add(record->holder->name(), "skills",
                           properties::make_selecter_from_text(skills_offered, false, false, false));
        // By now the binding has filled the record, which the local pointer kept alive for the
        // weak one.
        faculties_[name] = std::move(record);
    }
}

// Does nothing once the record has left the table.
void FacultyParams::read_skills(const std::weak_ptr<FacultyDataProp>& weak, const std::string& text)
{
    const std::shared_ptr<FacultyDataProp> record = weak.lock();
    if (!record)
        return;
    record->values.clear();
    record->skills.clear();
    for (const std::string& skill : split_list(text)) {
        // A skill listed twice stays twice here and has one value in the map.
        record->skills.push_back(skill);
        // Read once: a later change of the value alone is not followed.
        quobel::QuobelPropertyHolder node(record->holder->name() + "/skills/" + skill,
                                          quobel::common_property_manager_id);
        record->values[skill] = node.get_float("value", 0.0f);
    }
}

unsigned FacultyParams::skills_count(const std::string& faculty) const
{
    auto it = faculties_.find(faculty);
    return it == faculties_.end() ? 0u : static_cast<unsigned>(it->second->skills.size());
}

const std::string& FacultyParams::skill_name(const std::string& faculty, unsigned index) const
{
    // Static, because the caller gets a reference that must outlive the call.
    static const std::string none;
    auto it = faculties_.find(faculty);
    if (it == faculties_.end())
        return none;
    // Reached only for a faculty in the table; an unknown one has returned the empty name whatever
    // the index.
    if (index >= it->second->skills.size())
        throw std::out_of_range("faculty " + faculty + " has no skill " + std::to_string(index));
    return it->second->skills[index];
}

float FacultyParams::skill_value(const std::string& faculty, const std::string& skill) const
{
    auto it = faculties_.find(faculty);
    if (it == faculties_.end())
        return 0.0f;
    auto value = it->second->values.find(skill);
    return value == it->second->values.end() ? 0.0f : value->second;
}

} // namespace vanto::quobel_game::vor_lane
