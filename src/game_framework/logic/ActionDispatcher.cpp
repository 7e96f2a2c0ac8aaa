#include "game_framework/logic/ActionDispatcher.h"

#include "vanto/Exception.h"
#include "vanto/ScopeProfiler.h"

#include <limits>
#include <stdexcept>

namespace vanto::quobel_game::logic {

// One running dispatch of an identifier; the last one to end tidies up.
class ActionDispatcher::Walk {
public:
    Walk(ActionDispatcher& dispatcher, std::map<vanto::NameId, HandlerList>::iterator entry)
        : dispatcher_(dispatcher), entry_(entry)
    {
        ++entry_->second.walks;
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk()
    {
        if (--entry_->second.walks == 0)
            dispatcher_.tidy(entry_);
    }

private:
    ActionDispatcher& dispatcher_;
    std::map<vanto::NameId, HandlerList>::iterator entry_;
};

int ActionDispatcher::add_handler(vanto::NameId action, ActionHandler handler)
{
    if (next_handler_id_ == std::numeric_limits<std::int32_t>::max())
        vanto::raise(vanto::SourceLocation::current(), std::overflow_error("ActionDispatcher: handler ids exhausted"));
    const int id = next_handler_id_;
    HandlerList& list = handlers_by_action_[action];
    list.slots.push_back(Slot{id, std::move(handler)});
    auto slot = std::prev(list.slots.end());
    try {
        registrations_.emplace(id, Registration{action, &list, slot});
    } catch (...) {
        list.slots.erase(slot);
        if (list.slots.empty() && list.walks == 0)
            handlers_by_action_.erase(action);
        throw;
    }
    ++next_handler_id_;
    return id;
}

void ActionDispatcher::remove_handler(int handler_id)
{
    auto found = registrations_.find(handler_id);
    if (found == registrations_.end())
        return;
    const Registration registration = found->second;
    registrations_.erase(found);
    HandlerList& list = *registration.list;
    if (list.walks > 0) {
        // A walk may stand on this slot (or its handler may be the one
        // running): mark it and let the walk's end erase it.
        registration.slot->removed = true;
        list.has_removed = true;
        return;
    }
    list.slots.erase(registration.slot);
    if (list.slots.empty())
        handlers_by_action_.erase(registration.action);
}

void ActionDispatcher::tidy(std::map<vanto::NameId, HandlerList>::iterator entry)
{
    HandlerList& list = entry->second;
    if (list.has_removed) {
        list.slots.remove_if([](const Slot& slot) { return slot.removed; });
        list.has_removed = false;
    }
    if (list.slots.empty())
        handlers_by_action_.erase(entry);
}

void ActionDispatcher::dispatch(const BaseAction& action)
{
    vanto::ScopeProfiler scope("ActionDispatcher::dispatch");
    const vanto::NameId id = action.id;
    auto entry = handlers_by_action_.find(id);
    if (entry == handlers_by_action_.end())
        return;
    Walk walk(*this, entry);
    std::list<Slot>& slots = entry->second.slots;
    for (auto slot = slots.begin(); slot != slots.end(); ++slot) {
        if (!slot->removed)
            slot->handler(action);
    }
}

bool ActionDispatcher::has_handlers(vanto::NameId action) const
{
    auto entry = handlers_by_action_.find(action);
    if (entry == handlers_by_action_.end())
        return false;
    for (const Slot& slot : entry->second.slots)
        if (!slot.removed)
            return true;
    return false;
}

void PacketActionRegistrator::add_handler(vanto::NameId action, ActionHandler handler)
{
    handler_ids_.reserve(handler_ids_.size() + 1);
    handler_ids_.push_back(dispatcher_.add_handler(action, std::move(handler)));
}

void PacketActionRegistrator::remove_all()
{
    while (!handler_ids_.empty()) {
        const int id = handler_ids_.back();
        handler_ids_.pop_back();
        dispatcher_.remove_handler(id);
    }
}

} // namespace vanto::quobel_game::logic
