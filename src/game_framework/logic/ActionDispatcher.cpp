/*
 * Keeps one handler list per action identifier and calls its handlers in the order of their ids.
 * Each dispatch holds a Walk that counts itself in the list, and while that count is above zero,
 * additions go to a side queue and removals only set a mark. When the count returns to zero, the
 * Walk's destructor merges and erases what has piled up. A separate map from handler id to action
 * lets a handler be removed by its id alone.
 */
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
    Walk(ActionDispatcher& dispatcher, vanto::NameId action, HandlerList& list)
        : dispatcher_(dispatcher), action_(action), list_(list)
    {
        ++list_.walks;
        ++dispatcher_.walks_;
    }
    // A copy would count down a second time on destruction and end the walk too early.
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk()
    {
        // Nothing to tidy unless a handler was removed or added meanwhile.
        --dispatcher_.walks_;
        // Tidying may destroy the list, so nothing may touch it after this call.
        if (--list_.walks == 0 && (list_.has_removed || !list_.pending.empty()))
            dispatcher_.tidy(action_, list_);
    }

private:
    ActionDispatcher& dispatcher_;
    vanto::NameId action_;
    HandlerList& list_;
};

int ActionDispatcher::add_handler(vanto::NameId action, ActionHandler handler)
{
    // The largest value is never handed out, so the increment at the end cannot overflow.
    if (next_handler_id_ == std::numeric_limits<std::int32_t>::max())
        vanto::raise(vanto::SourceLocation::current(), std::overflow_error("ActionDispatcher: handler ids exhausted"));
    const int id = next_handler_id_;
    // Registered before the list is touched; if a later step throws, the catch block takes the
    // entry back. The counter moves only on success.
    registrations_.emplace(id, action);
    try {
        const std::uint32_t index = action.id();
        // Index 5 in a table of 3 grows it to 6. Only the pointers move, so running walks keep
        // valid references to their lists.
        if (index >= handlers_by_action_.size())
            handlers_by_action_.resize(std::size_t{index} + 1);
        std::unique_ptr<HandlerList>& slot = handlers_by_action_[index];
        if (!slot)
            slot = std::make_unique<HandlerList>();
        HandlerList& list = *slot;
        if (list.walks > 0)
            list.pending.push_back(Slot{id, std::move(handler)});
        else
            list.slots.push_back(Slot{id, std::move(handler)});
    } catch (...) {
        registrations_.erase(id);
        // Drops a list that was created just for this handler and stayed empty.
        drop_if_empty(action);
        throw;
    }
    ++next_handler_id_;
    return id;
}

namespace {

// Binary search, which relies on ascending ids: new ids only grow and are appended, and erasing
// keeps the order.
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
    // Forgetting the id first makes a second removal during the same walk a no-op.
    registrations_.erase(found);
    HandlerList* found_list = list_of(action);
    if (found_list == nullptr)
        return;
    HandlerList& list = *found_list;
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
    // With no walk running, the pending queue has already been merged, so only the slots need
    // searching.
    auto slot = find_slot(list.slots, handler_id);
    if (slot == list.slots.end())
        return;
    list.slots.erase(slot);
    drop_if_empty(action);
}

void ActionDispatcher::drop_if_empty(vanto::NameId action)
{
    HandlerList* list = list_of(action);
    if (list != nullptr && list->walks == 0 && list->slots.empty() && list->pending.empty())
        handlers_by_action_[action.id()].reset();
}

void ActionDispatcher::tidy(vanto::NameId action, HandlerList& list)
{
    const auto removed = [](const Slot& slot) { return slot.removed; };
    if (list.has_removed) {
        std::erase_if(list.slots, removed);
        std::erase_if(list.pending, removed);
        list.has_removed = false;
    }
    if (!list.pending.empty()) {
        // Pending ids are higher than those in the slots, so appending keeps the order: slots 1
        // and 4 with 4 marked, plus pending 7, become 1 and 7.
        list.slots.insert(list.slots.end(), std::make_move_iterator(list.pending.begin()),
                          std::make_move_iterator(list.pending.end()));
        list.pending.clear();
    }
    drop_if_empty(action);
}

void ActionDispatcher::dispatch(const BaseAction& action)
{
    vanto::ScopeProfiler scope("ActionDispatcher::dispatch");
    const vanto::NameId id = action.id;
    HandlerList* found = list_of(id);
    if (found == nullptr)
        return;
    HandlerList& list = *found;
    // Must exist before the slot pointers below are taken, because its count is what stops
    // add_handler and remove_handler from resizing the array under them.
    Walk walk(*this, id, list);
    for (Slot *slot = list.slots.data(), *end = slot + list.slots.size(); slot != end; ++slot) {
        if (!slot->removed)
            slot->handler(action);
    }
    // Handlers added during this walk (or a walk inside it), by index: the
    // list may grow while they run.
    if (list.pending.empty()) [[likely]]
        return;
    // The size is read anew each round, so a handler added by a pending handler still runs in this
    // dispatch. Growth at the end of a deque leaves the reference to the running slot valid.
    for (std::size_t i = 0; i < list.pending.size(); ++i) {
        Slot& slot = list.pending[i];
        if (!slot.removed)
            slot.handler(action);
    }
}

bool ActionDispatcher::has_handlers(vanto::NameId action) const
{
    const HandlerList* found = list_of(action);
    if (found == nullptr)
        return false;
    const auto live = [](const Slot& slot) { return !slot.removed; };
    const HandlerList& list = *found;
    return std::any_of(list.slots.begin(), list.slots.end(), live) ||
           std::any_of(list.pending.begin(), list.pending.end(), live);
}

void PacketActionRegistrator::add_handler(vanto::NameId action, ActionHandler handler)
{
    // Room is made first, so storing the id cannot fail once the handler is registered; otherwise
    // the handler would stay with no id to remove it by.
    handler_ids_.reserve(handler_ids_.size() + 1);
    handler_ids_.push_back(dispatcher_.add_handler(action, std::move(handler)));
}

// Also runs from the destructor, so the dispatcher must outlive the registrator. Each id is popped
// before its removal and is thus handed over only once.
void PacketActionRegistrator::remove_all()
{
    while (!handler_ids_.empty()) {
        const int id = handler_ids_.back();
        handler_ids_.pop_back();
        dispatcher_.remove_handler(id);
    }
}

} // namespace vanto::quobel_game::logic
