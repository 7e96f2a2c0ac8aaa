#pragma once

// The duel window's pictures and animations, loaded before the duel screen
// needs them.  Their names come from the level's "gui/windows/duel/common.xml"
// (each attribute of its root/delay_load_objects element names one entry
// under "gui/windows/duel/"); they wait in the scene's resource group in the
// delayed state until the hero enters the stadium, when a worker thread
// loads them at idle priority, and go back to that state once the hero has
// left the stadium, after each duel and when the scene deactivates.
//
// The worker only loads the group's entries and, at its end, sets the
// preloaded flag; the main thread touches those entries again only after
// the worker has ended.  Whoever needs the load finished raises the worker
// to time-critical priority and joins it.  Where loads run on the main
// thread (step-clock runs and demos) or no thread can start, the list loads
// at once on the calling thread.

#include "platform/system/Thread.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel_game {
class ResourcesLoader;
}

namespace vanto::quobel_game::vor_lane {

// The folder of the duel window's resources in a level.
inline const std::string duel_window_folder{"gui/windows/duel"};

class DuelWindowPreload {
public:
    DuelWindowPreload();
    // A worker still running is joined first.
    ~DuelWindowPreload();
    DuelWindowPreload(const DuelWindowPreload&) = delete;
    DuelWindowPreload& operator=(const DuelWindowPreload&) = delete;

    // Fills the names from the list file when the list is empty; a missing
    // or unreadable file (or one without the element) leaves it empty, and
    // the next call tries again.
    void collect_delay_load_objects(const std::string& list_file);
    const std::vector<std::string>& names() const { return names_; }

    // The per-update step: an ended worker is joined (and nothing else this
    // update); else a finished load is released once the hero is out of the
    // stadium with no duel screen open; else a worker starts at idle
    // priority while the hero is in the stadium.
    void poll(const std::shared_ptr<ResourcesLoader>& loader, const std::string& list_file, bool in_stadium,
              bool screen_open);
    // Before the duel screen is built: the load is finished, by a worker
    // started now when none runs, raised and joined.
    void finish(const std::shared_ptr<ResourcesLoader>& loader, const std::string& list_file);
    // A running worker is raised and joined, then the entries go back to
    // the delayed state.
    void join_and_release(const std::shared_ptr<ResourcesLoader>& loader, const std::string& list_file);
    // Every listed entry back to the delayed, not-loaded state; preloaded
    // is cleared.  Only while no worker is held.
    void release_delay_load_objects(const std::shared_ptr<ResourcesLoader>& loader, const std::string& list_file);

    bool preloaded() const { return task_ && task_->preloaded.load(); }
    // A worker is held (running, or ended and not joined yet).
    bool worker_held() const { return worker_held_; }
    // The priorities asked of the last worker, in order (for tests).
    const std::vector<platform::ThreadPriority>& priorities_asked() const { return priorities_; }

private:
    struct Task {
        std::vector<std::string> names;
        std::shared_ptr<ResourcesLoader> loader;
        std::atomic<bool> preloaded{false};
    };
    static void load_all(Task& task);
    static void delay_load_proc(void* argument);
    // Starts the worker over a copy of the names, or loads at once on this
    // thread where loads run on the main thread or no thread starts.
    void start(const std::shared_ptr<ResourcesLoader>& loader, bool idle);
    void raise_and_join();

    std::vector<std::string> names_;
    // Made by the first start: none before it.
    std::shared_ptr<Task> task_;
    platform::Thread worker_;
    bool worker_held_ = false;
    std::vector<platform::ThreadPriority> priorities_;
};

} // namespace vanto::quobel_game::vor_lane
