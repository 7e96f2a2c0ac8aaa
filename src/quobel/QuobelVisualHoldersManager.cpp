#include "quobel/QuobelVisualHoldersManager.h"

#include <algorithm>

namespace vanto::quobel {

namespace {
QuobelVisualHoldersManager*& installed()
{
    static QuobelVisualHoldersManager* manager = nullptr;
    return manager;
}
} // namespace

QuobelVisualHoldersManager::~QuobelVisualHoldersManager()
{
    if (installed() == this)
        installed() = nullptr;
}

QuobelVisualHoldersManager* QuobelVisualHoldersManager::instance() { return installed(); }
void QuobelVisualHoldersManager::set_instance(QuobelVisualHoldersManager* manager) { installed() = manager; }
bool QuobelVisualHoldersManager::editing() { return installed() && installed()->editing_; }

void QuobelVisualHoldersManager::add_holder(RectanglePropertyHolderBase* holder)
{
    remove_holder(holder);
    holders_.push_back(holder);
}

void QuobelVisualHoldersManager::remove_holder(RectanglePropertyHolderBase* holder)
{
    const auto it = std::find(holders_.begin(), holders_.end(), holder);
    if (it == holders_.end())
        return;
    listeners_.erase(holder);
    holders_.erase(it);
}

void QuobelVisualHoldersManager::add_listener(RectanglePropertyHolderBase* holder, ListenerPtr listener)
{
    if (!listener)
        return;
    listener->set_ctrl(ctrl_held_);
    listeners_[holder].push_back(std::move(listener));
}

const std::vector<QuobelVisualHoldersManager::ListenerPtr>*
QuobelVisualHoldersManager::listeners(RectanglePropertyHolderBase* holder) const
{
    const auto it = listeners_.find(holder);
    return it == listeners_.end() ? nullptr : &it->second;
}

} // namespace vanto::quobel
