#pragma once

// How the task kinds read their goal keys and build their texts: each key is
// read from the task's node into its field, and later edits of the property
// follow into the field; a task bound to no node keeps the defaults.

#include "game/base/TextParams.h"
#include "game/scene/Scene.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGame.h"
#include "game/scene/SceneObject.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "vanto/properties/PropertyValueSelecter.h"
#include "vanto/properties/ValueUpdater.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel_game::vor_lane::kind_keys {

inline void bind_text(quobel::QuobelPropertyHolder* holder, const char* key, std::string& field,
                      const std::string& fallback = {})
{
    field = fallback;
    if (holder != nullptr)
        field = holder->text(key, fallback, vanto::properties::make_value_updater(field));
}

inline void bind_float(quobel::QuobelPropertyHolder* holder, const char* key, float& field, float fallback)
{
    field = fallback;
    if (holder != nullptr)
        field = holder->get_float(key, fallback, vanto::properties::make_value_updater(field));
}

// A negative number wraps; text that is no number gives 0.
inline void bind_uint(quobel::QuobelPropertyHolder* holder, const char* key, std::uint32_t& field,
                      std::uint32_t fallback)
{
    field = fallback;
    if (holder != nullptr)
        field = static_cast<std::uint32_t>(
            holder->get_int(key, static_cast<int>(fallback), vanto::properties::make_value_updater(field)));
}

// True only for the text "true".
inline void bind_bool(quobel::QuobelPropertyHolder* holder, const char* key, bool& field, bool fallback)
{
    field = fallback;
    if (holder != nullptr)
        field = holder->get_bool(key, fallback, vanto::properties::make_value_updater(field));
}

// A design-mode picker for the key of the task's node; nothing in play.
inline void add_picker(const quobel::QuobelPropertyHolder* holder, const char* key,
                       std::shared_ptr<vanto::properties::PropertyValueSelecter> selecter)
{
    vanto::properties::PropertyValueSelecters* selecters = vanto::properties::property_value_selecters();
    if (selecters != nullptr && holder != nullptr)
        selecters->add(holder->name(), key, std::move(selecter));
}

inline std::shared_ptr<vanto::properties::PropertyValueSelecter> list_picker(std::vector<std::string> items)
{
    return std::make_shared<vanto::properties::StringsContainerPropertyValueSelecter>(std::move(items), false, false,
                                                                                      false);
}

// The skin's text at the key; the key itself without a skin.
inline std::u16string text(const std::string& key)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin != nullptr ? skin->text(key) : widen(key);
}

inline std::u16string format_text(const std::string& key, const TextParams& params)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin != nullptr ? skin->format_text(key, params) : widen(key);
}

// The town the task is in; null outside one.
inline Scene* town_of(const logic::BaseSceneObject& task) { return dynamic_cast<Scene*>(task.scene()); }

// A new registrator over the game's dispatcher; empty outside a session, so
// that a task outside a game hears nothing.
inline std::shared_ptr<logic::PacketActionRegistrator> make_registrator(const logic::BaseSceneObject& task)
{
    if (task.scene() == nullptr || task.scene()->game() == nullptr || task.scene()->game()->session() == nullptr)
        return nullptr;
    return std::make_shared<logic::PacketActionRegistrator>(task.dispatcher());
}

inline const std::string tasks_texts = "root/tasks/@";

} // namespace vanto::quobel_game::vor_lane::kind_keys
