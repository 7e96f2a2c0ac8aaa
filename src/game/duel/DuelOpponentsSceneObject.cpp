/*
 * Keeps a level's duel opponents, runs the duel screen against the chosen one and saves the duel's
 * state. activate opens the scene's property node, but the opponent lists wait for on_update and a
 * running game, whose mode is part of each record's path. The choice is a regular position or,
 * when special_index_ is not -1, a special one; lookup, count and stats all follow that index.
 * start_duel builds and attaches the screen, and on_update notices that it has closed and undoes
 * this through close_duel_screen. A loaded duel also restarts from on_update, after the lists.
 */
#include "game/duel/DuelOpponentsSceneObject.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/DDInterface.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/base/DesignPickers.h"
#include "game/duel/DuelIds.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/music/MusicPlayer.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/session/ScreenMakers.h"
#include "game/tasks/SavedParts.h"
#include "game/tutorial/TutorialSceneObject.h"
#include "game_framework/NamedProperties.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseScene.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Control.h"
#include "quobel/QuobelPropertyHolder.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"
#include "vanto/properties/ValueUpdater.h"

#include <utility>

namespace vanto::quobel_game::vor_lane {

std::string game_mode_name(std::uint32_t mode)
{
    switch (mode) {
    case 0:
        return "casual";
    case 1:
        return "hardcore";
    default:
        return "unknown_game_mode";
    }
}

// The hero's maxima come from the hero himself, while make_opponent_stats gives each opponent
// fixed maxima of 100.
DuelParticipant make_hero_stats(const HeroSceneObject& hero)
{
    DuelParticipant side("hero");
    side.add_stat(magic_units_stat, hero.params.magic_units);
    side.add_stat(morale_stat, hero.params.morale);
    side.add_stat(discipline_stat, hero.stat_value(discipline_stat));
    side.add_stat(charm_stat, hero.stat_value(charm_stat));
    side.add_stat(intellect_stat, hero.stat_value(intellect_stat));
    side.add_stat(max_discipline_stat, hero.stat_max(discipline_stat));
    side.add_stat(max_charm_stat, hero.stat_max(charm_stat));
    side.add_stat(max_intellect_stat, hero.stat_max(intellect_stat));
    return side;
}

// The updaters refer to fields of this object and the strategy callback captures it, so a bound
// object must stay at one address; read_list therefore makes each one behind a shared pointer and
// never copies it.
void DuelOpponentsSceneObject::OpponentDataProp::bind(const std::string& name,
                                                      std::shared_ptr<quobel::QuobelPropertyHolder> node_holder)
{
    holder = std::move(node_holder);
    record.name = name;
    // A missing prize counts as 100, while the other numbers of a record default to 0.
    record.win_prize = holder->get_float("win_prize", 100.0f, properties::make_value_updater(record.win_prize));
    record.magic_units = holder->get_float("magic_units", 0.0f, properties::make_value_updater(record.magic_units));
    record.morale = holder->get_float("morale", 0.0f, properties::make_value_updater(record.morale));
    record.discipline = holder->get_float("discipline", 0.0f, properties::make_value_updater(record.discipline));
    record.charm = holder->get_float("charm", 0.0f, properties::make_value_updater(record.charm));
    record.intellect = holder->get_float("intellect", 0.0f, properties::make_value_updater(record.intellect));
    // The returned text is not used: the strategy reaches the record only through the callback.
    holder->text("strategy", "",
                 properties::make_property_value_updater<const std::string&>(
                     [this](const std::string& text) { set_strategy(text); }));
    if (design_selecters_on())
        register_selecter(holder->name(), "strategy", make_picker("spells_by_group", PickerArgs::of_group("duel")));
}

void DuelOpponentsSceneObject::OpponentDataProp::set_strategy(const std::string& text)
{
    record.strategy = split_list(text);
}

DuelOpponentsSceneObject::DuelOpponentsSceneObject() = default;
DuelOpponentsSceneObject::~DuelOpponentsSceneObject()
{
    // The screen was attached by raw pointer, so it is detached before this object drops its own
    // reference.
    if (duel_screen_)
        duel_screen_->detach();
}

// The order of the fields is the save format and must match read step by step. A new field needs a
// higher version and a check in read, as special_index_ has.
void DuelOpponentsSceneObject::write(io::OStream& stream) const
{
    stream.write_u32(version);
    write_scene_object_part(stream);
    stream.write_u32(regular_index_);
    // Fills the place that read takes as duel_version.
    stream.write_u32(0);
    stream << static_cast<std::uint8_t>(duel.in_progress ? 1 : 0);
    stream.write_u32(duel.round);
    duel.hero.write(stream);
    duel.opponent.write(stream);
    stream << special_index_;
}

void DuelOpponentsSceneObject::read(io::IStream& stream)
{
    const std::uint32_t read_version_word = read_version(stream, version);
    // With no readable version the object keeps the state it had.
    if (!stream.good())
        return;
    read_scene_object_part(stream);
    stream.read_u32(regular_index_);
    std::uint32_t duel_version = 0;
    // Read only to move past the word; its value changes nothing below.
    stream.read_u32(duel_version);
    std::uint8_t in_progress = 0;
    stream.read_u8(in_progress);
    duel.in_progress = in_progress != 0;
    stream.read_u32(duel.round);
    if (stream.good())
        duel.hero.read(stream);
    if (stream.good())
        duel.opponent.read(stream);
    // Saves of version 0 end before this field, so they load as a regular duel. Resetting first
    // also keeps an index from an earlier state out of such a load.
    special_index_ = -1;
    if (stream.good() && read_version_word >= 1)
        stream >> special_index_;
}

bool DuelOpponentsSceneObject::game_running() const
{
    const logic::BaseScene* owner = scene();
    const auto* game = owner ? dynamic_cast<const Game*>(owner->game()) : nullptr;
    return game != nullptr && game->running;
}

std::uint32_t DuelOpponentsSceneObject::game_mode() const
{
    const logic::BaseScene* owner = scene();
    const auto* game = owner ? dynamic_cast<const Game*>(owner->game()) : nullptr;
    // Without a game the mode is 0, which game_mode_name turns into "casual".
    return game ? game->difficulty : 0u;
}

// For mode 1 and the list "special" the path is the holder's name followed by "/hardcore/special".
// The mode is taken at the moment of the call, so records already bound stay with the mode they
// were read under.
std::string DuelOpponentsSceneObject::records_path(const char* list) const
{
    return holder_ ? holder_->name() + "/" + game_mode_name(game_mode()) + "/" + list : std::string();
}

// Clears restart_pending_, so on_resources_loaded must come after this call or the saved duel is
// not reopened.
void DuelOpponentsSceneObject::activate()
{
    SceneObject::activate();
    holder_.reset();
    lists_read_ = false;
    restart_pending_ = false;
    const logic::BaseScene* owner = scene();
    // Without a property manager named after the scene, holder_ stays null and on_update never
    // reads the lists.
    if (owner == nullptr || !quobel::PropertyManagers::find_by_id(owner->name()))
        return;
    holder_ = std::make_shared<quobel::QuobelPropertyHolder>("root/scenes/" + owner->name() + "/duel_opponents",
                                                             owner->name());
    cycle_to_ = static_cast<std::uint32_t>(holder_->get_int("cycle_to", 0, properties::make_value_updater(cycle_to_)));
}

void DuelOpponentsSceneObject::deactivate()
{
    SceneObject::deactivate();
    preload_.join_and_release(scene_loader(), preload_list_file());
    regular_opponents_.clear();
    regular_names_.clear();
    special_opponents_.clear();
    special_names_.clear();
    holder_.reset();
    lists_read_ = false;
    restart_pending_ = false;
}

// Runs again whenever the list's callback delivers a new text, and rebuilds all the records.
// Pointers got earlier from find_opponent are then no longer valid.
void DuelOpponentsSceneObject::read_list(const std::string& text, const char* list,
                                         std::map<std::string, std::shared_ptr<OpponentDataProp>>& records,
                                         std::vector<std::string>& names)
{
    records.clear();
    names = split_list(text);
    const std::string base = records_path(list);
    for (const std::string& name : names) {
        auto made = std::make_shared<OpponentDataProp>();
        made->bind(name, std::make_shared<quobel::QuobelPropertyHolder>(base + "/" + name, holder_->manager_id()));
        // A name listed twice stays twice in names, which keeps the order of the duels, but has
        // one record, the last one made.
        records[name] = std::move(made);
    }
}

void DuelOpponentsSceneObject::read_regular_opponents(const std::string& text)
{
    read_list(text, "regular", regular_opponents_, regular_names_);
}

void DuelOpponentsSceneObject::read_special_opponents(const std::string& text)
{
    read_list(text, "special", special_opponents_, special_names_);
}

void DuelOpponentsSceneObject::on_update(float dt)
{
    if (!lists_read_ && holder_ && game_running()) {
        // Set before the reads so that the callbacks are registered once per activation.
        lists_read_ = true;
        holder_->text("opponents", "",
                      properties::make_property_value_updater<const std::string&>(
                          [this](const std::string& text) { read_regular_opponents(text); }));
        holder_->text("special_opponents", "",
                      properties::make_property_value_updater<const std::string&>(
                          [this](const std::string& text) { read_special_opponents(text); }));
    }
    // Comes after the lists are requested, because the lookup below needs the records they fill.
    // The flag is cleared first, so a restart is tried once and not at each update.
    if (restart_pending_ && game_running()) {
        restart_pending_ = false;
        // A game saved mid-duel may name an opponent the level has since
        // dropped: the duel ends instead of reopening without its record.
        if (find_opponent(duel.opponent.name()) == nullptr) {
            vanto::warning_log().line() << "duel: the saved duel's opponent \"" << duel.opponent.name()
                                        << "\" has no record in the level; the duel ends" << std::endl;
            duel.in_progress = false;
            duel.round = 0;
        } else {
            // in_progress is still set here, so start_duel takes the saved opponent's name instead
            // of the current choice.
            start_duel();
        }
    }
    SceneObject::on_update(dt);
    // The screen is polled after the base update, so a screen found closed is taken down within
    // the same update.
    if (duel_screen_ && screen_closed(duel_screen_.get()))
        close_duel_screen();
    // Preloading is driven by the building being visited: only "stadion" counts, and poll is also
    // told whether the duel screen is open.
    const Scene* owner = town();
    preload_.poll(scene_loader(), preload_list_file(), owner != nullptr && owner->visited_building() == "stadion",
                  duel_screen_ != nullptr);
}

Scene* DuelOpponentsSceneObject::town() const
{
    return dynamic_cast<Scene*>(scene());
}

std::string DuelOpponentsSceneObject::preload_list_file() const
{
    const logic::BaseScene* owner = scene();
    // The scene's name becomes part of a file path, so a missing scene or a name that is not valid
    // gives an empty path.
    if (owner == nullptr || !is_valid_scene_name(owner->name()))
        return {};
    return level_data_path(owner->name()) + "/" + duel_window_folder + "/common.xml";
}

std::shared_ptr<ResourcesLoader> DuelOpponentsSceneObject::scene_loader() const
{
    const std::shared_ptr<SceneResourcesObject> resources = get_scene_resources(*this);
    // Null when the scene has no resources object; the preload calls are handed that null as it
    // is.
    return resources ? resources->loader() : nullptr;
}

std::shared_ptr<quobel::Control> DuelOpponentsSceneObject::make_duel_screen(Scene& scene)
{
    return make_screen(duel_screen_maker, &scene);
}

namespace {

GameSession* session_of(const logic::BaseScene* scene)
{
    return scene && scene->game() ? dynamic_cast<GameSession*>(scene->game()->session()) : nullptr;
}

} // namespace

// Does nothing if a screen is already open. The opponent's record is checked before anything is
// loaded or attached, so a refused start leaves no screen, modal state or music change to undo.
void DuelOpponentsSceneObject::start_duel()
{
    Scene* owner = town();
    if (owner == nullptr || duel_screen_)
        return;
    // A duel in progress keeps the opponent stored in it, whatever the current choice has become;
    // a new duel takes the choice.
    const std::string opponent = duel.in_progress ? duel.opponent.name() : current_opponent();
    if (find_opponent(opponent) == nullptr) {
        vanto::warning_log().line() << "duel: no record of the opponent \"" << opponent
                                    << "\"; the duel does not start" << std::endl;
        return;
    }
    // Preloading is finished before the screen is made, since the screen's own construction comes
    // next.
    preload_.finish(scene_loader(), preload_list_file());
    duel_screen_ = make_duel_screen(*owner);
    if (!duel_screen_)
        return;
    // The first game's hints of the duel screen, each shown once.
    if (const std::shared_ptr<TutorialSceneObject>& tutorial = owner->tutorial())
        if (auto* window = dynamic_cast<DuelWindow*>(duel_screen_.get()))
            window->set_hint_flags(&tutorial->duel_hints);
    if (owner->game() != nullptr && owner->game()->session() != nullptr) {
        logic::ActionDispatcher& dispatcher = owner->dispatcher();
        dispatcher.dispatch(logic::AttachControlAction(duel_screen_.get(), 2, 0));
        // Paired with the pop in close_duel_screen, which tests for the same game and session;
        // change both conditions together, or the modal states no longer balance.
        dispatcher.dispatch(logic::BaseAction(push_modal_state_id));
    }
    if (GameSession* session = session_of(owner))
        session->music_player().set_state(MusicPlayer::duel);
}

// Needs an open screen, as duel_screen_ is used without a check; on_update calls it only when
// there is one.
void DuelOpponentsSceneObject::close_duel_screen()
{
    const logic::BaseScene* owner = scene();
    if (owner != nullptr && owner->game() != nullptr && owner->game()->session() != nullptr)
        owner->dispatcher().dispatch(logic::BaseAction(pop_modal_state_id));
    duel_screen_->detach();
    duel_screen_.reset();
    // A prize not yet paid is dropped here, so pay_owed_prize has to run before the screen closes.
    owed_prize_ = nullptr;
    // Delay-loaded objects and textures are let go only after the screen's reference has been
    // dropped.
    preload_.release_delay_load_objects(scene_loader(), preload_list_file());
    if (Kivo::gApp != nullptr)
        if (Kivo::DDInterface* display = Kivo::gApp->GetDDInterface())
            display->ReleaseTextures();
    if (GameSession* session = session_of(owner))
        session->music_player().set_state(MusicPlayer::in_game);
}

void DuelOpponentsSceneObject::on_resources_loaded()
{
    // Only marks the restart; the duel itself opens from on_update, when the game runs and the
    // lists have been requested.
    if (duel.in_progress)
        restart_pending_ = true;
}

std::size_t DuelOpponentsSceneObject::opponents_count() const
{
    return special_index_ != -1 ? special_names_.size() : regular_names_.size();
}

const DuelOpponentRecord* DuelOpponentsSceneObject::find_opponent(const std::string& name) const
{
    // The same name may stand in both lists with different records; special_index_ decides which
    // one is found. That is why the index is saved with a duel: a restart must search the same
    // list.
    const auto& records = special_index_ != -1 ? special_opponents_ : regular_opponents_;
    const auto found = records.find(name);
    return found == records.end() ? nullptr : &found->second->record;
}

void DuelOpponentsSceneObject::next_opponent()
{
    // A special duel does not move the regular order, which goes on from where it stood.
    if (special_index_ != -1)
        return;
    regular_index_ = static_cast<std::uint32_t>(next_regular_index(regular_index_, regular_names_.size(), cycle_to_));
}

void DuelOpponentsSceneObject::pay_owed_prize()
{
    // Taken out first: paying ends what is owed.
    const std::function<void()> pay = std::exchange(owed_prize_, nullptr);
    // Empty when nothing is owed, so a second call pays nothing.
    if (pay)
        pay();
}

// An empty or unlisted name falls back to the regular opponents. With the special names "ann" and
// "bob", "bob" gives index 1 and "eve" gives -1; of equal names the first is taken.
void DuelOpponentsSceneObject::select_special_opponent(const std::string& name)
{
    special_index_ = -1;
    if (name.empty())
        return;
    for (std::size_t i = 0; i < special_names_.size(); ++i)
        if (special_names_[i] == name) {
            special_index_ = static_cast<std::int32_t>(i);
            return;
        }
}

// The index may come from a save and the list from the level, so it can lie past the end: index 3
// with three names gives an empty string.
std::string DuelOpponentsSceneObject::current_opponent() const
{
    if (special_index_ != -1)
        return static_cast<std::size_t>(special_index_) < special_names_.size() ? special_names_[special_index_]
                                                                                : std::string();
    return regular_index_ < regular_names_.size() ? regular_names_[regular_index_] : std::string();
}

DuelParticipant DuelOpponentsSceneObject::make_opponent_stats() const
{
    const std::string name = current_opponent();
    DuelParticipant side(name);
    // With no record the participant has its name but no stats.
    if (const DuelOpponentRecord* record = find_opponent(name)) {
        side.add_stat(magic_units_stat, record->magic_units);
        side.add_stat(morale_stat, record->morale);
        side.add_stat(discipline_stat, record->discipline);
        side.add_stat(charm_stat, record->charm);
        side.add_stat(intellect_stat, record->intellect);
        side.add_stat(max_discipline_stat, 100.0f);
        side.add_stat(max_charm_stat, 100.0f);
        side.add_stat(max_intellect_stat, 100.0f);
    }
    return side;
}

} // namespace vanto::quobel_game::vor_lane
