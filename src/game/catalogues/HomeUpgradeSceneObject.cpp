/*
 * Keeps the repair state of the hero's home and moves it from one level to the next. activate
 * binds the property nodes and the custom action handler, and load_level rebuilds the item records
 * for the level after level_. upgrade records purchases against those records and, once the level
 * is complete, advances level_ and calls load_level again. read replaces level_ without touching
 * the records, so they match a restored level only after the next activate. on_resources_loaded
 * creates the two pictures, and deactivate drops all bindings but leaves the saved fields alone.
 */
#include "game/catalogues/HomeUpgradeSceneObject.h"

#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/scene/Helpers.h"
#include "game/scene/SceneResources.h"

#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/logic/BaseScene.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/properties/ValueUpdater.h"

#include <limits>

namespace vanto::quobel_game::vor_lane {

namespace {

using vanto::properties::make_property_value_updater;

// The room's and the kitchen's part sets of a new game; -1 is the part's
// last set.
struct DefaultPart {
    // True applies the entry to home_image, false to kitchen_image.
    bool room;
    const char* part;
    int set;
};
constexpr DefaultPart default_parts[] = {
    {true, "back", 0},   {true, "landscape", 0}, {true, "okno", 0},  {true, "stena", 0},
    {true, "pol", 0},    {true, "stol", -1},     {true, "divan", -1}, {false, "back", 0},
};

const std::string subject_set = "home";

} // namespace

HomeUpgradeSceneObject::HomeUpgradeSceneObject() = default;

// The base is made afresh rather than copied. The updaters and the action handler capture this, so
// a copy that shared the holders would still feed the original; it starts without them and gets
// its own from activate.
HomeUpgradeSceneObject::HomeUpgradeSceneObject(const HomeUpgradeSceneObject& other)
    : SceneObject(), home_image(other.home_image), kitchen_image(other.kitchen_image),
      defaults_applied_(other.defaults_applied_), level_(other.level_), upgraded_items_(other.upgraded_items_),
      repair_part_names_(other.repair_part_names_), enabled_functions_(other.enabled_functions_)
{
}

HomeUpgradeSceneObject::~HomeUpgradeSceneObject() = default;

void HomeUpgradeSceneObject::write(vanto::io::OStream& stream) const
{
    // The version comes first because read needs it to decide whether the function set follows at
    // the end. The order of the fields below must stay the same as in read.
    stream << version;
    SceneObject::write(stream);
    stream << level_;
    write_name_set(stream, upgraded_items_);
    home_image.write(stream);
    kitchen_image.write(stream);
    stream << defaults_applied_;
    write_name_set(stream, enabled_functions_);
}

void HomeUpgradeSceneObject::read(vanto::io::IStream& stream)
{
    std::uint32_t v = 0;
    stream >> v;
    SceneObject::read(stream);
    if (!stream.good())
        return;
    // Read into a local, so a failed read leaves level_ as it was; defaults_applied_ is handled
    // the same way below.
    std::int32_t level = level_;
    stream >> level;
    if (!stream.good())
        return;
    level_ = level < 0 ? 0 : level;
    read_name_set(stream, upgraded_items_);
    for (SubjectImage* image : {&home_image, &kitchen_image}) {
        if (!stream.good())
            return;
        // This number only has to be consumed to reach the parts; its value selects nothing here.
        std::uint32_t parts_version = 0;
        stream >> parts_version;
        if (stream.good())
            read_subject_parts(stream, image->choices());
    }
    if (!stream.good())
        return;
    bool applied = defaults_applied_;
    stream >> applied;
    if (stream.good())
        defaults_applied_ = applied;
    // A version 0 block ends before this set, so reading it there would consume bytes that belong
    // to whatever follows.
    if (v >= 1 && stream.good())
        read_name_set(stream, enabled_functions_);
}

void HomeUpgradeSceneObject::activate()
{
    SceneObject::activate();
    const logic::BaseScene* scene = this->scene();
    // Without a property manager registered under the scene's name there is nothing to bind, and
    // holder_ stays null.
    if (scene != nullptr && quobel::PropertyManagers::find_by_id(scene->name()) != nullptr) {
        holder_ = std::make_shared<quobel::QuobelPropertyHolder>(home_repair_path(scene->name()), scene->name());
        holder_->text("repair_part_names", "",
                      make_property_value_updater<const std::string&>(
                          [this](const std::string& list) { on_repair_part_names(list); }));
    }
    load_level();
    // Custom actions are listened to only when the scene's game has a session; otherwise
    // registrator_ stays null.
    if (scene != nullptr && scene->game() != nullptr && scene->game()->session() != nullptr) {
        registrator_ = std::make_shared<logic::PacketActionRegistrator>(dispatcher());
        registrator_->add_handler(custom_action_id, [this](const logic::BaseAction& action) {
            if (action.id == custom_action_id)
                on_custom_action(static_cast<const logic::CustomAction&>(action).properties);
        });
    }
}

void HomeUpgradeSceneObject::deactivate()
{
    SceneObject::deactivate();
    registrator_.reset();
    home_image.release();
    kitchen_image.release();
    // The item records own their holders, so clearing them lets go of those before the level's own
    // holder. level_, upgraded_items_ and enabled_functions_ stay, and activate can rebuild the
    // rest from them.
    item_names_.clear();
    items_.clear();
    level_holder_.reset();
    holder_.reset();
}

void HomeUpgradeSceneObject::load_level()
{
    // Cleared before the checks, so an early return leaves no items of the previous level behind.
    item_names_.clear();
    items_.clear();
    level_holder_.reset();
    const logic::BaseScene* scene = this->scene();
    if (scene == nullptr || quobel::PropertyManagers::find_by_id(scene->name()) == nullptr)
        return;
    // The level number is made in 64 bits: the last level a save may hold
    // still names its successor.
    const std::int64_t number = static_cast<std::int64_t>(level_) + 1;
    // level_ counts completed levels, so the node read is one higher: a new game with level_ 0
    // reads level 1.
    level_holder_ =
        std::make_shared<quobel::QuobelPropertyHolder>(home_upgrade_level_path(scene->name(), number), scene->name());
    level_holder_->text("upgrade_items", "",
                        make_property_value_updater<const std::string&>(
                            [this](const std::string& list) { on_upgrade_items(list); }));
}

void HomeUpgradeSceneObject::on_repair_part_names(const std::string& list)
{
    repair_part_names_ = split_list(list);
}

void HomeUpgradeSceneObject::on_upgrade_items(const std::string& list)
{
    item_names_.clear();
    items_.clear();
    if (!level_holder_)
        return;
    item_names_ = split_list(list);
    const std::string base = level_holder_->name();
    const std::string manager = level_holder_->manager_id();
    for (const std::string& name : item_names_) {
        auto record = std::make_shared<UpgradeItemDataProp>();
        record->name = name;
        record->holder = std::make_shared<quobel::QuobelPropertyHolder>(base + "/" + name, manager);
        // The record owns the holder and the holder keeps the updater. A strong pointer in the
        // lambda would close that circle and the record would never be freed.
        std::weak_ptr<UpgradeItemDataProp> weak = record;
        record->holder->get_float("price", 1000.0f, make_property_value_updater<float>([weak](float price) {
                                      if (const std::shared_ptr<UpgradeItemDataProp> item = weak.lock())
                                          item->price = price;
                                  }));
        // A name listed twice ends up with one record, the later one, while item_names_ keeps both
        // entries.
        items_[name] = std::move(record);
    }
}

const HomeUpgradeSceneObject::UpgradeItemDataProp* HomeUpgradeSceneObject::find_upgrade(const std::string& name) const
{
    // The pointer belongs to items_, so it must not be kept across a change of the item list, a
    // completed level or deactivate.
    const auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second.get();
}

// False means either an unlisted name or a purchase that leaves the level unfinished; is_upgraded
// tells the two apart.
bool HomeUpgradeSceneObject::upgrade(const std::string& name)
{
    if (items_.count(name) == 0)
        return false;
    upgraded_items_.insert(name);
    // Sizes are compared, and items_ holds distinct names: a list with lamp twice and rug once
    // needs two purchases, the first returning false and the second completing the level.
    if (upgraded_items_.size() < items_.size())
        return false;
    // The purchases belong to the finished level; left in place, they would count towards the next
    // one.
    upgraded_items_.clear();
    // At the largest value the level stays put, because incrementing it would overflow a signed
    // integer.
    if (level_ < std::numeric_limits<std::int32_t>::max())
        ++level_;
    load_level();
    return true;
}

void HomeUpgradeSceneObject::on_custom_action(const NamedProperties& record)
{
    if (record.name() != "enable_home_function")
        return;
    std::string name;
    if (record.get_string("name", name) && !name.empty())
        enabled_functions_.insert(name);
}

void HomeUpgradeSceneObject::on_resources_loaded()
{
    const logic::BaseScene* scene = this->scene();
    if (scene == nullptr)
        return;
    auto loader = std::make_shared<SceneResourcesImageLoader>(get_scene_resources(*this));
    const std::string folder = level_data_path(scene->name()) + "/character/home";
    home_image.create("home", subject_set, folder, loader);
    kitchen_image.create("kitchen", subject_set, folder, loader);
    // The flag is saved with the game, so part sets chosen later are not overwritten by the
    // defaults on the next load.
    if (defaults_applied_)
        return;
    defaults_applied_ = true;
    for (const DefaultPart& entry : default_parts) {
        SubjectImage& image = entry.room ? home_image : kitchen_image;
        if (entry.set >= 0) {
            image.set_part_set(entry.part, static_cast<std::uint32_t>(entry.set));
            continue;
        }
        // The last set is known only from the picture itself: a count of 4 selects set 3. A count
        // of 0 is skipped, since subtracting 1 from it would wrap around to a huge index.
        const std::uint32_t count = image.part_set_count(entry.part);
        if (count > 0)
            image.set_part_set(entry.part, count - 1);
    }
}

} // namespace vanto::quobel_game::vor_lane
