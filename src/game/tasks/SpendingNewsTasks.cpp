/*
 * Keeps the amounts still to be spent at each listed building, shows them on the map, and holds
 * the task that watches for a newspaper subscription. The spending task fills its amounts from its
 * property keys once, then lowers them as money_spent actions arrive, and is complete when no
 * building is left. Its icon reads the task's list and amounts through a raw pointer at each draw,
 * so the task kills the icon whenever it lets go of it. The amounts are saved with the task,
 * together with the flag that keeps a reload from filling them afresh.
 */
#include "game/tasks/SpendingNewsTasks.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "game/base/GameEvents.h"
#include "game/catalogues/Catalogues.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/base/DesignPickers.h"
#include "game/scene/Helpers.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneActions.h"
#include "game/tasks/SavedParts.h"
#include "game/town/MapObjects.h"
#include "game/ways/SubjectWays.h"
#include "game_framework/NamedProperties.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/resources/GameResources.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/animation/A3dModel.h"
#include "quobel/gui/Skin.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/util/Text.h"
#include "vanto/properties/ValueUpdater.h"

#include <limits>
#include <set>
#include <utility>

namespace vanto::quobel_game::vor_lane {

namespace {

// Both of the icon's holders look up this one node: the common manager gives the offset, the
// language manager the colour and the font.
constexpr const char* icon_node = "root/common/spend_money_task";

// Without a skin the key itself is shown, so callers get a text in either case.
std::u16string spending_task_skin_text(const std::string& key)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->text(key) : widen(key);
}

std::u16string spending_task_skin_format(const std::string& key, const quobel::Skin::Replacements& params)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->format_text(key, params) : widen(key);
}

// Half up, as the amounts are shown and kept in whole coins; a value beyond
// the integers gives the nearest end instead of an undefined conversion.
std::int32_t saturated_half_up(float value)
{
    const float v = value + 0.5f;
    // Written as a negated comparison so that NaN, which fails every comparison, also lands here
    // and gives 0 instead of reaching the cast below.
    if (!(v > -2147483648.0f))
        return v != v ? 0 : std::numeric_limits<std::int32_t>::min();
    // 2147483648 is exact as a float while the largest int32 is not, so the test is made against
    // the first value that no longer fits.
    if (v >= 2147483648.0f)
        return std::numeric_limits<std::int32_t>::max();
    // The cast cuts the fraction off, so with the half added above 49.5 becomes 50 and 49.4
    // becomes 49.
    return static_cast<std::int32_t>(v);
}

// The dispatcher is used only behind this test: every link from the object to the session must
// exist.
bool in_session(const logic::BaseSceneObject& object)
{
    return object.scene() != nullptr && object.scene()->game() != nullptr &&
           object.scene()->game()->session() != nullptr;
}

} // namespace

std::u16string building_display_names(const std::vector<std::string>& names)
{
    std::u16string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += u", ";
        out += spending_task_skin_text("root/building_names/@" + names[i]);
    }
    return out;
}

// --- The task ----------------------------------------------------------------------

SpendMoneyTaskSceneObject::SpendMoneyTaskSceneObject() = default;

SpendMoneyTaskSceneObject::SpendMoneyTaskSceneObject(std::string task_set, std::string id)
    : BaseTaskSceneObject(std::move(task_set), std::move(id))
{
}

// The icon points back at this task without owning it, and a share of it was handed to the scene
// too, so dropping icon_ alone need not end it. It is killed before its pointer goes stale.
SpendMoneyTaskSceneObject::~SpendMoneyTaskSceneObject()
{
    if (icon_)
        icon_->kill();
}

// The order here is the order read() expects. The amounts left are saved as they stand, since they
// hold the player's progress and cannot be worked out from the list and the sum.
void SpendMoneyTaskSceneObject::write(io::OStream& stream) const
{
    stream.write_u32(version);
    BaseTaskSceneObject::write(stream);
    write_string_value_map(stream, remaining);
    stream << keys_read;
    stream.write_strings(buildings);
    stream << need_spend;
}

// The members are filled directly and not through the setters, because a setter refills every
// building to the whole amount and would wipe the progress just read.
void SpendMoneyTaskSceneObject::read(io::IStream& stream)
{
    const std::uint32_t v = read_untested_version(stream);
    if (!stream.good())
        return;
    BaseTaskSceneObject::read(stream);
    if (!stream.good())
        return;
    read_string_value_map(stream, remaining);
    if (!stream.good())
        return;
    stream >> keys_read;
    if (v >= 1) {
        stream.read_strings(buildings);
        stream >> need_spend;
        return;
    }
    // An older save kept only what was left: the list is the buildings that
    // still want money, the amount the largest of theirs.
    buildings.clear();
    // Starts at 0 so that the default of 50 does not win over smaller amounts. With 20 left at one
    // building and 35 at another, the list gets both names and the amount becomes 35.
    need_spend = 0;
    for (const auto& [name, amount] : remaining) {
        buildings.push_back(name);
        if (amount > static_cast<float>(need_spend))
            need_spend = saturated_half_up(amount);
    }
}

// Amounts are keyed by name, so a building listed twice still has a single entry and wants the sum
// once.
void SpendMoneyTaskSceneObject::refill()
{
    remaining.clear();
    for (const std::string& name : buildings)
        remaining[name] = static_cast<float>(need_spend);
}

// Called at the first activation and also bound as the property's updater; a changed list forgets
// all spending so far.
void SpendMoneyTaskSceneObject::set_buildings(const std::string& list)
{
    buildings = split_list(list);
    refill();
}

void SpendMoneyTaskSceneObject::set_need_spend(int amount)
{
    need_spend = amount;
    refill();
}

float SpendMoneyTaskSceneObject::remaining_amount(const std::string& building) const
{
    auto it = remaining.find(building);
    return it == remaining.end() ? 0.0f : it->second;
}

void SpendMoneyTaskSceneObject::activate()
{
    BaseTaskSceneObject::activate();
    // The flag is saved, so a loaded task keeps its amounts: reading the keys again would go
    // through the setters and refill them.
    if (!keys_read) {
        if (property_holder) {
            // The two setters may run in either order, as each refills from the present list and
            // the present sum; the second call settles the result.
            set_buildings(property_holder->text(
                "buildings", "", properties::make_property_value_updater<const std::string&>(
                                     this, &SpendMoneyTaskSceneObject::set_buildings)));
            set_need_spend(property_holder->get_int(
                "need_spend", 50,
                properties::make_property_value_updater<int>(this, &SpendMoneyTaskSceneObject::set_need_spend)));
        } else {
            set_buildings("");
            set_need_spend(50);
        }
        keys_read = true;
    }
    // The picker is offered again at every activation: the registry may
    // have been made again since the keys were read.
    if (property_holder && design_selecters_on())
        register_selecter(property_holder->name(), "buildings", make_picker("building"));
    // The former registrator goes first. Two live handlers would take the same spending off twice,
    // and outside a session none is left behind.
    action_registrator.reset();
    if (!in_session(*this))
        return;
    action_registrator = std::make_shared<logic::PacketActionRegistrator>(dispatcher());
    action_registrator->add_handler(money_spent_id, [this](const logic::BaseAction& a) { on_action(a); });
}

// The handler captures this task, so the registrator must go along with the icon. A later
// activation makes a new registrator, while a new icon comes only from on_resources_loaded().
void SpendMoneyTaskSceneObject::deactivate()
{
    BaseTaskSceneObject::deactivate();
    if (icon_)
        icon_->kill();
    icon_.reset();
    action_registrator.reset();
}

void SpendMoneyTaskSceneObject::on_resources_loaded()
{
    // A repeated load replaces the icon, and the old one is killed first so that the map does not
    // show two.
    if (icon_)
        icon_->kill();
    icon_ = std::make_shared<SpendMoneyIconRenderable>(*this);
    if (in_session(*this))
        scene()->game()->dispatcher().dispatch(logic::AddRenderableAction(icon_, 0, 1));
}

// A building that wants 50 has 20 left after 30 are spent, and a further 25 takes it to -5, which
// erases its entry. The excess is not passed on to another building, and money spent at a place
// without an entry changes no amount.
void SpendMoneyTaskSceneObject::on_action(const logic::BaseAction& action)
{
    if (complete || action.id != money_spent_id)
        return;
    const auto& spent = static_cast<const MoneySpentAction&>(action);
    auto it = remaining.find(spent.place);
    if (it != remaining.end()) {
        it->second -= spent.amount;
        if (it->second <= 0.0f)
            remaining.erase(it);
    }
    complete = remaining.empty();
}

// Names the whole sum and the full list, not what is left; the rest is shown by the icon.
std::u16string SpendMoneyTaskSceneObject::description() const
{
    quobel::Skin::Replacements params;
    vanto::set_text_param_uint(params, u"%money%", static_cast<std::uint32_t>(need_spend));
    params[u"%building_name%"] = building_display_names(buildings);
    return spending_task_skin_format("root/tasks/@spend_money", params);
}

// --- The icon ----------------------------------------------------------------------

SpendMoneyIconRenderable::SpendMoneyIconRenderable(SpendMoneyTaskSceneObject& owner) : owner_(&owner)
{
    // A holder is made only when its manager exists; otherwise the members keep their defaults:
    // white, no font and no offset.
    if (quobel::PropertyManagers::find_by_id(quobel::common_property_manager_id) != nullptr)
        common_holder_ = std::make_shared<quobel::QuobelPropertyHolder>(icon_node, quobel::common_property_manager_id);
    if (quobel::PropertyManagers::find_by_id(quobel::lang_property_manager_id) != nullptr)
        lang_holder_ = std::make_shared<quobel::QuobelPropertyHolder>(
            common_holder_ ? common_holder_->name() : std::string(icon_node), quobel::lang_property_manager_id);
    // Without a town scene or this animation, on_draw() draws nothing at all, the amounts
    // included.
    if (const Scene* scene = dynamic_cast<const Scene*>(owner.scene()))
        animation_ = scene->scene_animation("gui/common/current_task");
    if (lang_holder_) {
        color_ = lang_holder_->get_color("color", color_, properties::make_value_updater(color_));
        set_font(lang_holder_->text("font", "", properties::make_property_value_updater<const std::string&>(
                                                    this, &SpendMoneyIconRenderable::set_font)));
    }
    if (common_holder_)
        offset_ = common_holder_->get_vector("offset", offset_, properties::make_value_updater(offset_));
}

SpendMoneyIconRenderable::~SpendMoneyIconRenderable() = default;

void SpendMoneyIconRenderable::set_font(const std::string& name)
{
    // The old font goes first, so an empty name or missing resources leave the icon without
    // amounts while the sign is still drawn.
    font_.reset();
    if (name.empty() || owner_ == nullptr)
        return;
    if (std::shared_ptr<GameResources> resources = get_game_resources(*owner_))
        font_ = resources->get_font(name);
}

std::int32_t SpendMoneyIconRenderable::shown_amount(float amount)
{
    return saturated_half_up(amount);
}

std::u16string SpendMoneyIconRenderable::amount_text(float amount)
{
    quobel::Skin::Replacements params;
    params[u"%money%"] = widen(std::to_string(shown_amount(amount)));
    return spending_task_skin_format("root/common/@spend_money", params);
}

void SpendMoneyIconRenderable::on_update(float dt)
{
    // One clock serves all the buildings, so their signs move in step.
    time_ += dt;
}

math::Point2<int> SpendMoneyIconRenderable::position_of(const std::string& building)
{
    auto it = point_cache_.find(building);
    if (it != point_cache_.end())
        return it->second;
    const Scene* scene = dynamic_cast<const Scene*>(owner_->scene());
    // Nothing is cached here, so the lookup is tried again at the next draw.
    if (scene == nullptr || !scene->subject_points())
        return {0, 0};
    // The entry is made before the lookup: a building that is not found, or has no point, stays at
    // 0, 0 and is not searched for again. A found position is kept as well, so the sign does not
    // follow a point that moves later.
    math::Point2<int>& at = point_cache_[building];
    at = {0, 0};
    if (const BuildingSceneObject* b = scene->find_building(building))
        if (const SubjectPoint* point = scene->subject_points()->find_point(b->subject_point()))
            at = point->position;
    return at;
}

void SpendMoneyIconRenderable::on_draw(Kivo::Graphics& g)
{
    vanto::ScopeProfiler scope("SpendMoneyIconRenderable::on_draw");
    if (!animation_ || owner_ == nullptr)
        return;
    // The list may name a building twice; the set keeps its sign and amount from being drawn over
    // themselves.
    std::set<std::string> drawn;
    for (const std::string& name : owner_->buildings) {
        const float amount = owner_->remaining_amount(name);
        if (!(amount > 0.0f) || drawn.count(name) != 0)
            continue;
        const math::Point2<int> at = position_of(name);
        animation_->render_at(g, static_cast<float>(at.x), static_cast<float>(at.y), time_, 1.0f,
                              quobel::a3d::Animation::Rgba{}, -1);
        if (font_) {
            const std::u16string text = amount_text(amount);
            const int x = at.x + offset_.x;
            const int y = at.y + offset_.y;
            const int width = font_->StringWidth(text);
            const int height = font_->GetHeight();
            // Centres the text on the point and turns its top edge into a baseline. With y 160,
            // height 20 and ascent 16 the baseline is at 16 + 160 - 10 = 166, and a width of 40
            // starts the text 20 to the left of x.
            font_->DrawString(&g, x - width / 2, font_->GetAscent() + y - height / 2, text, color_,
                              Kivo::Rect(0, 0, 1024, 768));
        }
        drawn.insert(name);
    }
}

// --- The newspaper -----------------------------------------------------------------

void SubscribeNewsTaskSceneObject::on_update(float dt)
{
    vanto::ScopeProfiler scope("SubscribeNewsTaskSceneObject::on_update");
    PlainTaskSceneObject::on_update(dt);
    const Scene* s = dynamic_cast<const Scene*>(scene());
    // Polled at each update and latched: once the task is complete, the end of the subscription
    // does not undo it.
    if (!complete && s != nullptr && s->discounts())
        complete = s->discounts()->is_subscribed();
}

std::u16string SubscribeNewsTaskSceneObject::description() const
{
    const std::string key = "root/tasks/@subscribe_news";
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->text(key) : widen(key);
}

} // namespace vanto::quobel_game::vor_lane
