#pragma once

// The layout editor of design mode.  Every rectangle holder made while a
// manager is installed registers here, in order; while editing is on, a
// full-screen overlay frames the holders, lets the designer pick one with
// the mouse and drag it, move or align the holders selected in the property
// window with the keyboard, undo and redo those moves, cycle through
// overlapping holders with the wheel and open the property window on a
// holder.  Keys also reach per-holder listeners.  Every move goes through
// the holder's position, so the bound control follows and its property file
// is marked modified.  The application installs one manager when
// "app/@use_visual_property_holders" is on.

#include "vanto/math/Point2.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace Kivo {
class Widget;
} // namespace Kivo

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
    using Holder = RectanglePropertyHolderBase;

    // One undoable move: the holders it moved and their displacement.
    struct Move {
        std::set<Holder*> holders;
        math::Point2<int> offset{0, 0};
    };

    class Impl;

    QuobelVisualHoldersManager();
    // Takes the overlay out of the widget tree when it is still there and
    // deletes it.
    ~QuobelVisualHoldersManager();
    QuobelVisualHoldersManager(const QuobelVisualHoldersManager&) = delete;
    QuobelVisualHoldersManager& operator=(const QuobelVisualHoldersManager&) = delete;

    // The installed manager, or null.
    static QuobelVisualHoldersManager* instance();
    static void set_instance(QuobelVisualHoldersManager* manager);
    // True while an installed manager is editing.
    static bool editing();

    // Moves a holder registered before to the end.
    void add_holder(Holder* holder);
    // Forgets the holder, its listeners and its part in the undo and redo
    // moves; nothing for an unknown one.
    void remove_holder(Holder* holder);
    // The listener gets the current Ctrl state.
    void add_listener(Holder* holder, ListenerPtr listener);

    // Puts the overlay over the application's widgets and takes over the
    // cursor; stopping gives both back and forgets undo and redo.
    void start_editing();
    void stop_editing();
    bool is_editing() const;

    const std::vector<Holder*>& holders() const;
    const std::vector<ListenerPtr>* listeners(Holder* holder) const;
    const std::vector<Move>& undo_moves() const;
    const std::vector<Move>& redo_moves() const;
    // The overlay widget while it exists (it is made by start_editing).
    Kivo::Widget* overlay() const;
    // The holder a right click would pick now (framed under the pointer), or
    // null.
    Holder* hovered() const;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace vanto::quobel
