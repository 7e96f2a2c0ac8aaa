#pragma once

// The screen stack.  Requests to push, push modally, pop or pop everything
// are queued and carried out, in request order, at the next
// ScreenSystem::calculate, which the application calls once per game step.
// Each screen is told when it becomes active or inactive, gains or loses the
// focus, and is calculated once per step while active.  The stack knows
// nothing of controls or widgets: derived systems attach a screen's controls
// through the hooks below.
//
// Screens are owned outside the system and bound to one system for their
// whole life; the system must outlive every screen made on it.

#include <cstdint>
#include <memory>

namespace vanto::screens {

class ScreenSystem;
struct ScreenSystem_Impl_;

class Screen {
public:
    explicit Screen(ScreenSystem& system);
    // A screen still in the stack empties its entry; when it is the active
    // top screen and no pop is queued, a pop is requested first.
    virtual ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    virtual void on_activated() {}
    virtual void on_deactivated() {}
    // A push, modal push or pop was requested while this screen is the top
    // screen and not modal.
    virtual void before_change() {}
    virtual void on_focus_gained() {}
    virtual void on_focus_lost() {}
    // Any request has been queued while this screen is the top screen.
    virtual void on_change_queued() {}
    // Once per ScreenSystem::calculate while in the stack and active.
    virtual void on_calculate() {}
    virtual void spare_hook() {}

    ScreenSystem& screen_system() const;
    bool active() const;
    bool focused() const;
    // Set by a modal push and never cleared.
    bool modal() const;

    void set_active(bool active);
    void deactivate();
    void gain_focus();
    void lose_focus();

private:
    friend class ScreenSystem;
    friend struct ScreenSystem_Impl_;

    struct State;
    std::unique_ptr<State> state_;
};

class ScreenSystem {
public:
    ScreenSystem();
    // Frees the stack and the queue; no screen is told.
    virtual ~ScreenSystem();
    ScreenSystem(const ScreenSystem&) = delete;
    ScreenSystem& operator=(const ScreenSystem&) = delete;

    // Requests; none changes the stack before the next calculate.
    void push_screen(Screen& screen);
    void push_modal_screen(Screen& screen);
    void pop_screen();
    void pop_all_screens();

    // Runs the queued commands while the system is ready, then
    // on_calculate, then every active screen from the bottom up.
    void calculate();

    // The top entry, null when the stack is empty or its top entry was
    // emptied by the destruction of its screen.
    Screen* top_screen() const;
    bool contains(const Screen& screen) const;
    // Whether a request waits for the next calculate (input is ignored then).
    bool has_queued_commands() const;

    // The stack's entries, bottom first; a null entry belongs to a screen
    // destroyed while in the stack.
    std::size_t stack_size() const;
    Screen* stack_entry(std::size_t index) const;

protected:
    virtual void on_push_requested(Screen& screen);
    virtual void on_push_modal_requested(Screen& screen);
    virtual void on_pop_requested();
    // After each executed command.
    virtual void on_command_done();
    // After a push put the screen on the stack, before it gains the focus.
    virtual void on_screen_pushed(Screen& screen);
    virtual void on_screen_pushed_modal(Screen& screen);
    // Before the top entry is removed: the leaving screen is still the top.
    virtual void on_screen_popping();
    // Once per calculate, after the commands ran.
    virtual void on_calculate();
    virtual void spare_hook();
    // Queued commands run only while this answers true.
    virtual bool is_ready();

private:
    friend class Screen;
    friend struct ScreenSystem_Impl_;

    std::unique_ptr<ScreenSystem_Impl_> impl_;
};

} // namespace vanto::screens
