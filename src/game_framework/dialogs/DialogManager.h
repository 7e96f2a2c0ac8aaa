#pragma once

// The queue of a scene's requested dialogs, shown one at a time: the first
// queued dialog becomes the shown one as soon as none is shown, it stays
// until its control asks to close, and the next one follows at the next
// update.

#include "game_framework/dialogs/DialogControl.h"
#include "game_framework/dialogs/DialogResources.h"

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace vanto::quobel_game::gui {

class DialogManager {
public:
    struct PushedDialog {
        std::shared_ptr<DialogResources> resources;
        std::shared_ptr<DialogPageActionDispatcher> dispatcher;
        std::string name;
        std::string manager_id;
    };

    DialogManager(std::function<void()> shown_callback, DialogActionReader action_reader,
                  DialogSoundPlayer sound_player, bool design_mode);
    // With the design editing state to compare against, taken earlier by
    // the owner (the other form takes it now).
    DialogManager(std::function<void()> shown_callback, DialogActionReader action_reader,
                  DialogSoundPlayer sound_player, bool design_mode, bool editing_snapshot);
    virtual ~DialogManager();
    DialogManager(const DialogManager&) = delete;
    DialogManager& operator=(const DialogManager&) = delete;

    // Queued; nothing is shown before the next update.
    void push_dialog(std::shared_ptr<DialogResources> resources,
                     std::shared_ptr<DialogPageActionDispatcher> dispatcher, const std::string& name,
                     const std::string& manager_id);
    void update(float dt);
    // Drops the shown dialog and the queue; a pending close request stays.
    void clear();
    // The close callback of every control shown: takes effect at the next
    // update.
    void request_close() { close_requested_ = true; }

    const std::shared_ptr<DialogControl>& control() const { return control_; }
    const std::shared_ptr<PushedDialog>& current() const { return current_; }
    const std::deque<PushedDialog>& queue() const { return queue_; }
    bool close_requested() const { return close_requested_; }

    // Copies the nodes named like source_name (the name itself or below it)
    // from one manager to another under destination_name, values included;
    // nodes in `visited` are skipped and every copied one is added.
    static void copy_description(const std::string& source_name, const std::string& source_manager_id,
                                 const std::string& destination_name, const std::string& destination_manager_id,
                                 std::set<std::string>& visited);

protected:
    virtual std::shared_ptr<DialogControl> create_control(const PushedDialog& record);

private:
    void show_next(const PushedDialog& record);

    std::function<void()> shown_callback_;
    DialogActionReader action_reader_;
    DialogSoundPlayer sound_player_;
    bool design_mode_;
    bool close_requested_ = false;
    std::shared_ptr<DialogControl> control_;
    std::deque<PushedDialog> queue_;
    std::shared_ptr<PushedDialog> current_;
    bool editing_snapshot_;
    // The close callbacks reach the manager only while it lives: a screen
    // may keep a control longer.
    std::shared_ptr<DialogManager*> self_ = std::make_shared<DialogManager*>(this);
};

} // namespace vanto::quobel_game::gui
