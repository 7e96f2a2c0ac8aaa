#pragma once

// The registry of the layout editor: every rectangle holder made while a
// manager is installed registers here, in order, and a holder's owner may
// attach listeners for the editor's keys and selection.  The application
// installs one manager when "app/@use_visual_property_holders" is on.

#include <map>
#include <memory>
#include <vector>

namespace vanto::quobel {

class RectanglePropertyHolderBase;

class QuobelVisualHoldersEventListener {
public:
    virtual ~QuobelVisualHoldersEventListener() = default;
    virtual void on_key_down(RectanglePropertyHolderBase*, int) {}
    virtual void on_key_char(RectanglePropertyHolderBase*, char16_t) {}
    virtual void on_selected(RectanglePropertyHolderBase*) {}
    virtual void on_deselected(RectanglePropertyHolderBase*) {}

    void set_ctrl(bool held) { ctrl_ = held; }
    void set_shift(bool held) { shift_ = held; }
    bool ctrl() const { return ctrl_; }
    bool shift() const { return shift_; }

private:
    bool ctrl_ = false;
    bool shift_ = false;
};

class QuobelVisualHoldersManager {
public:
    using ListenerPtr = std::shared_ptr<QuobelVisualHoldersEventListener>;

    QuobelVisualHoldersManager() = default;
    ~QuobelVisualHoldersManager();
    QuobelVisualHoldersManager(const QuobelVisualHoldersManager&) = delete;
    QuobelVisualHoldersManager& operator=(const QuobelVisualHoldersManager&) = delete;

    // The installed manager, or null.
    static QuobelVisualHoldersManager* instance();
    static void set_instance(QuobelVisualHoldersManager* manager);
    // True while an installed manager is editing.
    static bool editing();

    // Moves a holder registered before to the end.
    void add_holder(RectanglePropertyHolderBase* holder);
    // Forgets the holder and its listeners; nothing for an unknown one.
    void remove_holder(RectanglePropertyHolderBase* holder);
    // The listener gets the current Ctrl state.
    void add_listener(RectanglePropertyHolderBase* holder, ListenerPtr listener);

    const std::vector<RectanglePropertyHolderBase*>& holders() const { return holders_; }
    const std::vector<ListenerPtr>* listeners(RectanglePropertyHolderBase* holder) const;
    bool is_editing() const { return editing_; }
    // On-screen layout editing; each does nothing when already in that state.
    void start_editing() { editing_ = true; }
    void stop_editing() { editing_ = false; }

private:
    std::vector<RectanglePropertyHolderBase*> holders_;
    std::map<RectanglePropertyHolderBase*, std::vector<ListenerPtr>> listeners_;
    bool editing_ = false;
    bool ctrl_held_ = false;
};

} // namespace vanto::quobel
