#pragma once

// Synchronous delivery of actions to the handlers subscribed to their
// identifiers, in the order of subscription.
//
// The walk over an identifier's handlers is live: a handler added to that
// identifier during the walk runs later in the same dispatch, and a handler
// removed during it is not called again.  Removed handlers stay in their
// list, marked, until the outermost dispatch of that identifier ends (also
// when a handler throws), so a running handler may remove itself.
// Dispatching from a handler is allowed.

#include "game_framework/logic/BaseAction.h"

#include <cstdint>
#include <functional>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vanto::quobel_game::logic {

using ActionHandler = std::function<void(const BaseAction&)>;

class ActionDispatcher {
public:
    ActionDispatcher() = default;
    ActionDispatcher(const ActionDispatcher&) = delete;
    ActionDispatcher& operator=(const ActionDispatcher&) = delete;

    // Appends the handler to the identifier's list; returns its id.  Ids
    // count up from 0 and are never reused.
    int add_handler(vanto::NameId action, ActionHandler handler);
    // Takes the handler away; an unknown id changes nothing.
    void remove_handler(int handler_id);
    // Calls every handler of the action's identifier with it.  An exception
    // from a handler leaves at once; the handlers behind it are not called.
    void dispatch(const BaseAction& action);

    // Whether the identifier has handlers that were not removed.
    bool has_handlers(vanto::NameId action) const;
    // Whether a handler is running now (a dispatch of any identifier).
    bool dispatching() const { return walks_ > 0; }

private:
    struct Slot {
        int id;
        ActionHandler handler;
        bool removed = false;
    };
    // While a walk runs, `slots` does not change size (removals only mark),
    // so a walk runs over it as a plain array; handlers added meanwhile go
    // to `pending`, whose elements stay in place when it grows, and join
    // `slots` when the outermost walk ends.  Both stay in the order of ids.
    struct HandlerList {
        std::vector<Slot> slots;
        std::deque<Slot> pending;
        int walks = 0;         // dispatches of this identifier running now
        bool has_removed = false;
    };
    class Walk;

    // The identifier's list, or null when it has none.
    HandlerList* list_of(vanto::NameId action) const
    {
        const std::uint32_t index = action.id();
        return index < handlers_by_action_.size() ? handlers_by_action_[index].get() : nullptr;
    }
    // Drops the identifier's list once it holds no slot and no walk runs.
    void drop_if_empty(vanto::NameId action);
    // Drops marked slots and, when nothing is left, the identifier's list.
    void tidy(vanto::NameId action, HandlerList& list);

    std::int32_t next_handler_id_ = 0;
    int walks_ = 0; // dispatches running now, of every identifier
    // Indexed by the identifier's number (names are numbered densely from
    // 0), so a dispatch finds its list with one load; a list stays where it
    // is while the table grows.
    std::vector<std::unique_ptr<HandlerList>> handlers_by_action_;
    std::unordered_map<int, vanto::NameId> registrations_;  // handler id -> action
};

// The handlers of one subscriber.  Destroying it (or remove_all) takes them
// away, the last registered first.
class PacketActionRegistrator {
public:
    explicit PacketActionRegistrator(ActionDispatcher& dispatcher) : dispatcher_(dispatcher) {}
    PacketActionRegistrator(const PacketActionRegistrator&) = delete;
    PacketActionRegistrator& operator=(const PacketActionRegistrator&) = delete;
    ~PacketActionRegistrator() { remove_all(); }

    void add_handler(vanto::NameId action, ActionHandler handler);
    void remove_all();

    ActionDispatcher& dispatcher() const { return dispatcher_; }
    const std::vector<int>& handler_ids() const { return handler_ids_; }

private:
    ActionDispatcher& dispatcher_;
    std::vector<int> handler_ids_;
};

} // namespace vanto::quobel_game::logic
