/*
 * Builds the list of jobs and carries a click through to its result. add_buttons takes the jobs
 * from the scene's catalogue, sorts them and hands each button to the base list; a click goes to
 * on_job_clicked, which changes the hero's job, explains a requirement or opens a yes/no box. That
 * box is answered later, so on_list_update polls it and then sends the hero walking. The tooltip
 * and the explanation of a locked job both start from build_requirement_texts. Without a common
 * layout the buttons are still added with their click handlers, but carry no spots.
 */
#include "game/building_screens/JobButtonsControl.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/IntConvert.h"
#include "game/base/CommonManager.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/catalogues/JobsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/interface/ImageProgressSpots.h"
#include "game/interface/PanelTooltip.h"
#include "game/interface/RequirementTexts.h"
#include "game/interface/SkinLookups.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game/town/MapObjects.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>
#include <cmath>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string job_layout_key = "job";
// building_name returns a reference to this string, so it has to outlive the controls; a local
// string there would dangle.
const std::string town_hall = "ratusha";
const std::string back_image_name = "gui/windows/job_perk_back";

std::u16string job_decimal(long long value) { return widen(std::to_string(value)); }

// A name under job_button_names wins over the general one under job_names. The entry is tested for
// first, so a job without a button name of its own falls back to the general name.
std::u16string job_label(const std::string& job)
{
    quobel::Skin* skin = quobel::Skin::instance();
    if (skin != nullptr && skin->attribute_text_exists("root/job_button_names", job))
        return skin->text("root/job_button_names/@" + job);
    return skin_text("root/job_names/@" + job);
}

// Empty without a hero, so that no named job is then marked as the current one.
std::string hero_job(const Scene& scene) { return scene.hero() ? scene.hero()->params.job : std::string(); }

} // namespace

JobButtonsControl::JobButtonsControl(Scene* scene) : ScrolledListControl(*scene, job_layout_key, "")
{
    back_ = scene->scene_image(back_image_name);
    // The picture has to be loaded by now, because the layout is fitted to it, and the fitting
    // comes before the buttons are made.
    fit_layout_to_pictures(back_.get());
    recreate_buttons();
    if (has_common_layout()) {
        auto title = std::make_shared<gui::SpotsPanelTextSpot>(layout_path() + "/title/text", manager,
                                                               game_fonts());
        title->set_text(skin_text("root/screens/titles/@building_jobs"));
        title->set_style(title_text_style_path());
        title->load();
        title_.add_spot(title);
    }
}

JobButtonsControl::~JobButtonsControl()
{
    go_work_box_.reset();
}

const std::string& JobButtonsControl::building_name() const { return town_hall; }

// Divides the shifts worked by the shifts needed: 3 of 12 give 0.25, and 15 of 12 are held at 1. A
// job the catalogue lacks gives 0.
float JobButtonsControl::expert_progress(const JobsSceneObject& jobs, const std::string& job)
{
    const JobsSceneObject::JobDataProp* record = jobs.find_job(job);
    if (record == nullptr)
        return 0.0f;
    const std::uint32_t worked = jobs.times_worked(job);
    // Handled before the division, which for zero shifts needed would give infinity or, for 0 / 0,
    // a NaN that the clamp does not remove.
    if (record->times_to_expert == 0)
        return worked > 0 ? 1.0f : 0.0f;
    return std::clamp(static_cast<float>(static_cast<double>(worked) / record->times_to_expert), 0.0f, 1.0f);
}

std::string JobButtonsControl::skill_building_name(const std::string& skill)
{
    if (skill == "intellect" || skill == "magic_strength" || skill == "charm")
        return "colledge";
    if (skill == "discipline" || skill == "health")
        return "arena";
    // building_usable answers false for an empty name, so explain_requirements passes over a skill
    // that has no training building.
    return {};
}

// Filters, sorts and then builds one button per distinct job name. What a button shows and whether
// it is locked is fixed at this moment, so a change of the hero's job needs the list rebuilt.
void JobButtonsControl::add_buttons()
{
    vanto::ScopeProfiler scope("JobButtonsControl::recreate_buttons()");
    const std::shared_ptr<JobsSceneObject>& jobs = scene().jobs();
    if (!jobs)
        return;
    std::vector<const JobsSceneObject::JobDataProp*> records;
    for (std::uint32_t i = 0; i < jobs->item_names().size(); ++i)
        if (const JobsSceneObject::JobDataProp* record = jobs->job_at(i))
            records.push_back(record);
    // The catalogue wage, NaN as 0 so the order stays a strict weak one.
    const auto wage = [](const JobsSceneObject::JobDataProp* r) { return std::isnan(r->wage) ? 0.0f : r->wage; };
    // Stable, so jobs of equal wage keep their catalogue order: wages of 30, 10 and 30 come out as
    // 10, the first 30, the second 30.
    std::stable_sort(records.begin(), records.end(),
                     [&](const JobsSceneObject::JobDataProp* a, const JobsSceneObject::JobDataProp* b) {
                         return wage(a) < wage(b);
                     });

    const std::string current = hero_job(scene());
    const std::shared_ptr<BaseImageLoader> images = scene_pictures();
    const std::shared_ptr<BaseFontLoader> fonts = game_fonts();
    const bool laid_out = has_common_layout();
    for (const JobsSceneObject::JobDataProp* record : records) {
        const std::string& name = record->name;
        // A job listed twice is offered once.
        if (std::any_of(buttons().begin(), buttons().end(),
                        [&](const std::shared_ptr<ButtonData>& e) { return e->name == name; }))
            continue;
        // Two things lock a job: the catalogue's own answer and a closed building. A building the
        // scene does not have leaves the catalogue's answer as it is, unlike in building_usable,
        // where a missing building counts as unusable.
        bool available = jobs->is_available(name);
        if (available) {
            const BuildingSceneObject* building = scene().find_building(record->building);
            if (building != nullptr && !building->enabled())
                available = false;
        }
        const bool is_current = name == current;
        // A locked job takes its spots from a separate layout branch, button_deny, so that branch
        // needs the same child nodes as button.
        const std::string path = layout_path() + "/button" + (available ? "" : "_deny");

        auto entry = std::make_shared<ButtonData>();
        entry->name = name;
        entry->available = available;
        entry->button = std::make_shared<gui::ButtonWithSpots>();
        gui::ButtonWithSpots& button = *entry->button;
        math::Dimensions2<int> step{0, 0};
        if (laid_out) {
            button.set_holder(std::make_shared<quobel::QuobelPropertyHolder>(path, manager));
            button.add_spot(gui::make_image_button_spot(path + "/back", manager, images), 0);
            // The extent is read twice: here with only the back picture added, for the step passed
            // to add_button, and again after the last spot for the button's own size. Read later,
            // the step would also depend on spots that reach past the back.
            const math::Point2<int> back = button.extent();
            step = {std::max(back.x, 0), std::max(back.y, 0)};
            const float progress = expert_progress(*jobs, name);
            // The hero's own job shows its progress even at 0; another job shows it only once some
            // of it has been worked.
            if (progress > 0.0f || is_current) {
                button.add_spot(create_image_progress_button_spot(path + "/progress", images, progress), 0);
                std::u16string in_progress;
                // The exact comparison holds because expert_progress clamps to 1.0f, so a target
                // that is reached or passed gives just that value. 299 shifts of 300 still take
                // the percent text, although 99.67 rounds to 100 there.
                if (progress == 1.0f) {
                    in_progress = skin_text("root/job/@in_progress_complete");
                } else {
                    TextParams params;
                    set_text_param_wstring(params, u"%percent%", job_decimal(round_to_int(progress * 100.0f)));
                    in_progress = skin_format("root/job/@in_progress", params);
                }
                button.add_spot(gui::make_text_button_spot_with_text(in_progress, path + "/in_progress", manager, fonts),
                                0);
            }
            if (is_current)
                button.add_spot(gui::make_image_button_spot(path + "/your_job", manager, images), 0);
            button.add_spot(gui::make_text_button_spot_with_text(job_label(name), path + "/job_name", manager, fonts), 0);
            button.add_spot(gui::make_text_button_spot_with_text(skin_text("root/building_names/@" + record->building),
                                                                 path + "/building_name", manager, fonts),
                            0);
            TextParams wage_params;
            // The figure shown comes from jobs->wage, while the sorting used the wage in the
            // record; where the two differ, the shown figures may not rise down the list.
            set_text_param_wstring(wage_params, u"%wage%", job_decimal(whole_price(jobs->wage(name))));
            button.add_spot(
                gui::make_text_button_spot_with_text(skin_format("root/common/@wage", wage_params), path + "/wage", manager,
                                                     fonts),
                0);
            // The icon is named after the building, so jobs in the same building share one.
            const std::string icon = "gui/icons/job/" + record->building;
            button.add_spot(gui::make_image_button_spot_with_images(
                                scene().scene_image(icon + "_normal"), scene().scene_image(icon + "_active"),
                                scene().scene_image(icon + "_selected"), scene().scene_image(icon + "_disabled"),
                                path + "/icon", manager, images),
                            0);
            // By now all spots are in place, so the button's size covers them and not just the
            // back.
            const math::Point2<int> extent = button.extent();
            button.set_dimensions({std::max(extent.x, 0), std::max(extent.y, 0)});
        }
        // The lambda copies the name, though it is a reference here, so the handler does not
        // depend on the catalogue record. It also keeps the availability found now, and the click
        // follows that until the list is rebuilt.
        button.set_on_click([this, name, available] { on_job_clicked(name, available); });
        button.use_own_cursor();
        add_button(std::move(entry), step);
    }
}

// Tells whether it makes sense to send the hero to the building; explain_requirements drops a
// requirement whose building fails here.
bool JobButtonsControl::building_usable(const std::string& name) const
{
    const BuildingSceneObject* building = name.empty() ? nullptr : scene().find_building(name);
    if (building == nullptr || !building->enabled())
        return false;
    // In a tutorial game day 0 answers false and day 1 true; outside the tutorial day 0 passes as
    // well.
    return scene().day() > 0 || !scene().tutorial();
}

// Goes through the requirements in their given order and stops at the first unmet one it can offer
// help with. If an item is sold in a closed building and the next requirement is a skill trained
// in an open one, the box is about the skill. False tells on_job_clicked to show the general
// refusal instead.
bool JobButtonsControl::explain_requirements(const std::string& job)
{
    std::vector<RequirementText> records;
    build_requirement_texts(records, job_path(scene().name(), job), scene());
    for (const RequirementText& record : records) {
        if (record.met)
            continue;
        if (record.kind == RequirementText::item_exist) {
            if (!building_usable(record.group))
                continue;
            TextParams params;
            set_text_param_wstring(params, u"%item_name%", skin_text("root/goods_names/@" + record.name));
            show_requirement_box("not_enough_dialog", "yes; no",
                                 skin_format("root/not_enough_dialog/@job_need_item", params), record.group);
            return true;
        }
        // A skill record names no building itself, so the place comes from skill_building_name,
        // whereas an item record carries it in its group.
        if (record.kind == RequirementText::enough_skill) {
            const std::string training = skill_building_name(record.name);
            if (!building_usable(training))
                continue;
            const float current = scene().hero() ? scene().hero()->stat_value(record.name) : 0.0f;
            TextParams params;
            set_text_param_wstring(params, u"%skill_name%", skin_text("root/skill_names/@" + record.name));
            set_text_param_wstring(params, u"%value%", job_decimal(round_to_int(record.number)));
            set_text_param_wstring(params, u"%current_value%", job_decimal(round_to_int(current)));
            show_requirement_box("not_enough_dialog", "yes; no",
                                 skin_format("root/not_enough_dialog/@job_need_skill_value", params), training);
            return true;
        }
        // Expert level in another job has no single building to walk to, so this box offers only
        // "ok" and passes an empty building name.
        if (record.kind == RequirementText::job_expert) {
            TextParams params;
            set_text_param_wstring(params, u"%job_name%", skin_text("root/job_names/@" + record.name));
            show_requirement_box("not_enough_dialog", "ok", skin_format("root/not_enough_dialog/@job_expert", params), {});
            return true;
        }
    }
    return false;
}

// A job takes two clicks to start: the first makes it the hero's job and returns, and the next
// finds it already his and asks whether to go to work.
void JobButtonsControl::on_job_clicked(const std::string& job, bool available)
{
    // Clears the line left by an earlier click, since the paths that open a box put no new text
    // there.
    show_message({});
    if (!available) {
        if (!explain_requirements(job))
            show_message(skin_text("root/common/@cant_job_now"));
        return;
    }
    HeroSceneObject* hero = scene().hero().get();
    if (hero == nullptr)
        return;
    if (hero->params.job != job) {
        hero->params.job = job;
        show_message(skin_text("root/common/@new_job"));
        // The mark and the progress display depend on which job is the hero's, so the buttons have
        // to be built anew.
        set_buttons_dirty();
        play_scene_sound("new_job", scene());
        return;
    }
    // The call does not wait for an answer; the box is kept so that on_list_update can read its
    // result once it is closed.
    go_work_box_ = show_centred_box("go_work", "yes; no", skin_text("root/job/@go_work"));
}

void JobButtonsControl::on_list_update(float)
{
    if (!go_work_box_ || !go_work_box_->is_closed())
        return;
    if (go_work_box_->result() == "yes") {
        close_building();
        // The job is looked up again from the hero and not remembered from the click; if it is no
        // longer found, the building closes and nobody walks.
        const JobsSceneObject::JobDataProp* job =
            scene().jobs() ? scene().jobs()->find_job(hero_job(scene())) : nullptr;
        if (job != nullptr)
            scene().run_actions({walk_action(job->building)});
    }
    // Dropped whatever the answer was; otherwise the next update would find the same closed box
    // and act on it again.
    go_work_box_.reset();
}

// Gathers the requirement lines first and lays them out after, one under the other, with y as the
// running height.
bool JobButtonsControl::fill_tooltip(gui::SpotsPanel& panel, const std::string& name)
{
    const JobsSceneObject::JobDataProp* job = scene().jobs() ? scene().jobs()->find_job(name) : nullptr;
    if (job == nullptr)
        return false;
    const bool is_current = job->name == hero_job(scene());
    std::vector<RequirementText> records;
    build_requirement_texts(records, job_path(scene().name(), job->name), scene());
    // Added by hand so that the tooltip names the closed building for which add_buttons locked the
    // job. explain_requirements does not get this line, so a job locked by nothing else is
    // answered with the general refusal.
    if (const BuildingSceneObject* building = scene().find_building(job->building);
        building != nullptr && !building->enabled()) {
        RequirementText closed;
        closed.text = skin_text("root/job/info/@building_disabled");
        records.push_back(closed);
    }
    // The job is known but there is no layout to place its lines by, so the panel stays empty and
    // the answer is still true.
    if (!has_common_layout())
        return true;
    const std::string path = layout_path() + "/tooltip";
    const std::shared_ptr<BaseFontLoader> fonts = game_fonts();
    std::u16string title = skin_text("root/job_names/@" + job->name);
    if (is_current)
        title += skin_text("root/job/@your_job");
    panel.add_spot(gui::make_text_spot_with_text(title, path + "/title", manager, fonts));

    TextParams params;
    // The sign is left to the choice of text: a morale of -5 shows 5 in the negative_morale text.
    // Zero, and a value that is no number, take zero_morale.
    set_text_param_wstring(params, u"%morale%", job_decimal(round_to_int(std::fabs(job->morale))));
    const char* kind = job->morale < 0.0f ? "negative_morale" : job->morale > 0.0f ? "positive_morale" : "zero_morale";
    auto morale = gui::make_text_spot_with_text(skin_format(std::string("root/job/info/@") + kind, params),
                                                path + "/" + kind, manager, fonts);
    morale->set_offset({0, 0});
    panel.add_spot(morale);
    if (records.empty())
        return true;
    long long y = morale->dimensions().height;
    quobel::QuobelPropertyHolder layout(path, manager);
    const int step = layout.get_int("requirements_y_offset", 20);
    // Captures y by reference, so each call gives the place of the row being built at that time.
    const auto at = [&y] { return math::Point2<int>{0, clamp_layout(y)}; };
    auto heading = gui::make_text_spot_with_text(skin_text("root/job/info/@requirements_text"), path + "/requirements_text",
                                                 manager, fonts);
    heading->set_offset(at());
    panel.add_spot(heading);
    const std::shared_ptr<BaseImageLoader> images = scene_pictures();
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The heading and the first row share one height, and the step is added from the second
        // row on. With a morale text 30 high and a step of 20, the rows lie at 30, 50 and 70.
        if (i > 0)
            y = clamp_layout(y + step);
        auto check = gui::make_image_spot_with_image(
            images->load(std::string("gui/tooltips/") + (records[i].met ? "positive" : "negative")),
            path + "/requirements_check_box", manager, images);
        check->set_offset(at());
        panel.add_spot(check);
        auto line = gui::make_text_spot_with_text(records[i].text, path + "/requirements_param", manager, fonts);
        line->set_offset(at());
        panel.add_spot(line);
    }
    return true;
}

std::shared_ptr<quobel::Tooltip> JobButtonsControl::make_button_tooltip(const ButtonData& button)
{
    gui::SpotsPanel panel;
    if (!fill_tooltip(panel, button.name))
        return nullptr;
    return make_panel_tooltip(scene(), panel);
}

math::Point2<int> JobButtonsControl::tooltip_position(const quobel::Tooltip& tooltip)
{
    math::Point2<int> at{100, 500};
    if (has_common_layout()) {
        quobel::QuobelPropertyHolder layout(layout_path() + "/tooltip", manager);
        at = layout.get_point("left_bottom_pos", at);
    }
    // The layout gives the lower left corner, while the tooltip is placed by its upper one: a
    // bottom at 500 and a height of 120 give 380. The subtraction is done in long long so that it
    // cannot overflow before the clamp.
    return {clamp_layout(at.x), clamp_layout(static_cast<long long>(at.y) - tooltip.dimensions().height)};
}

void JobButtonsControl::on_draw(Kivo::Graphics& graphics)
{
    // The picture goes first, so that the title lies on top of it.
    if (back_)
        quobel::draw_image(back_.get(), &graphics, 0.0f, 0.0f);
    title_.draw(graphics);
}

} // namespace vanto::quobel_game::vor_lane
