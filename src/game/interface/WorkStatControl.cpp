/*
 * Shows how far the hero has come in the current job: progress to expert, wage, and the jobs this
 * one leads to. refresh() recomputes the values from the scene's hero and job catalogue, then
 * rebuilds the stats panel from them. The title sits in a panel of its own, built once in the
 * constructor, so refreshing does not touch it. Without the common layout manager the values are
 * still computed but no spots are made.
 */
#include "game/interface/WorkStatControl.h"

#include "game/base/CommonManager.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/catalogues/JobsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/interface/ImageProgressSpots.h"
#include "game/interface/RequirementTexts.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

bool has_common_manager()
{
    const quobel::PropertyManagers* managers = quobel::PropertyManagers::instance();
    return managers != nullptr && managers->find(manager) != nullptr;
}

std::u16string work_stat_skin_text(const std::string& key)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->text(key) : widen(key);
}

// Fills a single placeholder; without a skin the value is lost and the key is shown.
std::u16string format(const std::string& key, const std::u16string& param, const std::u16string& value)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->format_text(key, {{param, value}}) : widen(key);
}

std::u16string work_stat_decimal(long long value) { return widen(std::to_string(value)); }

// Lets image spots load by name from the scene. It holds a reference, so the scene must outlive
// the spots' use of it.
class WorkStatPictures : public BaseImageLoader {
public:
    explicit WorkStatPictures(const Scene& scene) : scene_(scene) {}
    std::shared_ptr<Kivo::Image> load(const std::string& name) override { return scene_.scene_image(name); }

private:
    const Scene& scene_;
};

} // namespace

float expert_progress(std::uint32_t times, std::uint32_t needed)
{
    // Avoids a division by zero: with nothing needed, one shift already counts as full progress
    // and none as no progress.
    if (needed == 0)
        return times > 0 ? 1.0f : 0.0f;
    // 3 of 12 gives 0.25; 15 of 12 would give 1.25 and is held at 1.
    return std::clamp(static_cast<float>(times) / static_cast<float>(needed), 0.0f, 1.0f);
}

MainBuildingScreenControl::WorkStatControl::WorkStatControl(MainBuildingScreenControl& main_screen)
    : main_(main_screen), path_(main_screen.layout_path() + "/work_info")
{
    // Made before refresh(), which resizes the control through this holder in design mode.
    if (has_common_manager())
        layout_holder_ = std::make_unique<quobel::PropertyControlHolder>(this, path_, manager);
    // Runs before the scene check below because refresh() copes with a missing scene itself and
    // leaves the values at zero.
    refresh();
    Scene* scene = main_.scene();
    if (scene == nullptr || !has_common_manager())
        return;
    auto title = std::make_shared<gui::SpotsPanelTextSpot>(path_ + "/title/text", manager,
                                                           gui::make_font_loader(get_game_resources(*scene)));
    title->set_text(work_stat_skin_text("root/screens/titles/@do_work"));
    title->set_style(title_text_style_path());
    title->load();
    title_panel_.add_spot(title);
}

MainBuildingScreenControl::WorkStatControl::~WorkStatControl() = default;

void MainBuildingScreenControl::WorkStatControl::refresh()
{
    // Everything is reset before the first early return, so a missing scene, hero, catalogue or
    // job leaves an empty panel and zeros, not the figures of an earlier job.
    stats_panel_.clear();
    progress_ = 0.0f;
    percent_ = 0;
    until_expert_ = 0;
    wage_ = 0;
    career_text_.clear();
    Scene* scene = main_.scene();
    const HeroSceneObject* hero = scene ? scene->hero().get() : nullptr;
    const JobsSceneObject* jobs = scene ? scene->jobs().get() : nullptr;
    const JobsSceneObject::JobDataProp* job = jobs && hero ? jobs->find_job(hero->params.job) : nullptr;
    if (job == nullptr)
        return;
    const std::string current = job->name;
    const std::uint32_t times = jobs->times_worked(current);
    const std::uint32_t needed = job->times_to_expert;
    progress_ = expert_progress(times, needed);
    // Adding 0.5 rounds to the nearest whole percent: 1 of 3 shows 33 and 2 of 3 shows 67. 299 of
    // 300 already shows 100 while until_expert_ is still 1.
    percent_ = static_cast<int>(progress_ * 100.0f + 0.5f);
    // Both counts are unsigned, so the comparison must come first: 5 worked with 3 needed would
    // wrap to a huge number instead of 0.
    until_expert_ = times < needed ? needed - times : 0;
    // A wage below 0 shows as 0.
    wage_ = std::max(round_to_int(jobs->wage(current)), 0);

    // Collects the jobs for which being an expert in the current one matters, as
    // require_job_expert decides from each job's path. The current job and names the catalogue
    // cannot find are skipped. The names are joined in item_names() order, with a comma before
    // each one but the first.
    for (const std::string& other : jobs->item_names()) {
        if (other == current || jobs->find_job(other) == nullptr)
            continue;
        if (!require_job_expert(*scene, job_path(scene->name(), other), current))
            continue;
        if (!career_text_.empty())
            career_text_ += u", ";
        career_text_ += work_stat_skin_text("root/job_names/@" + other);
    }

    // The test stands this late on purpose of order: the fields above are valid without a layout,
    // and only the spots below need it.
    if (!has_common_manager())
        return;
    const auto images = std::make_shared<WorkStatPictures>(*scene);
    const auto fonts = gui::make_font_loader(get_game_resources(*scene));
    auto text_spot = [&](const std::string& suffix, const std::u16string& text) {
        stats_panel_.add_spot(gui::make_text_spot_with_text(text, path_ + suffix, manager, fonts));
    };
    stats_panel_.add_spot(gui::make_image_spot(path_ + "/back", manager, images));
    if (design_mode_value.value() && layout_holder_) {
        // Measured while the panel holds nothing but the background, so the control takes its size
        // from that spot alone. Adding other spots earlier would let them change the size.
        const math::Point2<int> extent = stats_panel_.extent();
        layout_holder_->set_dimensions({std::max(extent.x, 0), std::max(extent.y, 0)});
    }
    text_spot("/expert_progress_text", work_stat_skin_text("root/building_screens/do_work/@expert_progress"));
    stats_panel_.add_spot(gui::make_image_spot(path_ + "/expert_progress_frame", manager, images));
    // The bar takes the exact fraction, while the text next to it uses the rounded percent_.
    stats_panel_.add_spot(create_image_progress_spot(path_ + "/expert_progress", images, progress_));
    text_spot("/expert_progress_prc",
              format("root/building_screens/do_work/@expert_progress_prc", u"%percent%", work_stat_decimal(percent_)));
    text_spot("/until_expert_text", work_stat_skin_text("root/building_screens/do_work/@until_expert"));
    // Once enough shifts are worked, a finished text replaces the count, so a bare 0 is not shown.
    text_spot("/until_expert", times < needed ? work_stat_decimal(until_expert_)
                                              : work_stat_skin_text("root/building_screens/do_work/@expert_done"));
    text_spot("/wage_text", work_stat_skin_text("root/building_screens/do_work/@wage_text"));
    text_spot("/wage", format("root/building_screens/do_work/@wage", u"%wage%", work_stat_decimal(wage_)));
    text_spot("/job_title_text", work_stat_skin_text("root/building_screens/do_work/@job_title"));
    text_spot("/job_title", work_stat_skin_text("root/job_names/@" + current));
    text_spot("/carrier_progression_text", work_stat_skin_text("root/building_screens/do_work/@carrier_progression"));
    // An empty list means no other job passed the test above, and a text saying so takes its
    // place.
    text_spot("/carrier_progression",
              career_text_.empty() ? work_stat_skin_text("root/building_screens/do_work/@none_carrier") : career_text_);
}

void MainBuildingScreenControl::WorkStatControl::on_draw(Kivo::Graphics& graphics)
{
    // The stats are drawn first so that the title lies over their background picture where they
    // overlap.
    stats_panel_.draw(graphics);
    title_panel_.draw(graphics);
}

} // namespace vanto::quobel_game::vor_lane
