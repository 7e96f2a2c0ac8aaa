#pragma once

// The town's duel opponents and the duel in progress.  The opponents come
// from the scene's "duel_opponents" node each time the scene runs: a
// regular list met one after another (continuing at "cycle_to" after the
// last) and special opponents the stadium selects by name, with one record
// per game mode.  The duel in progress is saved with the game, so a duel
// survives a reload and reopens when the loaded scene runs.

#include "game/duel/DuelPreload.h"
#include "game/duel/DuelRound.h"
#include "game/scene/SceneObject.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel {
class Control;
class QuobelPropertyHolder;
}

namespace vanto::quobel_game::vor_lane {

class DuelScreenControl2;

class HeroSceneObject;
class Scene;

// "casual" for 0, "hardcore" for 1, "unknown_game_mode" for anything else.
std::string game_mode_name(std::uint32_t mode);

// The hero's side of a new duel, named "hero": his magic units and morale,
// his discipline, charm and intellect and their maxima.
DuelParticipant make_hero_stats(const HeroSceneObject& hero);

class DuelOpponentsSceneObject : public SceneObject {
public:
    static constexpr std::uint32_t version = 1;

    struct OpponentDataProp {
        DuelOpponentRecord record;
        std::shared_ptr<quobel::QuobelPropertyHolder> holder;
        // Binds the record's fields to its node and follows their changes.
        void bind(const std::string& name, std::shared_ptr<quobel::QuobelPropertyHolder> node_holder);
        // The strategy list: the text's ";"-separated spell names, trimmed.
        void set_strategy(const std::string& text);
    };

    // The updaters of the "opponents" and "special_opponents" lists: each
    // makes the list's records afresh.
    void read_regular_opponents(const std::string& text);
    void read_special_opponents(const std::string& text);

    DuelOpponentsSceneObject();
    ~DuelOpponentsSceneObject() override;

    // Version 1: the scene-object part, the regular index, the duel (its
    // version, in_progress, round, both sides) and the special index;
    // version 0 has no special index.
    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;

    void activate() override;
    void deactivate() override;
    // Reads the lists once the game runs, then asks for the duel screen
    // again when a loaded game was mid-duel.
    void on_update(float dt) override;
    void on_resources_loaded() override;

    std::size_t opponents_count() const;
    // The record in the current list (special or regular); null when absent.
    const DuelOpponentRecord* find_opponent(const std::string& name) const;
    void next_opponent();
    void select_special_opponent(const std::string& name);
    // The current opponent's name; empty when there is none.
    std::string current_opponent() const;
    // The current opponent's side of a new duel, named after it.
    DuelParticipant make_opponent_stats() const;

    // Opens the duel screen over the town once the duel window is loaded:
    // attached at layer 2 in a modal state, with the duel music.  Nothing
    // (logged) without a record of the current opponent, or while a screen
    // is open.
    void start_duel();
    // The open duel screen as its own class, DuelScreenControl2, where that
    // class is known (or as any other it is, empty when it is not).
    template <class Screen = DuelScreenControl2>
    std::shared_ptr<Screen> duel_screen() const
    {
        return std::dynamic_pointer_cast<Screen>(duel_screen_);
    }
    bool duel_screen_open() const { return duel_screen_ != nullptr; }
    // The maker of the duel screen (a DuelWindow).
    static constexpr const char* duel_screen_maker = "duel_screen";
    DuelWindowPreload& preload() { return preload_; }

    DuelState duel;
    // A won duel's prize is owed from the duel's end until its result is
    // closed.  The duel screen leaves here how to pay it, so that a game
    // saved in between (the window closed over the result) is saved with
    // the prize paid; paying clears it, and so does the duel screen's close.
    void owe_prize(std::function<void()> pay) { owed_prize_ = std::move(pay); }
    void pay_owed_prize();
    bool prize_owed() const { return static_cast<bool>(owed_prize_); }
    std::int32_t special_index() const { return special_index_; }
    std::uint32_t regular_index() const { return regular_index_; }
    std::uint32_t cycle_to() const { return cycle_to_; }
    bool restart_pending() const { return restart_pending_; }
    // Asked for when a loaded game was mid-duel; the duel screen takes it.
    void clear_restart_pending() { restart_pending_ = false; }
    const std::vector<std::string>& regular_names() const { return regular_names_; }
    const std::vector<std::string>& special_names() const { return special_names_; }
    // The records' node of the game's mode.
    std::string records_path(const char* list) const;

protected:
    // The screen for the scene; the game's own with the duel's controls.
    virtual std::shared_ptr<quobel::Control> make_duel_screen(Scene& scene);

private:
    bool game_running() const;
    Scene* town() const;
    // The level's list of the duel window's resources.
    std::string preload_list_file() const;
    std::shared_ptr<ResourcesLoader> scene_loader() const;
    void close_duel_screen();
    std::uint32_t game_mode() const;
    void read_list(const std::string& text, const char* list, std::map<std::string, std::shared_ptr<OpponentDataProp>>& records,
                   std::vector<std::string>& names);

    std::int32_t special_index_ = -1;
    std::uint32_t cycle_to_ = 0;
    std::uint32_t regular_index_ = 0;
    bool lists_read_ = false;
    bool restart_pending_ = false;
    std::map<std::string, std::shared_ptr<OpponentDataProp>> regular_opponents_;
    std::vector<std::string> regular_names_;
    std::map<std::string, std::shared_ptr<OpponentDataProp>> special_opponents_;
    std::vector<std::string> special_names_;
    std::shared_ptr<quobel::QuobelPropertyHolder> holder_;
    std::shared_ptr<quobel::Control> duel_screen_;
    std::function<void()> owed_prize_;
    DuelWindowPreload preload_;
};

} // namespace vanto::quobel_game::vor_lane
