#pragma once

// Small time-driven behaviours, updated once per game step until they
// declare themselves finished, and the list that keeps them.

#include <memory>
#include <vector>

namespace vanto::quobel_game {

class BaseController {
public:
    BaseController() = default;
    BaseController(const BaseController&) = delete;
    BaseController& operator=(const BaseController&) = delete;
    virtual ~BaseController() = default;

    // The controller's list drops it at its next update.
    void finish() { finished_ = true; }
    bool is_finished() const { return finished_; }
    void update(float dt) { on_update(dt); }

protected:
    virtual void on_update(float dt) = 0;

private:
    bool finished_ = false;
};

using ControllerRef = std::shared_ptr<BaseController>;

// Controllers in the order they joined. New ones join at the next update;
// finished ones are dropped at the update after they finished, without a
// further call.
class ControllerList {
public:
    ControllerList() = default;
    ControllerList(const ControllerList&) = delete;
    ControllerList& operator=(const ControllerList&) = delete;

    void add(ControllerRef controller);
    void update(float dt);
    // Every controller, also those not yet joined, is finished and released.
    void finish_all();

    // The joined controllers, then those waiting to join.
    const std::vector<ControllerRef>& controllers() const { return controllers_; }
    const std::vector<ControllerRef>& added() const { return added_; }

private:
    void join_added();

    std::vector<ControllerRef> controllers_;
    std::vector<ControllerRef> added_;
};

} // namespace vanto::quobel_game
