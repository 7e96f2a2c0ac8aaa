/*
 * Draws the signs over the hero's workplace and home on the town map and hands them to the
 * session's renderables. Each sign looks up the hero and his building afresh at every drawing, so
 * a new job or home shows without any message to the sign. The signs hold the scene weakly and
 * draw nothing when it cannot be locked. Posting kills the old pair first, so one holder has at
 * most one pair on the map.
 */
#include "game/town/MapIcons.h"

#include "framework/display/MemoryImage.h"
#include "framework/fonts/SysFont.h"
#include "framework/graphics/Graphics.h"
#include "game/catalogues/JobsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/town/MapObjects.h"
#include "game/town/SceneObjectRenderable.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/animation/A3dModel.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/ValueUpdater.h"

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string work_here_node = "root/common/work_here_icon/";

void render(quobel::a3d::Animation& animation, Kivo::Graphics& g, const math::Point2<int>& at, float time)
{
    animation.render_at(g, static_cast<float>(at.x), static_cast<float>(at.y), time, 1.0f,
                        quobel::a3d::Animation::Rgba{}, -1);
}

// A building without a picture counts as 0 by 0, so the centring sums below fall back to the
// building's own position.
math::Dimensions2<int> picture_size(const BuildingSceneObject& building)
{
    return building.renderable() ? building.renderable()->dimensions() : math::Dimensions2<int>{};
}

} // namespace

// The caller has only a reference, so the game's object list is searched by address for the shared
// pointer that a weak one can be made from.
std::weak_ptr<Scene> held_scene(Scene& scene)
{
    if (logic::BaseGame* game = scene.game())
        for (std::size_t i = 0; i < game->object_count(); ++i)
            if (game->object_at(i).get() == &scene)
                return std::dynamic_pointer_cast<Scene>(game->object_at(i));
    return {};
}

JobIconRenderable::JobIconRenderable(Scene& scene)
    : scene_(held_scene(scene)), animation_(scene.scene_animation("icons/job"))
{
}

JobIconRenderable::~JobIconRenderable() = default;

const math::Point2<int>& JobIconRenderable::position_of(const std::string& building)
{
    auto it = positions_.find(building);
    if (it != positions_.end())
        return it->second;
    // The entry is made before the manager is looked for, and later calls return it at once, so a
    // building gets at most one holder. A std::map keeps its elements in place, so the reference
    // returned stays good when other buildings are added.
    it = positions_.emplace(building, math::Point2<int>(0, 0)).first;
    if (quobel::PropertyManagers::find_by_id(quobel::common_property_manager_id) == nullptr)
        return it->second;
    auto holder = std::make_shared<quobel::QuobelPropertyHolder>(work_here_node + building,
                                                                 quobel::common_property_manager_id);
    // The holder is kept as long as the icon, since the position follows the node through it.
    holders_.push_back(holder);
    it->second = holder->get_point("position", {0, 0}, properties::make_value_updater(it->second));
    return it->second;
}

void JobIconRenderable::on_draw(Kivo::Graphics& g)
{
    ScopeProfiler scope("JobIconRenderable::on_draw");
    const std::shared_ptr<Scene> scene = scene_.lock();
    if (!scene || !scene->hero() || !scene->jobs())
        return;
    const JobsSceneObject::JobDataProp* job = scene->jobs()->find_job(scene->hero()->params.job);
    if (job == nullptr)
        return;
    const BuildingSceneObject* building = scene->find_building(job->building);
    if (building == nullptr || !building->enabled())
        return;
    if (animation_)
        render(*animation_, g, position_of(building->name()), clock_);
    else
        draw_label(g, *building);
}

void JobIconRenderable::draw_label(Kivo::Graphics& g, const BuildingSceneObject& building)
{
    // The font is made at the first label and kept, while the label's picture is built anew at
    // each drawing.
    if (!font_)
        font_ = std::make_unique<Kivo::SysFont>("Courier New", 12, false, false, false);
    // Widening char by char is enough here because the label is plain ASCII.
    const std::u16string text(label_text, label_text + std::char_traits<char>::length(label_text));
    const int tw = font_->StringWidth(text);
    const int th = font_->GetHeight();
    if (tw <= 0 || th <= 0)
        return;
    Kivo::MemoryImage label;
    label.Create(tw, th);
    {
        Kivo::Graphics lg(&label);
        lg.SetColor(Kivo::Color(255, 255, 255));
        lg.FillRect(0, 0, tw, th);
        font_->DrawString(&lg, 0, font_->GetAscent(), text, Kivo::Color(0, 0, 0), Kivo::Rect(0, 0, 1024, 768));
    }
    const math::Point2<int>& at = building.position();
    const math::Dimensions2<int> size = picture_size(building);
    // The label's middle lies 10 pixels below the picture's middle. With a building at (100, 50),
    // a picture of 80 by 60 and a label of 72 by 14, it is drawn at (104, 83).
    g.DrawImage(&label, at.x + size.width / 2 - tw / 2, at.y + size.height / 2 + 10 - th / 2);
}

HomeIconRenderable::HomeIconRenderable(Scene& scene)
    : scene_(held_scene(scene)), animation_(scene.scene_animation("icons/home"))
{
}

void HomeIconRenderable::on_draw(Kivo::Graphics& g)
{
    ScopeProfiler scope("HomeIconRenderable::on_draw");
    const std::shared_ptr<Scene> scene = scene_.lock();
    if (!animation_ || !scene || !scene->hero())
        return;
    const BuildingSceneObject* home = scene->find_building(scene->hero()->params.home);
    if (home == nullptr)
        return;
    const math::Point2<int>& at = home->position();
    render(*animation_, g, {at.x + picture_size(*home).width / 2, at.y}, clock_);
}

void HeroMapIcons::post(Scene& scene)
{
    drop();
    logic::BaseGameSession* session = scene.game() != nullptr ? scene.game()->session() : nullptr;
    if (session == nullptr)
        return;
    job_ = std::make_shared<JobIconRenderable>(scene);
    home_ = std::make_shared<HomeIconRenderable>(scene);
    session->dispatcher().dispatch(logic::AddRenderableAction(job_, 0, 1));
    session->dispatcher().dispatch(logic::AddRenderableAction(home_, 0, 1));
}

// The session was handed shared pointers too, so letting go of ours would not be enough to end the
// icons; kill does that. A second call finds empty pointers and does nothing, so the destructor
// may follow an explicit drop.
void HeroMapIcons::drop()
{
    if (job_)
        job_->kill();
    if (home_)
        home_->kill();
    job_.reset();
    home_.reset();
}

} // namespace vanto::quobel_game::vor_lane
