#pragma once

// What the task kinds that read goal keys, hear game events and build their
// texts from the skin share: the town the task lives in, its goal keys bound
// through the task's holder, the subscription to its event, and the skin's
// texts (a run without a skin answers with the path).

#include "game/scene/Scene.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGame.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "vanto/NameId.h"
#include "vanto/properties/ValueUpdater.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vanto::quobel_game::vor_lane::task_helpers {

inline Scene* town_of(const BaseTaskSceneObject& task)
{
    return dynamic_cast<Scene*>(task.scene());
}

inline bool in_session(const BaseTaskSceneObject& task)
{
    return task.scene() != nullptr && task.scene()->game() != nullptr && task.scene()->game()->session() != nullptr;
}

// The key's text now, following later edits; empty without a holder.
inline void bind_text(const std::shared_ptr<quobel::QuobelPropertyHolder>& holder, const std::string& key,
                      std::string& field)
{
    field.clear();
    if (holder)
        field = holder->text(key, "", properties::make_value_updater(field));
}

// An integer key stored unsigned: text that is no number gives 0 and a
// negative number wraps.
inline void bind_count(const std::shared_ptr<quobel::QuobelPropertyHolder>& holder, const std::string& key,
                       std::uint32_t default_value, std::uint32_t& field)
{
    field = default_value;
    if (holder)
        field = static_cast<std::uint32_t>(
            holder->get_int(key, static_cast<int>(default_value), properties::make_value_updater(field)));
}

// A new registrator over the task's dispatcher with one handler; none
// outside a session.
inline std::shared_ptr<logic::PacketActionRegistrator> listen(const BaseTaskSceneObject& task, const vanto::NameId& id,
                                                              std::function<void(const logic::BaseAction&)> handler)
{
    if (!in_session(task))
        return nullptr;
    auto registrator = std::make_shared<logic::PacketActionRegistrator>(task.dispatcher());
    registrator->add_handler(id, std::move(handler));
    return registrator;
}

inline std::u16string skin_text(const std::string& path)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->text(path) : widen(path);
}

inline std::u16string skin_format(const std::string& path, const quobel::Skin::Replacements& replacements)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->format_text(path, replacements) : widen(path);
}

inline std::u16string decimal(std::uint32_t value)
{
    return widen(std::to_string(value));
}

} // namespace vanto::quobel_game::vor_lane::task_helpers
