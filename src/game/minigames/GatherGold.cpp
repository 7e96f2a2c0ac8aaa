/*
 * Runs a timed clicking game as an input handler on a scene. Activation binds the settings to
 * fields and takes over the map; each update then counts the time down, adds items drawn by weight
 * from the catalogue, ages them and refreshes the time text. A separate renderable reads the
 * handler's item list to animate and draw it, so it must be killed before the handler goes. A
 * press tests the same list against the animations' pixels and pays out what it hits. Items and
 * both timers outlive deactivation and are saved; the catalogue, panels and settings are built
 * anew.
 */
#include "game/minigames/GatherGold.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/MTRand.h"
#include "game/base/GamePaths.h"
#include "game/hero/HeroSceneObject.h"
#include "game/minigames/FloatingValue.h"
#include "game/minigames/MiniGameSupport.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game/tasks/SavedParts.h"
#include "game/town/TownRenderables.h"
#include "game_framework/Identifiers.h"
#include "game_framework/NamedProperties.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/animation/AnimationRender.h"
#include "quobel/gui/Skin.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/PropertyValueSelecter.h"
#include "vanto/properties/ValueUpdater.h"

namespace vanto::quobel_game::vor_lane {

namespace {

const SavedClass<GatherGoldInputHandler> gather_gold_class("GatherGoldInputHandler");

const char* const gather_gold_layout = "root/common/gather_gold";
const char* const title_text = "root/messages/@gather_gold";
const char* const time_left_text = "root/messages/@gather_gold_time_left";
const char* const float_value_animation = "gui/common/gather_gold_float_value";
const char* const item_animation_prefix = "gui/common/gather_gold_";
// Bytes of the smallest saved item: version, empty name, gold, x, y, hold.
constexpr std::uint32_t item_min_bytes = 24;

// A holder on the node of that manager, or empty while the manager is
// missing (the caller keeps its defaults).
std::shared_ptr<quobel::QuobelPropertyHolder> holder_on(const std::string& node, const std::string& manager_id)
{
    if (quobel::PropertyManagers::find_by_id(manager_id) == nullptr)
        return nullptr;
    return std::make_shared<quobel::QuobelPropertyHolder>(node, manager_id);
}

std::string default_text(float value)
{
    return properties::float_text(value);
}

std::string default_text(unsigned value)
{
    return properties::int_text(static_cast<int>(value));
}

// The stored value, or the default when there is none, goes into the field
// at once and again at every change.
template <class T>
void bind(quobel::QuobelPropertyHolder* holder, const std::string& key, T& field, T default_value)
{
    // Set first, so that the field has its default even with a null holder. The updater below is
    // tied to this very field, which must stay in place as long as the holder can report changes.
    field = default_value;
    if (holder != nullptr)
        holder->text(key, default_text(default_value), properties::make_value_updater(field));
}

std::u16string gather_gold_skin_text(const std::string& path)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->text(path) : std::u16string();
}

std::u16string gather_gold_skin_format(const std::string& path, const quobel::Skin::Replacements& replacements)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->format_text(path, replacements) : std::u16string();
}

std::u16string gather_gold_decimal(int value)
{
    return widen(std::to_string(value));
}

} // namespace

// ---- icons ----------------------------------------------------------------------

GatherGoldInputHandler::IconsRenderable::IconsRenderable(GatherGoldInputHandler* handler) : handler_(handler)
{
    properties_ = holder_on(gather_gold_layout, lang_property_manager_id);
    // Without the manager the rectangle keeps the defaults of the class: 50 x 50 at the origin,
    // black with alpha 150.
    if (properties_) {
        back_pos = properties_->get_point("back_pos", back_pos, properties::make_value_updater(back_pos));
        back_dim = properties_->get_dimensions("back_dim", back_dim, properties::make_value_updater(back_dim));
        back_color = properties_->get_color("back_color", back_color, properties::make_value_updater(back_color));
    }
}

GatherGoldInputHandler::IconsRenderable::~IconsRenderable() = default;

// A killed icons renderable may still wait in its layer after its handler
// has gone: it no longer looks at the handler.
void GatherGoldInputHandler::IconsRenderable::on_update(float dt)
{
    if (is_dead())
        return;
    // The animations advance here, while age_items() makes them and counts the hold time. An item
    // that was just loaded has no player yet and is passed over.
    for (ActiveGoldItem& item : handler_->active_items_)
        if (item.player)
            item.player->update(dt);
}

void GatherGoldInputHandler::IconsRenderable::on_killed()
{
    // The holder's updaters write into this object's back fields; a dead renderable needs no more
    // changes.
    properties_.reset();
}

void GatherGoldInputHandler::IconsRenderable::on_draw(Kivo::Graphics& g)
{
    if (is_dead())
        return;
    for (ActiveGoldItem& item : handler_->active_items_)
        if (item.player)
            item.player->draw(g);
    // The colour belongs to the graphics object that other renderables draw with too, so it is put
    // back after the rectangle.
    const Kivo::Color saved = g.GetColor();
    g.SetColor(back_color);
    g.FillRect(back_pos.x, back_pos.y, back_dim.width, back_dim.height);
    g.SetColor(saved);
}

// ---- handler --------------------------------------------------------------------

GatherGoldInputHandler::GatherGoldInputHandler() = default;

GatherGoldInputHandler::GatherGoldInputHandler(std::string spell_name) : spell_name_(std::move(spell_name)) {}

GatherGoldInputHandler::~GatherGoldInputHandler()
{
    // The icons hold a bare pointer to this handler, and their layer may keep them longer; once
    // killed they return before using it.
    if (icons_)
        icons_->kill();
}

void GatherGoldInputHandler::write(vanto::io::OStream& stream) const
{
    // read() takes the fields in exactly this order. Players are not saved, as age_items() makes
    // them again from the item's name and position, and neither is the catalogue, which comes from
    // the settings.
    stream.write_u32(0);
    stream.write_string(spell_name_);
    stream.write_u32(static_cast<std::uint32_t>(active_items_.size()));
    for (const ActiveGoldItem& item : active_items_) {
        // With an empty name a record is version, string length and four 4-byte values: 4 + 4 + 16
        // = 24, the figure in item_min_bytes. A field added here changes that figure too.
        stream.write_u32(0);
        stream.write_string(item.name);
        stream << item.gold << static_cast<std::int32_t>(item.x) << static_cast<std::int32_t>(item.y)
               << item.hold_left;
    }
    stream << time_to_next_ << time_left_;
}

void GatherGoldInputHandler::read(vanto::io::IStream& stream)
{
    std::uint32_t version = 0;
    stream.read_u32(version);
    std::string spell;
    stream.read_string(spell);
    if (stream.good())
        spell_name_ = std::move(spell);
    // The old items go even when the stream has already failed, so a bad read never mixes them
    // with loaded ones.
    active_items_.clear();
    std::uint32_t count = 0;
    if (stream.read_count(count, true, item_min_bytes)) {
        for (std::uint32_t i = 0; i < count && stream.good(); ++i) {
            ActiveGoldItem item;
            std::uint32_t item_version = 0;
            stream.read_u32(item_version);
            stream.read_string(item.name);
            std::int32_t x = 0;
            std::int32_t y = 0;
            stream >> item.gold >> x >> y >> item.hold_left;
            // A record cut short is dropped whole; the items read before it stay.
            if (!stream.good())
                break;
            item.x = x;
            item.y = y;
            active_items_.push_back(std::move(item));
        }
    }
    float to_next = 0.0f;
    float left = 0.0f;
    stream >> to_next >> left;
    // Both timers are taken or neither, so a failed stream leaves the earlier pair as it was.
    if (stream.good()) {
        time_to_next_ = to_next;
        time_left_ = left;
    }
}

void GatherGoldInputHandler::activate()
{
    BaseInputHandler::activate();
    Scene* map = mini_game_scene(*this);
    posted_ = std::make_unique<RenderableList>(dispatcher());
    if (map == nullptr)
        return;
    // The settings lie under the spell's own node in the map's manager, so each spell, on each
    // map, can have its own times and counts.
    const std::string node = spell_group_path(map->name(), "global") + "/" + spell_name_ + "/gather_gold";
    properties_ = holder_on(node, map->name());
    quobel::QuobelPropertyHolder* holder = properties_.get();
    bind(holder, "min_hold_time", min_hold_time_, 1.0f);
    bind(holder, "max_hold_time", max_hold_time_, 2.0f);
    bind(holder, "min_time_to_next", min_time_to_next_, 1.0f);
    bind(holder, "max_time_to_next", max_time_to_next_, 2.0f);
    bind(holder, "min_count", min_count_, 1u);
    bind(holder, "max_count", max_count_, 1u);
    if (holder != nullptr) {
        holder->text("items", "",
                     properties::make_property_value_updater<const std::string&>(
                         this, &GatherGoldInputHandler::on_items_changed));
        if (properties::PropertyValueSelecters* selecters = properties::property_value_selecters())
            selecters->add(holder->name(), "items",
                           properties::make_selecter_from_text("g1; g2; g3", false, false, false));
    } else {
        on_items_changed("");
    }
    // Exactly zero means a fresh handler. A loaded or reactivated game has its rest of the wait
    // here and keeps it.
    if (time_to_next_ == 0.0f)
        time_to_next_ = quobel::random_float(min_time_to_next_, max_time_to_next_);
    // The total is bound only for a game with no time on its clock. With 20 seconds left from a
    // save the setting is not read, and the 20 stand; when it is bound, a later change of the
    // setting restarts the clock at the new value.
    if (time_left_ == 0.0f)
        bind(holder, "total_time", time_left_, 60.0f);
    icons_ = std::make_shared<IconsRenderable>(this);
    icons_->set_level(1);
    dispatcher().dispatch(logic::AddRenderableAction(icons_, 0, 2));
    take_over_map(*map);
}

void GatherGoldInputHandler::on_items_changed(const std::string& text)
{
    // The old entries go with their holders before the new list is built. Shown items are not
    // affected, since they carry their own copies of name and gold.
    items_.clear();
    Scene* map = mini_game_scene(*this);
    const std::vector<std::string> names = split_list(text);
    // The fields are bound in place: the catalogue must not move them.
    items_.reserve(names.size());
    for (const std::string& name : names) {
        GatherGoldItem& item = items_.emplace_back();
        item.name = name;
        if (properties_ && map != nullptr)
            item.properties = holder_on(properties_->name() + "/items/" + name, map->name());
        bind(item.properties.get(), "gold", item.gold, 5.0f);
        bind(item.properties.get(), "probability", item.probability, 1.0f);
    }
}

void GatherGoldInputHandler::deactivate()
{
    BaseInputHandler::deactivate();
    posted_.reset();
    items_.clear();
    properties_.reset();
    // Killed first and let go afterwards: the layers have these renderables too, so dropping the
    // pointers alone would not take them off the screen.
    for (std::shared_ptr<BaseRenderable> renderable :
         {std::shared_ptr<BaseRenderable>(icons_), std::shared_ptr<BaseRenderable>(title_panel_),
          std::shared_ptr<BaseRenderable>(time_panel_)})
        if (renderable)
            renderable->kill();
    icons_.reset();
    title_panel_.reset();
    time_panel_.reset();
    Scene* map = mini_game_scene(*this);
    dispatcher().dispatch(logic::SetCursorAction("normal"));
    if (map != nullptr)
        give_back_map(*map);
}

void GatherGoldInputHandler::on_update(float dt)
{
    Scene* map = mini_game_scene(*this);
    if (map == nullptr)
        return;
    time_left_ -= dt;
    // Written as "not above zero" so that a NaN ends the game as well. The spell is reported as
    // applied before the handler is removed, and the return follows at once because the removal
    // may be the end of this object.
    if (!(time_left_ > 0.0f)) {
        map->dispatcher().dispatch(logic::SpellAppliedAction("global", spell_name_));
        map->remove_object(this);
        return;
    }
    time_to_next_ -= dt;
    if (!(time_to_next_ > 0.0f))
        spawn_step(*map);
    // Runs after the spawn, so a new item gets its player in the same frame and loses this frame's
    // dt as well: a hold of 1.0 with a dt of 0.1 starts at 0.9.
    age_items(*map, dt);
    show_time(*map);
    if (posted_)
        posted_->remove_dead_renderables();
}

void GatherGoldInputHandler::spawn_step(Scene& scene)
{
    // The wait is drawn afresh, not added to what is left, so a long frame brings one spawn and no
    // catching up.
    time_to_next_ = quobel::random_float(min_time_to_next_, max_time_to_next_);
    float total = 0.0f;
    for (const GatherGoldItem& item : items_)
        total += item.probability;
    unsigned count = min_count_;
    // The upper count is not drawn itself: 2 and 5 give 2 + (0 to 2), that is 2 to 4. With equal
    // or reversed limits the minimum is used, which keeps the unsigned difference from being zero
    // or wrapping round.
    if (max_count_ > min_count_)
        count = min_count_ + static_cast<unsigned>(Kivo::Rand()) % (max_count_ - min_count_);
    // An empty catalogue ends the loop before choose_item() could return -1 as an index.
    for (unsigned i = 0; i < count && !items_.empty(); ++i) {
        const float r = quobel::random_float(0.0f, total);
        const GatherGoldItem* chosen = &items_[static_cast<std::size_t>(choose_item(items_, r))];
        ActiveGoldItem shown;
        shown.name = chosen->name;
        shown.gold = chosen->gold;
        shown.hold_left = quobel::random_float(min_hold_time_, max_hold_time_);
        // The corner is kept at least 100 from the top and left: a draw of 730 gives y 230 + 100 =
        // 330, or x 730 + 100 = 830.
        shown.y = Kivo::Rand() % 500 + 100;
        shown.x = Kivo::Rand() % 800 + 100;
        active_items_.push_back(std::move(shown));
    }
    play_mini_game_sound("gather_gold_item_arrive", scene);
}

int GatherGoldInputHandler::choose_item(const std::vector<GatherGoldItem>& items, float r)
{
    if (items.empty())
        return -1;
    float sum = 0.0f;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // With weights 1 and 3 the total is 4: r = 0.5 is below 1 and picks index 0, r = 2 passes
        // it and is below 4, so index 1. A weight of zero adds nothing to the sum and is not
        // picked here.
        sum += items[i].probability;
        if (r < sum)
            return static_cast<int>(i);
    }
    // Reached when r equals the total, or when all weights are zero; the caller still gets a valid
    // index.
    return 0;
}

void GatherGoldInputHandler::age_items(Scene& scene, float dt)
{
    for (auto it = active_items_.begin(); it != active_items_.end();) {
        it->hold_left -= dt;
        if (!(it->hold_left > 0.0f)) {
            it = active_items_.erase(it);
            continue;
        }
        // Made on demand, which serves new and loaded items alike. The position is set just once,
        // as items do not move.
        if (!it->player) {
            it->player = std::make_shared<quobel::a3d::AnimationRender>();
            it->player->set_animation(scene.scene_animation(item_animation_prefix + it->name));
            it->player->set_position(static_cast<float>(it->x), static_cast<float>(it->y));
        }
        ++it;
    }
}

void GatherGoldInputHandler::show_time(Scene& scene)
{
    // The title does not change, so its panel is filled once; the time panel is made empty and
    // filled below.
    if (!title_panel_) {
        title_panel_ = std::make_shared<SpotsPanelRenderable>();
        title_panel_->panel().add_spot(gui::make_text_spot_with_text(gather_gold_skin_text(title_text), gather_gold_layout,
                                                                common_property_manager_id,
                                                                scene_font_loader(scene)));
        title_panel_->set_level(1);
        dispatcher().dispatch(logic::AddRenderableAction(title_panel_, 0, 2));
    }
    if (!time_panel_) {
        time_panel_ = std::make_shared<SpotsPanelRenderable>();
        time_panel_->set_level(1);
        dispatcher().dispatch(logic::AddRenderableAction(time_panel_, 0, 2));
    }
    // The text is laid out again only when the rounded second changes, not each frame: 41.3 and
    // 40.8 both show 41.
    const int seconds = round_to_int(time_left_);
    if (seconds == shown_seconds_)
        return;
    shown_seconds_ = seconds;
    time_panel_->panel().clear();
    const std::u16string text = gather_gold_skin_format(time_left_text, {{u"%time_left%", gather_gold_decimal(seconds)}});
    time_panel_->panel().add_spot(gui::make_text_spot_with_text(text, std::string(gather_gold_layout) + "/time_left",
                                                           common_property_manager_id, scene_font_loader(scene)));
}

void GatherGoldInputHandler::on_cursor_moved(bool handled)
{
    vanto::ScopeProfiler scope("GatherGoldInputHandler::on_cursor_moved()");
    Scene* map = mini_game_scene(*this);
    // The gathering cursor is left alone while another handler has taken the move, the scene is
    // still loading or a building is open.
    if (handled || map == nullptr || !map->scene_resources_loaded() || !map->visited_building().empty())
        return;
    dispatcher().dispatch(logic::SetCursorAction("gather_gold"));
}

void GatherGoldInputHandler::on_press(bool handled)
{
    Scene* map = mini_game_scene(*this);
    if (handled || map == nullptr)
        return;
    const math::Point2<int> point = cursor();
    bool gathered = false;
    for (auto it = active_items_.begin(); it != active_items_.end();) {
        // The top byte of the pixel is its alpha, so clear parts of the picture do not count:
        // 0x80FFFFFF is a hit, 0x00FFFFFF is not. The point is taken relative to the item's
        // position.
        const bool hit = it->player && ((it->player->get_pixel(point.x - it->x, point.y - it->y) >> 24) & 0xFF) > 0;
        if (!hit) {
            ++it;
            continue;
        }
        // Without a hero the item is still gathered and its amount shown, but no money is added.
        // Only the text is rounded; the sum uses the gold as it is.
        if (const auto& hero = map->hero())
            hero->set_money(hero->money() + it->gold);
        // The gathered amount: "+" and the amount.
        auto value = std::make_shared<FloatValueRenderable>(*map, float_value_animation,
                                                            u"+" + gather_gold_decimal(round_to_int(it->gold)),
                                                            std::string(gather_gold_layout) + "/float_value",
                                                            common_property_manager_id);
        value->player().set_position(static_cast<float>(point.x), static_cast<float>(point.y));
        value->set_level(2);
        if (posted_)
            posted_->post_add_renderable(value, 0, 2);
        // The loop goes on after a hit, so one click gathers every item lying under the pointer,
        // each with its own floating amount.
        it = active_items_.erase(it);
        gathered = true;
    }
    // One sound per click, however many items it took.
    if (gathered)
        play_mini_game_sound("gather_gold_item_gather", *map);
}

// The call does nothing by itself. Naming this function from another unit makes the linker take
// this one in, and with it the static gather_gold_class, which nothing else refers to.
bool gather_gold_classes_linked()
{
    return true;
}

} // namespace vanto::quobel_game::vor_lane
