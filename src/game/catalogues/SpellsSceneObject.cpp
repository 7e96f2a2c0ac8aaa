/*
 * Joins records bound to level properties, a progress table saved with the game, and one screen
 * that slides over the town. Progress stands apart from the records, keyed by group and name, so
 * is_learned has to consult both. on_custom_action opens the screen or starts its slide out;
 * on_update moves it and drops it at the end. An owed cast is a stored callback that is either run
 * once or dropped.
 */
#include "game/catalogues/SpellsSceneObject.h"

#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/base/DesignPickers.h"
#include "game/duel/DuelSpells.h"
#include "game/scene/Scene.h"
#include "game/session/ScreenMakers.h"
#include "game/base/ActionRecords.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Control.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/properties/PropertyValueSelecter.h"
#include "vanto/properties/ValueUpdater.h"

#include <utility>

namespace vanto::quobel_game::vor_lane {

using vanto::properties::make_value_updater;

namespace {

const char* const screen_movers_path = "root/common/arrive_controllers/interface_screens";
const char* const duel_group = "duel";
const char* const duel_spell_kinds = "attack; defence; heal; change_mana";

// The group of a record from its node: the name before the spell's own.
std::string group_of(const std::string& record_node)
{
    // In "root/spells/duel/fire" the last slash stands before "fire" and the one before it
    // precedes "duel", so "duel" is returned; "duel/fire" gives the same. With no slash, or only a
    // leading one, the result is empty, and that second test also keeps last - 1 from wrapping
    // round.
    const std::size_t last = record_node.rfind('/');
    if (last == std::string::npos || last == 0)
        return {};
    const std::size_t before = record_node.rfind('/', last - 1);
    return record_node.substr(before == std::string::npos ? 0 : before + 1,
                              last - (before == std::string::npos ? 0 : before + 1));
}

} // namespace

SpellsSceneObject::SpellsSceneObject()
    : GroupedCatalogue(kept_catalogue_keys<SpellsSceneObject>("spells", "groups", "spells")) {}

// The copy gets its own screen mover when its screen first opens.
SpellsSceneObject::SpellsSceneObject(const SpellsSceneObject& other)
    : GroupedCatalogue(other), spell_progress_(other.spell_progress_)
{
}

SpellsSceneObject::~SpellsSceneObject() = default;

void SpellsSceneObject::write(vanto::io::OStream& stream) const
{
    stream << version;
    SceneObject::write(stream);
    write_group_progress(stream, spell_progress_);
}

void SpellsSceneObject::read(vanto::io::IStream& stream)
{
    std::uint32_t read_version = 0;
    stream >> read_version;
    // A failed version read leaves the object as it was; after a failed base read the progress
    // table is left alone too.
    if (!stream.good())
        return;
    SceneObject::read(stream);
    if (stream.good())
        read_group_progress(stream, spell_progress_);
}

void SpellsSceneObject::activate()
{
    GroupedCatalogue::activate();
    listen_to_switches({"open_screen", "close_screen"});
}

void SpellsSceneObject::deactivate()
{
    // The screen goes at once, without its slide, and the closing mark goes with it; the mover
    // stays for the next opening.
    use_spell_control_.reset();
    closing_ = false;
    GroupedCatalogue::deactivate();
}

void SpellsSceneObject::on_update(float dt)
{
    SceneObject::on_update(dt);
    if (!screen_controller_)
        return;
    screen_controller_->update(dt);
    // Released once it has slid all the way out; a screen that has just
    // opened still stands at that point before its first step.
    if (use_spell_control_ && closing_ && screen_controller_->is_hidden(screen_control_name)) {
        use_spell_control_.reset();
        closing_ = false;
    }
}

void SpellsSceneObject::settle_owed_cast()
{
    // Taken out first: settling ends what is owed.
    const std::function<void()> settle = std::exchange(owed_cast_, nullptr);
    // owed_cast_ is already empty here, so cast_owed() is false inside the callback, and a new
    // debt the callback leaves through owe_cast survives.
    if (settle)
        settle();
}

bool SpellsSceneObject::drop_owed_cast()
{
    return static_cast<bool>(std::exchange(owed_cast_, nullptr));
}

void SpellsSceneObject::bind_record(const std::shared_ptr<SpellDataProp>& r)
{
    quobel::QuobelPropertyHolder& h = *r->holder;
    r->price = h.get_float("price", r->price, make_value_updater(r->price));
    r->learn_time = h.get_float("learn_time", r->learn_time, make_value_updater(r->learn_time));
    r->learn_units = h.get_float("learn_units", r->learn_units, make_value_updater(r->learn_units));
    r->use_time = h.get_float("use_time", r->use_time, make_value_updater(r->use_time));
    r->use_units = h.get_float("use_units", r->use_units, make_value_updater(r->use_units));
    if (!design_mode_value.value() || group_of(h.name()) != duel_group)
        return;
    r->battle_holder = make_holder(catalogue_path() + "/" + duel_group + "/" + r->name + "/battle");
    if (!r->battle_holder)
        return;
    // Captured weakly because the record owns battle_holder: a strong pointer kept in that
    // holder's callback would form a cycle, and neither would be freed.
    std::weak_ptr<SpellDataProp> weak = r;
    r->battle_holder->text("spells", "",
                           vanto::properties::make_property_value_updater<const std::string&>(
                               [weak](const std::string& text) { on_battle_spells_changed(text, weak); }));
    register_selecter(r->battle_holder->name(), "spells",
                      vanto::properties::make_selecter_from_text(duel_spell_kinds, false, false, false));
}

void SpellsSceneObject::on_battle_spells_changed(const std::string& text, const std::weak_ptr<SpellDataProp>& weak)
{
    const std::shared_ptr<SpellDataProp> record = weak.lock();
    if (!record || !record->battle_holder)
        return;
    // Rebuilt from nothing, so kinds taken off the list vanish; a kind for which create_duel_spell
    // gives null is left out.
    record->duel_spells.clear();
    // The catalogue's manager is the scene's own.
    const std::string scene_name = record->battle_holder->manager_id();
    for (const std::string& kind : split_list(text))
        if (std::shared_ptr<BaseDuelSpell> spell = create_duel_spell(scene_name, kind, record->name))
            record->duel_spells.push_back(std::move(spell));
}

void SpellsSceneObject::on_custom_action(const NamedProperties& record)
{
    if (record.name() == "open_screen") {
        std::string name;
        if (record.get_string("name", name) && name == "use_spell")
            open_use_spell_screen();
    } else if (record.name() == "close_screen" && use_spell_control_) {
        // An open control implies a mover, as open_use_spell_screen makes both before it returns.
        // The control is kept here so that it can be seen sliding; closing_ tells on_update to let
        // it go once hidden.
        screen_controller_->hide(screen_control_name);
        closing_ = true;
    }
}

void SpellsSceneObject::open_use_spell_screen()
{
    // A second opening replaces the first, even in the middle of a slide out. If closing_ stayed
    // set, on_update could release the new screen as though it were the old one.
    use_spell_control_.reset();
    closing_ = false;
    auto* town = dynamic_cast<Scene*>(scene());
    if (town == nullptr)
        return;
    use_spell_control_ = make_screen(use_spell_screen, town);
    if (!use_spell_control_)
        return;
    dispatcher().dispatch(make_attach_control_action(use_spell_control_.get(), 2, 0));
    const math::Point2<int> shown = use_spell_control_->position();
    // The hidden place is straight above the shown one: a screen 600 high gets y = -600, which
    // puts its bottom edge at 0.
    const math::Point2<int> hidden(shown.x, -use_spell_control_->dimensions().height);
    // Made when first needed: a spells object is made for every game loaded.
    if (!screen_controller_)
        screen_controller_ =
            std::make_unique<MoveControlsController>(screen_movers_path, quobel::common_property_manager_id);
    screen_controller_->add_control(screen_control_name, use_spell_control_.get(), shown, hidden);
    use_spell_control_->set_position(hidden);
    screen_controller_->show(screen_control_name);
}

bool SpellsSceneObject::learn_progress(const std::string& group, const std::string& name, float& progress) const
{
    const auto g = spell_progress_.find(group);
    if (g == spell_progress_.end())
        return false;
    const auto s = g->second.find(name);
    if (s == g->second.end())
        return false;
    progress = s->second;
    return true;
}

void SpellsSceneObject::set_learn_progress(const std::string& group, const std::string& name, float progress)
{
    // Adds the group and the spell when they are new, so even a progress of 0 marks the spell as
    // begun.
    spell_progress_[group][name] = progress;
}

bool SpellsSceneObject::is_learned(const std::string& group, const std::string& name) const
{
    // With learn_units at 100, a progress of 99.5 is not enough and 100 is. An entry is required
    // first, so a spell that needs 0 units still counts as unlearned until some progress is set.
    float progress = 0.0f;
    if (!learn_progress(group, name, progress))
        return false;
    const SpellDataProp* spell = find_spell(group, name);
    return spell != nullptr && spell->learn_units <= progress;
}

bool SpellsSceneObject::is_available(const std::string& group, const std::string& name) const
{
    if (!holder())
        return true;
    return conditions_hold(holder()->name() + "/" + group + "/" + name + "/requirements");
}

} // namespace vanto::quobel_game::vor_lane
