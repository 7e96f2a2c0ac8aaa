#include "game_framework/logic/ActionDispatcher.h"

#include "vanto/Exception.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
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
        ++dispatcher_.walks_;
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk()
    {
        // Nothing to tidy unless a handler was removed or added meanwhile.
        --dispatcher_.walks_;
        HandlerList& list = entry_->second;
        if (--list.walks == 0 && (list.has_removed || !list.pending.empty()))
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
    registrations_.emplace(id, action);
    try {
        HandlerList& list = handlers_by_action_[action];
        if (list.walks > 0)
            list.pending.push_back(Slot{id, std::move(handler)});
        else
            list.slots.push_back(Slot{id, std::move(handler)});
    } catch (...) {
        registrations_.erase(id);
        auto entry = handlers_by_action_.find(action);
        if (entry != handlers_by_action_.end() && entry->second.walks == 0 && entry->second.slots.empty())
            handlers_by_action_.erase(entry);
        throw;
    }
    ++next_handler_id_;
    return id;
}

namespace {

template <class Slots>
auto find_slot(Slots& slots, int id)
{
    auto slot = std::lower_bound(slots.begin(), slots.end(), id,
                                 [](const auto& s, int wanted) { return s.id < wanted; });
    return slot != slots.end() && slot->id == id ? slot : slots.end();
}

} // namespace

void ActionDispatcher::remove_handler(int handler_id)
{
    auto found = registrations_.find(handler_id);
    if (found == registrations_.end())
        return;
    const vanto::NameId action = found->second;
    registrations_.erase(found);
    auto entry = handlers_by_action_.find(action);
    if (entry == handlers_by_action_.end())
        return;
    HandlerList& list = entry->second;
    if (list.walks > 0) {
        // A walk may stand on this slot (or its handler may be the one
        // running): mark it and let the outermost walk's end erase it.
        auto slot = find_slot(list.slots, handler_id);
        if (slot != list.slots.end()) {
            slot->removed = true;
        } else {
            auto added = find_slot(list.pending, handler_id);
            if (added == list.pending.end())
                return;
            added->removed = true;
        }
        list.has_removed = true;
        return;
    }
    auto slot = find_slot(list.slots, handler_id);
    if (slot == list.slots.end())
        return;
    list.slots.erase(slot);
    if (list.slots.empty())
        handlers_by_action_.erase(entry);
}

void ActionDispatcher::tidy(std::map<vanto::NameId, HandlerList>::iterator entry)
{
    HandlerList& list = entry->second;
    const auto removed = [](const Slot& slot) { return slot.removed; };
    if (list.has_removed) {
        std::erase_if(list.slots, removed);
        std::erase_if(list.pending, removed);
        list.has_removed = false;
    }
    if (!list.pending.empty()) {
        list.slots.insert(list.slots.end(), std::make_move_iterator(list.pending.begin()),
                          std::make_move_iterator(list.pending.end()));
        list.pending.clear();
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
    HandlerList& list = entry->second;
    for (Slot *slot = list.slots.data(), *end = slot + list.slots.size(); slot != end; ++slot) {
        if (!slot->removed)
            slot->handler(action);
    }
    // Handlers added during this walk (or a walk inside it), by index: the
    // list may grow while they run.
    if (list.pending.empty()) [[likely]]
        return;
    for (std::size_t i = 0; i < list.pending.size(); ++i) {
        Slot& slot = list.pending[i];
        if (!slot.removed)
            slot.handler(action);
    }
}

bool ActionDispatcher::has_handlers(vanto::NameId action) const
{
    auto entry = handlers_by_action_.find(action);
    if (entry == handlers_by_action_.end())
        return false;
    const auto live = [](const Slot& slot) { return !slot.removed; };
    const HandlerList& list = entry->second;
    return std::any_of(list.slots.begin(), list.slots.end(), live) ||
           std::any_of(list.pending.begin(), list.pending.end(), live);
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
