#pragma once

// The spells the hero can learn, by group ("global" for the town, "duel"
// for the duels): price, the learning a spell needs and what one cast costs
// in time and magic.  The hero's progress in every spell begun is saved
// with the game.  The catalogue also opens the global spell screen over
// the town map on "open_screen" "use_spell" and slides it away again on
// "close_screen".

#include "game/catalogues/Catalogues.h"
#include "game/base/ControlMovers.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel {
class Control;
}

namespace vanto::quobel_game::vor_lane {

class BaseDuelSpell;

struct SpellDataProp {
    std::string name;
    float price = 100.0f;
    float learn_time = 5.0f;
    float learn_units = 100.0f;
    float use_time = 0.0f;
    float use_units = 5.0f;
    std::shared_ptr<quobel::QuobelPropertyHolder> holder;
    // Design mode, group "duel" only: the spell's battle node and the duel
    // spells its "spells" list names, rebuilt at every edit of the list.
    std::shared_ptr<quobel::QuobelPropertyHolder> battle_holder;
    std::vector<std::shared_ptr<BaseDuelSpell>> duel_spells;
};

class SpellsSceneObject : public GroupedCatalogue<SpellDataProp> {
public:
    static constexpr std::uint32_t version = 0;
    using SpellDataProp = vor_lane::SpellDataProp;
    // The name the screen's slide goes by.
    static constexpr const char* screen_control_name = "use_spell_screen_control";
    // The spell casting screen's maker.
    static constexpr const char* use_spell_screen = "use_spell";

    SpellsSceneObject();
    // A copy keeps the progress; its screen is closed.
    SpellsSceneObject(const SpellsSceneObject& other);
    ~SpellsSceneObject() override;

    void write(vanto::io::OStream& stream) const override;
    // The first failure stops the reader.
    void read(vanto::io::IStream& stream) override;
    void on_update(float dt) override;
    void activate() override;
    void deactivate() override;

    std::uint32_t spell_count(const std::string& group) const { return item_count(group); }
    const SpellDataProp* spell_at(const std::string& group, std::uint32_t index) const
    {
        return item_at(group, index);
    }
    const SpellDataProp* find_spell(const std::string& group, const std::string& name) const
    {
        return find_item(group, name);
    }
    // False, and `progress` untouched, when the hero has not begun the
    // spell.
    bool learn_progress(const std::string& group, const std::string& name, float& progress) const;
    void set_learn_progress(const std::string& group, const std::string& name, float progress);
    // Begun, still defined by the level, and its learning complete.
    bool is_learned(const std::string& group, const std::string& name) const;
    // The spell's conditions hold.
    bool is_available(const std::string& group, const std::string& name) const;
    const GroupProgress& spell_progress() const { return spell_progress_; }

    // The global spell screen while it is open or sliding away; null once
    // closed.
    const std::shared_ptr<quobel::Control>& use_spell_control() const { return use_spell_control_; }
    // The mover that slides that screen; null until the screen first opens.
    const MoveControlsController* screen_controller() const { return screen_controller_.get(); }

    // A global spell is paid for when its shape is recognised and takes
    // effect once its cast has played on the screen; the teleports move
    // the hero only half way through their animation.  Neither the screen
    // nor the animation is saved, so what is under way leaves here how to
    // settle it before a save (the window closed in between): the magic
    // given back while the cast plays, the hero put at the building while
    // he teleports.  What runs its course drops it.
    void owe_cast(std::function<void()> settle) { owed_cast_ = std::move(settle); }
    void settle_owed_cast();
    // True when a cast was still owed, false when it was settled (or
    // nothing was owed).
    bool drop_owed_cast();
    bool cast_owed() const { return static_cast<bool>(owed_cast_); }

protected:
    // The handler of a group's "spells" list: the group's records made anew.
    void on_spells_changed(const std::string& list, const std::weak_ptr<GroupData>& group)
    {
        on_items_changed(list, group);
    }
    void on_item_list_changed(const std::string& list, const std::weak_ptr<GroupData>& group) override
    {
        on_spells_changed(list, group);
    }
    void bind_record(const std::shared_ptr<SpellDataProp>& record) override;
    void on_custom_action(const NamedProperties& record) override;

private:
    void open_use_spell_screen();
    static void on_battle_spells_changed(const std::string& text, const std::weak_ptr<SpellDataProp>& record);

    GroupProgress spell_progress_;
    std::shared_ptr<quobel::Control> use_spell_control_;
    bool closing_ = false;
    std::unique_ptr<MoveControlsController> screen_controller_;
    std::function<void()> owed_cast_;
};

} // namespace vanto::quobel_game::vor_lane
