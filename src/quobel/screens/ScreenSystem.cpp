/*
 * Carries out queued changes to a stack of screens and tells each screen when its active or focus
 * state changes. A request only appends to the queue; calculate moves the queue into a batch,
 * executes it command by command, and then calculates the active screens from the bottom up.
 * Requests made by hooks during a batch go to the emptied queue and run as a further batch of the
 * same calculate, as long as is_ready agrees. The stack, queue and batch hold plain pointers, so
 * the destructor of Screen has to clear its own address out of all three.
 */
#include "quobel/screens/ScreenSystem.h"

#include "vanto/ScopeProfiler.h"

#include <algorithm>
#include <vector>

namespace vanto::screens {

namespace {

enum CommandKind : std::int32_t {
    push_command = 0,
    push_modal_command = 1,
    pop_command = 3,
    pop_all_command = 5,
};

struct ScreenCommand {
    std::int32_t kind;
    Screen* screen; // null for pops
};

} // namespace

struct Screen::State {
    Screen* owner;
    ScreenSystem* system;
    bool active = false;
    bool focused = false;
    bool modal = false;
};

struct ScreenSystem_Impl_ {
    ScreenSystem* owner;
    std::vector<Screen*> stack;
    std::vector<ScreenCommand> queue;
    // The batch being executed by calculate, so that a screen destroyed by
    // a hook in the middle of it is not reached through its old pointer.
    std::vector<ScreenCommand> batch;

    // The top is looked up a second time because before_change may destroy that screen, which
    // empties its stack entry. A modal top skips before_change and gets on_change_queued only.
    void notify_top()
    {
        Screen* top = owner->top_screen();
        if (top != nullptr && !top->modal())
            top->before_change();
        top = owner->top_screen();
        if (top != nullptr)
            top->on_change_queued();
    }

    // Keeps a screen to one entry: push calls this before appending, so erasing the first match is
    // enough.
    void remove_entry_of(Screen& screen)
    {
        auto it = std::find(stack.begin(), stack.end(), &screen);
        if (it != stack.end())
            stack.erase(it);
    }

    void execute(const ScreenCommand& command);
    void push(Screen& screen, bool modal);
    void pop();
    void pop_all();
};

// ---------------------------------------------------------------- Screen

Screen::Screen(ScreenSystem& system) : state_(std::make_unique<State>())
{
    state_->owner = this;
    state_->system = &system;
}

// The pop has to be requested while the entry still holds this screen, since the test compares the
// top with it. With stack [A, B], destroying an active B queues a pop and leaves [A, null]; the
// next calculate removes the null and gives A the focus. Hooks called from here reach Screen's own
// empty versions, as the derived part is already gone.
Screen::~Screen()
{
    ScreenSystem_Impl_& sys = *state_->system->impl_;
    const bool in_stack = std::find(sys.stack.begin(), sys.stack.end(), this) != sys.stack.end();
    if (in_stack) {
        // A pop that already waits will remove this entry; a second one would take the screen
        // below as well.
        const bool pop_queued = std::any_of(sys.queue.begin(), sys.queue.end(), [](const ScreenCommand& c) {
            return c.kind == pop_command || c.kind == pop_all_command;
        });
        if (!sys.stack.empty() && sys.stack.back() == this && state_->active && !pop_queued)
            state_->system->pop_screen();
        // The entry is emptied, not erased, so that the index loop in calculate keeps its place
        // and the queued pop still finds an entry to remove.
        std::replace(sys.stack.begin(), sys.stack.end(), this, static_cast<Screen*>(nullptr));
    }
    // Pushes of this screen still waiting would reach a dead screen.
    std::erase_if(sys.queue, [this](const ScreenCommand& c) { return c.screen == this; });
    // Batch entries stay in place too, because calculate is walking them by index; it skips a push
    // whose screen is null.
    for (ScreenCommand& c : sys.batch)
        if (c.screen == this)
            c.screen = nullptr;
}

ScreenSystem& Screen::screen_system() const
{
    return *state_->system;
}

bool Screen::active() const
{
    return state_->active;
}

bool Screen::focused() const
{
    return state_->focused;
}

bool Screen::modal() const
{
    return state_->modal;
}

// The flag changes before the hook runs, so the hook sees the new state and a nested call with the
// same value returns at once.
void Screen::set_active(bool active)
{
    if (state_->active == active)
        return;
    state_->active = active;
    if (active)
        on_activated();
    else
        on_deactivated();
}

void Screen::deactivate()
{
    set_active(false);
}

void Screen::gain_focus()
{
    if (state_->focused)
        return;
    state_->focused = true;
    on_focus_gained();
}

void Screen::lose_focus()
{
    if (!state_->focused)
        return;
    state_->focused = false;
    on_focus_lost();
}

// ---------------------------------------------------------- ScreenSystem

ScreenSystem::ScreenSystem() : impl_(std::make_unique<ScreenSystem_Impl_>())
{
    impl_->owner = this;
}

ScreenSystem::~ScreenSystem() = default;

void ScreenSystem::push_screen(Screen& screen)
{
    // The request hook runs before the command is queued, while on_change_queued runs after it and
    // finds has_queued_commands true.
    on_push_requested(screen);
    impl_->queue.push_back({push_command, &screen});
    impl_->notify_top();
}

void ScreenSystem::push_modal_screen(Screen& screen)
{
    on_push_modal_requested(screen);
    impl_->queue.push_back({push_modal_command, &screen});
    impl_->notify_top();
}

void ScreenSystem::pop_screen()
{
    on_pop_requested();
    impl_->queue.push_back({pop_command, nullptr});
    impl_->notify_top();
}

void ScreenSystem::pop_all_screens()
{
    // Unlike the other requests, this one calls no request hook on the system and no before_change
    // on the top screen.
    impl_->queue.push_back({pop_all_command, nullptr});
    if (Screen* top = top_screen())
        top->on_change_queued();
}

void ScreenSystem::calculate()
{
    ScopeProfiler scope("screens::ScreenSystem::calculate()");
    ScreenSystem_Impl_& d = *impl_;
    // is_ready is asked once before each batch, not between its commands, so a started batch runs
    // to its end.
    while (!d.queue.empty() && is_ready()) {
        d.batch = std::move(d.queue);
        // A moved-from vector has no guaranteed content; clearing it makes the queue surely empty
        // for new requests.
        d.queue.clear();
        for (std::size_t i = 0; i < d.batch.size(); ++i) {
            const ScreenCommand command = d.batch[i];
            const bool needs_screen = command.kind == push_command || command.kind == push_modal_command;
            if (needs_screen && command.screen == nullptr)
                continue; // its screen was destroyed while the batch ran
            d.execute(command);
            on_command_done();
        }
        d.batch.clear();
    }
    on_calculate();
    // Entries may be emptied while screens calculate: index, never iterate.
    for (std::size_t i = 0; i < d.stack.size(); ++i) {
        Screen* screen = d.stack[i];
        if (screen != nullptr && screen->active())
            screen->on_calculate();
    }
}

void ScreenSystem_Impl_::execute(const ScreenCommand& command)
{
    switch (command.kind) {
    case push_command:
        push(*command.screen, false);
        break;
    case push_modal_command:
        push(*command.screen, true);
        break;
    case pop_command:
        pop();
        break;
    case pop_all_command:
        pop_all();
        break;
    default:
        break;
    }
}

void ScreenSystem_Impl_::push(Screen& screen, bool modal)
{
    // A plain push deactivates the old top, while a modal push only takes its focus, so the screen
    // beneath goes on being calculated.
    if (Screen* top = owner->top_screen()) {
        if (!modal)
            top->deactivate();
        top->lose_focus();
    }
    // A screen already in the stack moves to the top: pushing A onto [A, B] gives [B, A].
    remove_entry_of(screen);
    if (modal)
        screen.state_->modal = true;
    stack.push_back(&screen);
    if (modal)
        owner->on_screen_pushed_modal(screen);
    else
        owner->on_screen_pushed(screen);
    screen.gain_focus();
    screen.set_active(true);
}

void ScreenSystem_Impl_::pop()
{
    // The loop runs on past emptied entries until a live screen takes over. With [A, null, C], C
    // goes first, then the null, and A gains the focus; on_screen_popping is called for both
    // removals.
    while (!stack.empty()) {
        if (Screen* top = stack.back()) {
            top->deactivate();
            top->lose_focus();
        }
        owner->on_screen_popping();
        // The hook may have changed the stack, and pop_back on an empty vector is undefined.
        if (stack.empty())
            return;
        stack.pop_back();
        if (stack.empty())
            return;
        if (Screen* next = stack.back()) {
            next->gain_focus();
            // A screen that lay under a modal one is still active and only gets its focus back.
            if (!next->active())
                next->set_active(true);
            return;
        }
    }
}

// No screen gains the focus in between, unlike a series of pops. Here the focus is lost before the
// deactivation; pop does it the other way round.
void ScreenSystem_Impl_::pop_all()
{
    while (!stack.empty()) {
        if (Screen* top = stack.back()) {
            if (top->focused())
                top->lose_focus();
            if (top->active())
                top->deactivate();
        }
        owner->on_screen_popping();
        if (stack.empty())
            return;
        stack.pop_back();
    }
}

Screen* ScreenSystem::top_screen() const
{
    return impl_->stack.empty() ? nullptr : impl_->stack.back();
}

bool ScreenSystem::contains(const Screen& screen) const
{
    const auto& stack = impl_->stack;
    return std::find(stack.begin(), stack.end(), &screen) != stack.end();
}

bool ScreenSystem::has_queued_commands() const
{
    return !impl_->queue.empty();
}

std::size_t ScreenSystem::stack_size() const
{
    return impl_->stack.size();
}

Screen* ScreenSystem::stack_entry(std::size_t index) const
{
    // Null stands for an index past the end as well as for an emptied entry, so compare with
    // stack_size to tell them apart.
    return index < impl_->stack.size() ? impl_->stack[index] : nullptr;
}

void ScreenSystem::on_push_requested(Screen&) {}
void ScreenSystem::on_push_modal_requested(Screen&) {}
void ScreenSystem::on_pop_requested() {}
void ScreenSystem::on_command_done() {}
void ScreenSystem::on_screen_pushed(Screen&) {}
void ScreenSystem::on_screen_pushed_modal(Screen&) {}
void ScreenSystem::on_screen_popping() {}
void ScreenSystem::on_calculate() {}
void ScreenSystem::spare_hook() {}

bool ScreenSystem::is_ready()
{
    return true;
}

} // namespace vanto::screens
