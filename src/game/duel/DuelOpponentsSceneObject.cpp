#include "game/duel/DuelOpponentsSceneObject.h"

#include "game/app/GameEvents.h"
#include "game/duel/DuelIds.h"
#include "game/session/Game.h"
#include "game/tasks/SavedParts.h"
#include "game_framework/NamedProperties.h"
#include "game_framework/logic/BaseScene.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/properties/ValueUpdater.h"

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

void DuelOpponentsSceneObject::OpponentDataProp::bind(const std::string& name,
                                                      std::shared_ptr<quobel::QuobelPropertyHolder> node_holder)
{
    holder = std::move(node_holder);
    record.name = name;
    record.win_prize = holder->get_float("win_prize", 100.0f, properties::make_value_updater(record.win_prize));
    record.magic_units = holder->get_float("magic_units", 0.0f, properties::make_value_updater(record.magic_units));
    record.morale = holder->get_float("morale", 0.0f, properties::make_value_updater(record.morale));
    record.discipline = holder->get_float("discipline", 0.0f, properties::make_value_updater(record.discipline));
    record.charm = holder->get_float("charm", 0.0f, properties::make_value_updater(record.charm));
    record.intellect = holder->get_float("intellect", 0.0f, properties::make_value_updater(record.intellect));
    DuelOpponentRecord* target = &record;
    holder->text("strategy", "",
                 properties::make_property_value_updater<const std::string&>(
                     [target](const std::string& text) { target->strategy = split_list(text); }));
}

DuelOpponentsSceneObject::DuelOpponentsSceneObject() = default;
DuelOpponentsSceneObject::~DuelOpponentsSceneObject() = default;

void DuelOpponentsSceneObject::write(io::OStream& stream) const
{
    stream.write_u32(version);
    write_scene_object_part(stream);
    stream.write_u32(regular_index_);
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
    if (!stream.good())
        return;
    read_scene_object_part(stream);
    stream.read_u32(regular_index_);
    std::uint32_t duel_version = 0;
    stream.read_u32(duel_version);
    std::uint8_t in_progress = 0;
    stream.read_u8(in_progress);
    duel.in_progress = in_progress != 0;
    stream.read_u32(duel.round);
    if (stream.good())
        duel.hero.read(stream);
    if (stream.good())
        duel.opponent.read(stream);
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
    return game ? game->difficulty : 0u;
}

std::string DuelOpponentsSceneObject::records_path(const char* list) const
{
    return holder_ ? holder_->name() + "/" + game_mode_name(game_mode()) + "/" + list : std::string();
}

void DuelOpponentsSceneObject::activate()
{
    SceneObject::activate();
    holder_.reset();
    lists_read_ = false;
    restart_pending_ = false;
    const logic::BaseScene* owner = scene();
    if (owner == nullptr || !quobel::PropertyManagers::find_by_id(owner->name()))
        return;
    holder_ = std::make_shared<quobel::QuobelPropertyHolder>("root/scenes/" + owner->name() + "/duel_opponents",
                                                             owner->name());
    cycle_to_ = static_cast<std::uint32_t>(holder_->get_int("cycle_to", 0, properties::make_value_updater(cycle_to_)));
}

void DuelOpponentsSceneObject::deactivate()
{
    SceneObject::deactivate();
    regular_opponents_.clear();
    regular_names_.clear();
    special_opponents_.clear();
    special_names_.clear();
    holder_.reset();
    lists_read_ = false;
    restart_pending_ = false;
}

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
        records[name] = std::move(made);
    }
}

void DuelOpponentsSceneObject::on_update(float dt)
{
    if (!lists_read_ && holder_ && game_running()) {
        lists_read_ = true;
        holder_->text("opponents", "",
                      properties::make_property_value_updater<const std::string&>([this](const std::string& text) {
                          read_list(text, "regular", regular_opponents_, regular_names_);
                      }));
        holder_->text("special_opponents", "",
                      properties::make_property_value_updater<const std::string&>([this](const std::string& text) {
                          read_list(text, "special", special_opponents_, special_names_);
                      }));
    }
    SceneObject::on_update(dt);
}

void DuelOpponentsSceneObject::on_resources_loaded()
{
    if (duel.in_progress)
        restart_pending_ = true;
}

std::size_t DuelOpponentsSceneObject::opponents_count() const
{
    return special_index_ != -1 ? special_names_.size() : regular_names_.size();
}

const DuelOpponentRecord* DuelOpponentsSceneObject::find_opponent(const std::string& name) const
{
    const auto& records = special_index_ != -1 ? special_opponents_ : regular_opponents_;
    const auto found = records.find(name);
    return found == records.end() ? nullptr : &found->second->record;
}

void DuelOpponentsSceneObject::next_opponent()
{
    if (special_index_ != -1)
        return;
    regular_index_ = static_cast<std::uint32_t>(next_regular_index(regular_index_, regular_names_.size(), cycle_to_));
}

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
