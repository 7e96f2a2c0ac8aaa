/*
 * Builds the stadium screen and decides whether the hero may go on to a duel. Construction picks
 * the opponent first, because the picture, the information texts and the last check of the button
 * all go by that one name. A click runs go, which either opens a message box and keeps hold of it
 * or slides the preparation panel in. on_update then finishes what the click began: it watches the
 * boxes until they close and the panel until it raises close_requested. The constructor reads
 * spots and positions from the layout only while the common property manager is registered.
 */
#include "game/duel_screens/DuelEntryScreen.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/duel/DuelIds.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/duel_screens/DuelPreparationScreen.h"
#include "game/hero/HeroSceneObject.h"
#include "game/base/ControlMovers.h"
#include "game/scene/Helpers.h"
#include "game/interface/SkinLookups.h"
#include "game/minigames/MiniGameSupport.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneResources.h"
#include "game/subject/SubjectImage.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/CloudsRepairSkillSleepTasks.h"
#include "game/tasks/TasksSceneObject.h"
#include "game_framework/Identifiers.h"
#include "game_framework/NamedProperties.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"
#include "vanto/properties/ValueUpdater.h"
#include "quobel/ContentNumbers.h"

#include <algorithm>
#include <set>

namespace vanto::quobel_game::vor_lane {

namespace {

const char* const movers_layout = "root/common/arrive_controllers/common";
// Both limits let their own value pass, since go refuses only what is strictly less: a morale of
// 50 gets in, 49.5 does not.
constexpr float least_morale = 50.0f;
constexpr float least_magic_units = 50.0f;

// Spells every hero is given; knowing only these does not let him in.
bool given_spell(const std::string& name)
{
    return name == "duhi" || name == "shit" || name == "zazemlen";
}

// Looks the manager up by its id at each call instead of keeping a pointer; the callers skip their
// layout-bound part when it is not there.
bool duel_entry_common_layout()
{
    return quobel::PropertyManagers::find_by_id(common_property_manager_id) != nullptr;
}

// Puts the value in place of the parameter in the skin's text for the key. Without a skin the bare
// value comes back, so the caller still has something to show.
std::u16string format_one(const std::string& key, const char16_t* parameter, const std::u16string& value)
{
    quobel::Skin* skin = quobel::Skin::instance();
    if (skin == nullptr)
        return value;
    quobel::Skin::Replacements replacements;
    replacements[parameter] = value;
    return skin->format_text(key, replacements);
}

std::u16string rounded(float value)
{
    return widen(std::to_string(round_to_int(value)));
}

} // namespace

SpecialDuelWinTaskSceneObject* as_special_duel_win_task(BaseTaskSceneObject* task)
{
    // A null task gives null as well, so callers need no check of their own.
    return dynamic_cast<SpecialDuelWinTaskSceneObject*>(task);
}

std::string special_duel_task_opponent(const BaseTaskSceneObject& task)
{
    const std::shared_ptr<quobel::QuobelPropertyHolder>& node = task.holder();
    // A task without a node gives an empty name.
    return node ? node->text("opponent_name", "") : std::string();
}

std::vector<std::string> strategy_spell_names(const std::vector<std::string>& strategy)
{
    // The set does both jobs at once, dropping repeats and sorting: {"b", "a", "b"} becomes {"a",
    // "b"}.
    const std::set<std::string> distinct(strategy.begin(), strategy.end());
    return {distinct.begin(), distinct.end()};
}

DuelButtonsControl::DuelButtonsControl(Scene* scene) : BuildingContentControl(scene, "stadion", "duel_building")
{
    const std::string path = game_screen_layout_path("duel_building");
    const math::Dimensions2<int> window = quobel::Skin::layout_size();
    set_dimensions(window);
    if (duel_entry_common_layout())
        screen_holder_ = std::make_shared<quobel::PropertyControlHolder>(this, path, common_property_manager_id,
                                                                         math::Point2<int>{0, 0}, window);
    mover_ = std::make_unique<MoveControlsController>(movers_layout, common_property_manager_id);

    // Has to come before the preparation panel is made and before the record is looked up below,
    // as both depend on the opponent selected here.
    choose_opponent();

    std::unique_ptr<quobel::QuobelPropertyHolder> node;
    if (duel_entry_common_layout()) {
        node = std::make_unique<quobel::QuobelPropertyHolder>(path, common_property_manager_id);
        opponent_image_pos_ =
            node->get_point("opponent_image_pos", {0, 0}, properties::make_value_updater(opponent_image_pos_));
        opponent_image_scale_ =
            node->get_float("opponent_image_scale", 1.0f, properties::make_value_updater(opponent_image_scale_));
    }

    // Without a scene the typed null selects the overload that takes the resources pointer.
    const std::shared_ptr<BaseImageLoader> images =
        scene ? make_scene_image_loader(*scene) : make_scene_image_loader(std::shared_ptr<SceneResourcesObject>());
    const std::shared_ptr<BaseFontLoader> fonts = scene ? scene_font_loader(*scene) : nullptr;
    const std::string button = path + "/go_duel";
    // Without the layouts' manager the screen has its rules but no looks.
    if (duel_entry_common_layout()) {
        go_holder_ = std::make_shared<quobel::PropertyControlHolder>(&go_duel_, button, common_property_manager_id);
        go_duel_.set_holder(go_holder_);
        go_duel_.add_spot(gui::make_image_button_spot(button + "/back", common_property_manager_id, images), 0);
        // The extent is taken after the back spot and before the text spot, so the text has no
        // part in the size given to the node.
        if (design_mode_value.value()) {
            const math::Point2<int> extent = go_duel_.extent();
            go_holder_->set_dimensions({extent.x, extent.y});
        }
        go_duel_.add_spot(gui::make_text_button_spot_with_text(skin_text("root/buttons/@go_duel"), button + "/text",
                                                               common_property_manager_id, fonts),
                          0);
    }
    go_duel_.set_on_click([this] { go(); });
    add_child(&go_duel_);

    prepare_ = std::make_shared<PrepareDuelScreenControl>(scene, "duel");
    add_child(prepare_.get());
    // The place the panel has after its construction is the one it slides to; the hidden place is
    // one window width to the right. In a window 800 wide it waits at x 800, y 0. The shown place
    // must be read before the panel is moved away.
    const math::Point2<int> shown = prepare_->position();
    const math::Point2<int> hidden{window.width, 0};
    mover_->add_control(prepare_duel_control_name, prepare_.get(), shown, hidden);
    prepare_->set_position(hidden);

    // A record can only be found through a scene, which fill_info then uses without a check.
    const DuelOpponentsSceneObject* duel = scene ? scene->duel_opponents().get() : nullptr;
    if (const DuelOpponentRecord* record = duel ? duel->find_opponent(opponent_name_) : nullptr)
        fill_info(*record);
}

DuelButtonsControl::~DuelButtonsControl()
{
    // The attach action in show_box got only a raw pointer, so a box still open has to leave its
    // parent before the shared pointer here lets it go.
    if (learn_spell_box_)
        learn_spell_box_->detach();
    if (refusal_box_)
        refusal_box_->detach();
}

// A special opponent already selected wins. Otherwise the regular one is taken by its index, and
// the first unfinished special-duel task, in list order, replaces it. An index outside its list
// leaves the name empty, and go then finds no record and keeps the hero out.
void DuelButtonsControl::choose_opponent()
{
    Scene* owner = scene();
    DuelOpponentsSceneObject* duel = owner ? owner->duel_opponents().get() : nullptr;
    if (duel == nullptr)
        return;
    if (duel->special_index() != -1) {
        // Made unsigned so that one comparison covers negative values too: -2 becomes 4294967294
        // and fails the range check.
        const auto index = static_cast<std::uint32_t>(duel->special_index());
        if (index < duel->special_names().size())
            opponent_name_ = duel->special_names()[index];
        return;
    }
    if (duel->regular_index() < duel->regular_names().size())
        opponent_name_ = duel->regular_names()[duel->regular_index()];
    if (!owner->tasks())
        return;
    for (const std::shared_ptr<BaseTaskSceneObject>& task : owner->tasks()->tasks()) {
        if (!task || task->complete || as_special_duel_win_task(task.get()) == nullptr)
            continue;
        opponent_name_ = special_duel_task_opponent(*task);
        // The duel object has to know as well, because the preparation panel asks it, not this
        // screen, for the opponent.
        duel->select_special_opponent(opponent_name_);
        return;
    }
}

// Needs a scene. Builds the eight texts in all cases; only the spots that draw them wait for the
// layouts.
void DuelButtonsControl::fill_info(const DuelOpponentRecord& record)
{
    Scene& owner = *scene();
    std::vector<std::u16string> spells;
    for (const std::string& spell : strategy_spell_names(record.strategy))
        spells.push_back(skin_text("root/spell_names/@" + spell));
    std::u16string strategy;
    // The comma goes in only once the text has begun, so two spells read "A, B" and a single one
    // stands alone.
    for (const std::u16string& spell : spells)
        strategy += (strategy.empty() ? u"" : u", ") + spell;
    struct Info {
        const char* node;
        const char16_t* parameter;
        std::u16string value;
    };
    // A row's place in this table is also its index in info_texts_ and info_panels_, so the three
    // must keep the same length.
    const std::array<Info, 8> infos{{
        {"opponent_name", u"%opponent_name%", owner.characters().get_character_name(opponent_name_)},
        {"win_prize", u"%win_prize%", rounded(record.win_prize)},
        {"magic_units", u"%magic_units%", rounded(record.magic_units)},
        {"morale", u"%morale%", rounded(record.morale)},
        {"discipline", u"%discipline%", rounded(record.discipline)},
        {"charm", u"%charm%", rounded(record.charm)},
        {"intellect", u"%intellect%", rounded(record.intellect)},
        {"strategy", u"%strategy%", strategy},
    }};
    const std::string path = game_screen_layout_path("duel_building") + "/opponent_info/";
    const std::shared_ptr<BaseFontLoader> fonts = scene_font_loader(owner);
    for (std::size_t i = 0; i < infos.size(); ++i) {
        const Info& info = infos[i];
        info_texts_[i] = format_one(std::string("root/duel_building_screen/@") + info.node, info.parameter, info.value);
        if (duel_entry_common_layout())
            info_panels_[i].add_spot(
            gui::make_text_spot_with_text(info_texts_[i], path + info.node, common_property_manager_id, fonts));
    }
}

// One learned spell of the duel group outside the given ones is enough. Without a scene or a
// spells catalogue the answer is no.
bool DuelButtonsControl::has_duel_spell() const
{
    const Scene* owner = scene();
    const SpellsSceneObject* spells = owner ? owner->spells().get() : nullptr;
    if (spells == nullptr)
        return false;
    for (std::uint32_t i = 0; i < spells->spell_count(duel_spell_group); ++i) {
        const SpellDataProp* spell = spells->spell_at(duel_spell_group, i);
        if (spell != nullptr && !given_spell(spell->name) && spells->is_learned(duel_spell_group, spell->name))
            return true;
    }
    return false;
}

// Without a hero every stat is 0, which is under both limits, so go refuses.
float DuelButtonsControl::hero_stat(const std::string& stat) const
{
    const Scene* owner = scene();
    return owner && owner->hero() ? owner->hero()->stat_value(stat) : 0.0f;
}

// Makes a box centred in the window: 300 by 200 in a window of 800 by 600 stands at 250, 200. The
// result may be null, and the caller has to keep it, since the attach action holds only a raw
// pointer.
std::shared_ptr<gui::MessageBoxControl> DuelButtonsControl::show_box(const std::string& text_key,
                                                                     const std::string& buttons)
{
    Scene& owner = *scene();
    std::shared_ptr<gui::MessageBoxControl> box =
        make_message_box("cant_continue", buttons, owner, skin_text(text_key), nullptr);
    if (!box)
        return box;
    const math::Dimensions2<int> size = box->box_dimensions();
    const math::Dimensions2<int> window = quobel::Skin::layout_size();
    box->set_dimensions(size);
    box->set_position({(window.width - size.width) / 2, (window.height - size.height) / 2});
    // Without a running session the box is still returned, but it is not attached to anything.
    if (owner.game() != nullptr && owner.game()->session() != nullptr)
        owner.dispatcher().dispatch(logic::AttachControlAction(box.get(), 2, 0));
    return box;
}

// The checks stop at the first one that fails, so a click opens one box at most: first the spell,
// then morale, then magic units.
void DuelButtonsControl::go()
{
    if (scene() == nullptr)
        return;
    if (!has_duel_spell()) {
        // Kept apart from refusal_box_ because its answer matters: on_update reads it and may send
        // the hero off.
        learn_spell_box_ = show_box("root/messages/@learn_any_spell", "yes; no");
        return;
    }
    if (hero_stat(morale_stat) < least_morale) {
        refusal_box_ = show_box("root/messages/@too_weak_for_duel", "ok");
        return;
    }
    if (hero_stat(magic_units_stat) < least_magic_units) {
        refusal_box_ = show_box("root/messages/@very_few_mana_for_duel", "ok");
        return;
    }
    // Without a record the preparation's begin would reach a duel that
    // cannot start: the hero is not let in.
    const DuelOpponentsSceneObject* duel = scene()->duel_opponents().get();
    if (duel == nullptr || duel->find_opponent(opponent_name_) == nullptr) {
        vanto::warning_log().line() << "stadium: no record of the opponent \"" << opponent_name_
                                    << "\"; the duel preparation stays closed" << std::endl;
        return;
    }
    mover_->show(prepare_duel_control_name);
    show_exit_button(false);
}

void DuelButtonsControl::on_update(float dt)
{
    mover_->update(dt);
    if (prepare_->close_requested) {
        // Cleared at once, so that one request hides the panel and brings the exit button back a
        // single time.
        prepare_->close_requested = false;
        mover_->hide(prepare_duel_control_name);
        show_exit_button(true);
    }
    // A refusal only goes away; the hero stays in the building and may press the button again.
    if (refusal_box_ && refusal_box_->is_closed()) {
        refusal_box_->detach();
        refusal_box_.reset();
    }
    // Either answer closes the building; "yes" also sends the hero on his way first. The result
    // has to be read before the box is let go below.
    if (learn_spell_box_ && learn_spell_box_->is_closed()) {
        if (learn_spell_box_->result() == "yes") {
            NamedProperties move("move_hero_to_building");
            move.set_float("action_delay", -1.0f);
            move.set_string("building_name", "ministerstvo");
            move.set_bool("instantly", false);
            move.set_bool("call_on_arrive", true);
            scene()->run_actions({move});
        }
        close_building();
        learn_spell_box_->detach();
        learn_spell_box_.reset();
    }
}

void DuelButtonsControl::on_draw(Kivo::Graphics& graphics)
{
    Scene* owner = scene();
    if (owner != nullptr && !opponent_name_.empty()) {
        SubjectImage& character = owner->characters().get_character(opponent_name_);
        // A character without a picture is skipped. A picture of 200 by 300 at scale 0.5 goes into
        // content_size as 100 by 150.
        if (const std::shared_ptr<Kivo::Image> picture = character.create_image())
            graphics.DrawImage(picture.get(), opponent_image_pos_.x, opponent_image_pos_.y,
                               quobel::content_size(static_cast<float>(picture->GetWidth()) * opponent_image_scale_,
                                                    game_screen_layout_path("duel_building"), "opponent_image_scale"),
                               quobel::content_size(static_cast<float>(picture->GetHeight()) * opponent_image_scale_,
                                                    game_screen_layout_path("duel_building"), "opponent_image_scale"));
    }
    // The panels are not child controls, so they are drawn by hand, after the picture and thus
    // over it where they meet.
    for (gui::SpotsPanel& panel : info_panels_)
        panel.draw(graphics);
}

} // namespace vanto::quobel_game::vor_lane
