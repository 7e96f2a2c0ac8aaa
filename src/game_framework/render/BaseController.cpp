#include "game_framework/render/BaseController.h"

#include <utility>

namespace vanto::quobel_game {

void ControllerList::add(ControllerRef controller)
{
    if (controller)
        added_.push_back(std::move(controller));
}

void ControllerList::join_added()
{
    if (added_.empty())
        return;
    std::vector<ControllerRef> joining;
    joining.swap(added_);
    for (ControllerRef& c : joining)
        controllers_.push_back(std::move(c));
}

void ControllerList::update(float dt)
{
    join_added();
    // Indexed, so that a controller may add others (they wait in added_) or
    // even empty the list from its own update.
    std::size_t i = 0;
    while (i < controllers_.size()) {
        if (controllers_[i]->is_finished()) {
            controllers_.erase(controllers_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const ControllerRef keep = controllers_[i];
        keep->update(dt);
        ++i;
    }
}

void ControllerList::finish_all()
{
    join_added();
    std::vector<ControllerRef> all;
    all.swap(controllers_);
    for (const ControllerRef& c : all)
        c->finish();
}

} // namespace vanto::quobel_game
