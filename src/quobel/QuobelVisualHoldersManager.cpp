/*
 * Edits the layout live: an overlay widget over the application catches mouse and keys and hands
 * them to Impl, which changes the positions of the registered holders. The order of the holder
 * list decides which of several overlapping holders is picked, while the selection is kept by the
 * property window and asked for again when needed. A move is gathered in one open step, which a
 * mouse or key release closes and puts on the undo stack. Cursor state is saved when editing
 * starts and given back when it stops.
 */
#include "quobel/QuobelVisualHoldersManager.h"

#include "quobel/PropertyWnd.h"
#include "quobel/RectanglePropertyHolder.h"

#include "framework/app/KivoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"

#include <algorithm>

namespace vanto::quobel {

using Holder = QuobelVisualHoldersManager::Holder;
using Move = QuobelVisualHoldersManager::Move;
using Point = math::Point2<int>;

namespace {

QuobelVisualHoldersManager*& installed()
{
    static QuobelVisualHoldersManager* manager = nullptr;
    return manager;
}

constexpr int kKeyShift = 16;
constexpr int kKeyCtrl = 17;
// The four arrow codes run without a gap from 37 to 40; key_down tests them as a range.
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr char16_t kCtrlZ = 26;

// Held as the widget manager's key table tells.
bool held(int key)
{
    Kivo::KivoAppBase* app = Kivo::gApp;
    return app && app->widgetManager && app->widgetManager->IsKeyDown(key);
}

bool contains(Holder* holder, const Point& p)
{
    // The right and bottom edges are outside: an origin of 10 with a width of 50 takes 10 to 59. A
    // size of zero takes no point.
    const Point origin = holder->origin();
    const math::Dimensions2<int> size = holder->dimensions();
    return origin.x <= p.x && p.x < origin.x + size.width && origin.y <= p.y && p.y < origin.y + size.height;
}

} // namespace

// The editor's state; the overlay widget forwards its input and drawing
// here.  The overlay may be deleted by the widget tree (an application
// that deletes all its widgets while editing): it then tells the state.
class QuobelVisualHoldersManager::Impl {
public:
    class Overlay;

    ~Impl();

    Holder* holder_at(const Point& p) const;
    std::vector<Holder*> selected_holders() const;
    void open_move(const std::vector<Holder*>& touched);
    void close_move();
    void forget(Holder* holder);
    template <class F>
    void each_selected_listener(const std::vector<Holder*>& selected, F call);
    template <class F>
    void each_listener(F call);

    void draw(Kivo::Graphics* g);
    void key_char(char16_t c);
    void key_down(int key);
    void key_up(int key);
    void mouse_move(int x, int y);
    void mouse_down(int x, int y, int button);
    void mouse_up(int x, int y, int button);
    void mouse_drag(int x, int y);
    void mouse_wheel(int delta);

    void start_editing();
    void stop_editing();

    // Not owned. Earlier entries are picked first; the wheel changes the order.
    std::vector<Holder*> holders;
    std::map<Holder*, std::vector<ListenerPtr>> listeners;
    bool editing = false;
    bool ctrl_held = false;
    bool saved_custom_cursors = false;
    bool saved_cursor_showing = true;
    int saved_cursor = 0;
    Point mouse{0, 0};
    // Whether the overlay has seen the pointer at all.
    bool mouse_seen = false;
    // Set by a left press on a holder without Shift, until the button is released or the holder is
    // removed.
    Holder* dragged = nullptr;
    Holder* hovered = nullptr;
    Point last_drag{0, 0};
    std::vector<Move> undo;
    std::vector<Move> redo;
    // The move in progress, from its first step to close_move. For a mouse drag its offset holds
    // the press point until mouse_up turns it into a displacement; for moves of the selection it
    // is the running sum.
    std::unique_ptr<Move> open;
    Overlay* overlay = nullptr;
};

// Impl and overlay point at each other, and whichever goes first cuts the link: the overlay's
// destructor clears the pointer in the state, release clears impl_. After release the handlers do
// nothing.
class QuobelVisualHoldersManager::Impl::Overlay : public Kivo::Widget {
public:
    explicit Overlay(Impl& impl) : impl_(&impl) {}
    ~Overlay() override
    {
        if (impl_) {
            impl_->overlay = nullptr;
            impl_->editing = false;
        }
    }
    void release() { impl_ = nullptr; }

    void Draw(Kivo::Graphics* g) override
    {
        if (impl_)
            impl_->draw(g);
    }
    void KeyChar(char16_t c) override
    {
        if (impl_)
            impl_->key_char(c);
    }
    void KeyDown(int key) override
    {
        if (impl_)
            impl_->key_down(key);
    }
    void KeyUp(int key) override
    {
        if (impl_)
            impl_->key_up(key);
    }
    void OnMouseMove(int x, int y) override
    {
        if (impl_)
            impl_->mouse_move(x, y);
    }
    void OnMouseDown(int x, int y, int button, int) override
    {
        if (impl_)
            impl_->mouse_down(x, y, button);
    }
    void OnMouseUp(int x, int y, int button, int) override
    {
        if (impl_)
            impl_->mouse_up(x, y, button);
    }
    void OnMouseDrag(int x, int y) override
    {
        if (impl_)
            impl_->mouse_drag(x, y);
    }
    void OnMouseWheel(int delta) override
    {
        if (impl_)
            impl_->mouse_wheel(delta);
    }

private:
    Impl* impl_;
};

QuobelVisualHoldersManager::Impl::~Impl()
{
    if (!overlay)
        return;
    // Cut loose first, so that neither the removal nor the widget's destructor calls back into the
    // state being destroyed; then taken out of its parent, which would otherwise keep a pointer to
    // a deleted widget.
    Overlay* widget = overlay;
    overlay = nullptr;
    widget->release();
    if (widget->mParent)
        widget->mParent->RemoveWidget(widget);
    delete widget;
}

Holder* QuobelVisualHoldersManager::Impl::holder_at(const Point& p) const
{
    for (Holder* holder : holders)
        if (holder->editable() && contains(holder, p))
            return holder;
    return nullptr;
}

std::vector<Holder*> QuobelVisualHoldersManager::Impl::selected_holders() const
{
    std::vector<properties::Properties*> nodes;
    std::vector<Holder*> selected;
    if (!PropertyWnd::selected_nodes(nodes))
        return selected;
    // Follows the order of the selected nodes, not of the holders: key_down aligns to the first
    // one. Two holders on one node both count.
    for (properties::Properties* node : nodes)
        for (Holder* holder : holders)
            if (holder->properties() == node)
                selected.push_back(holder);
    return selected;
}

// Leaves a move that is already open alone, so repeated steps add up in one undo step and the
// holders of the first step stay recorded. Callers may use open right after it.
void QuobelVisualHoldersManager::Impl::open_move(const std::vector<Holder*>& touched)
{
    if (open)
        return;
    open = std::make_unique<Move>();
    open->holders.insert(touched.begin(), touched.end());
}

void QuobelVisualHoldersManager::Impl::close_move()
{
    // A zero offset makes no undo step and keeps the redo list. A real move clears it, because the
    // redo moves started from positions that no longer hold.
    if (open && open->offset != Point(0, 0)) {
        undo.push_back(*open);
        redo.clear();
    }
    open.reset();
}

// Removes the raw pointers kept for a holder that may be in the middle of its destruction; the
// pointer is only compared, never followed.
void QuobelVisualHoldersManager::Impl::forget(Holder* holder)
{
    if (hovered == holder)
        hovered = nullptr;
    if (dragged == holder)
        dragged = nullptr;
    for (std::vector<Move>* moves : {&undo, &redo}) {
        for (auto it = moves->begin(); it != moves->end();) {
            it->holders.erase(holder);
            it = it->holders.empty() ? moves->erase(it) : it + 1;
        }
    }
    listeners.erase(holder);
}

template <class F>
void QuobelVisualHoldersManager::Impl::each_selected_listener(const std::vector<Holder*>& selected, F call)
{
    for (Holder* holder : selected) {
        const auto it = listeners.find(holder);
        if (it == listeners.end())
            continue;
        // A callback may add or remove listeners or holders; the copy keeps the loop valid and the
        // listeners alive until it ends.
        const std::vector<ListenerPtr> copy = it->second;
        for (const ListenerPtr& listener : copy)
            call(*listener, holder);
    }
}

template <class F>
void QuobelVisualHoldersManager::Impl::each_listener(F call)
{
    // No copy here: the callers pass only set_ctrl and set_shift, which cannot change the map.
    for (auto& [holder, list] : listeners)
        for (const ListenerPtr& listener : list)
            call(*listener);
}

void QuobelVisualHoldersManager::Impl::draw(Kivo::Graphics* g)
{
    if (!g)
        return;
    // A holder may move under a still pointer (a value typed in the property
    // window, a screen that opened or closed): the red frame marks the holder
    // the next click takes.
    if (!dragged && mouse_seen)
        hovered = holder_at(mouse);
    const Kivo::Color saved = g->GetColor();
    const auto frame = [g](Holder* holder, const Kivo::Color& fill, const Kivo::Color& outline) {
        const Point origin = holder->origin();
        const math::Dimensions2<int> size = holder->dimensions();
        const Kivo::Rect rect(origin.x, origin.y, size.width - 1, size.height - 1);
        g->SetColor(fill);
        g->FillRect(rect);
        g->SetColor(outline);
        g->DrawRect(rect);
    };
    for (Holder* holder : selected_holders())
        frame(holder, Kivo::Color(155, 155, 255, 25), Kivo::Color(0, 0, 255));
    if (dragged)
        frame(dragged, Kivo::Color(255, 255, 155, 25), Kivo::Color(255, 0, 0));
    else if (hovered)
        frame(hovered, Kivo::Color(255, 255, 255, 25), Kivo::Color(255, 0, 0));
    g->SetColor(saved);
}

void QuobelVisualHoldersManager::Impl::mouse_move(int x, int y)
{
    mouse = {x, y};
    mouse_seen = true;
    hovered = holder_at(mouse);
}

void QuobelVisualHoldersManager::Impl::mouse_down(int x, int y, int button)
{
    if (button == 0) {
        if (open)
            return;
        last_drag = {x, y};
        if (platform::IsKeyDown(platform::vk::Shift))
            return;
        dragged = holder_at({x, y});
        if (dragged) {
            open_move({dragged});
            // The press point for now: pressed at (100, 80) and released at (130, 75), mouse_up
            // makes it (30, -5).
            open->offset = {x, y};
        }
        return;
    }
    if (button != 1)
        return;
    // Sent to the old selection before it changes; the new one hears on_selected at the end, so a
    // holder that stays selected gets both calls.
    each_selected_listener(selected_holders(), [](QuobelVisualHoldersEventListener& l, Holder* h) { l.on_deselected(h); });
    if (Holder* holder = holder_at({x, y})) {
        // The window needs screen coordinates: with the client area at (200, 100), the overlay at
        // (0, 0) and a click at (30, 40), it is shown for (230, 140).
        Point screen{0, 0};
        if (Kivo::KivoAppBase* app = Kivo::gApp) {
            const platform::Point client = app->mainWindow.ClientToScreen({0, 0});
            screen = {client.x, client.y};
        }
        if (overlay) {
            const Kivo::IntPoint abs = overlay->GetAbsPos();
            screen = screen + Point(abs.x, abs.y);
        }
        if (platform::IsKeyDown(platform::vk::Control)) {
            PropertyWnd::add_to_selection(holder->properties());
        } else {
            PropertyWnd::select(holder->properties());
            PropertyWnd::show_nodes_at(holder->properties(), screen.x + x, screen.y + y);
        }
    } else {
        PropertyWnd::clear_selection();
    }
    each_selected_listener(selected_holders(), [](QuobelVisualHoldersEventListener& l, Holder* h) { l.on_selected(h); });
}

void QuobelVisualHoldersManager::Impl::mouse_drag(int x, int y)
{
    mouse = {x, y};
    mouse_seen = true;
    const bool shift = held(kKeyShift);
    if (dragged && !shift) {
        // Only the step since the last event is added, so the point where the holder was grabbed
        // stays under the pointer: position (10, 10), last (100, 80), now (103, 81) gives (13,
        // 11).
        dragged->set_position(dragged->position() + Point(x, y) - last_drag);
        last_drag = {x, y};
        return;
    }
    if (!shift)
        return;
    const Point delta = Point(x, y) - last_drag;
    // Follows the pointer even while Shift holds a dragged holder still, so the holder does not
    // jump when Shift is let go.
    last_drag = {x, y};
    if (delta == Point(0, 0) || dragged)
        return;
    const std::vector<Holder*> selected = selected_holders();
    // With no dragged holder mouse_up leaves this move open; key_up closes it, normally when Shift
    // is let go.
    open_move(selected);
    for (Holder* holder : selected)
        holder->set_position(holder->position() + delta);
    open->offset += delta;
}

void QuobelVisualHoldersManager::Impl::mouse_up(int x, int y, int button)
{
    if (button != 0)
        return;
    if (open && dragged) {
        open->offset = Point(x, y) - open->offset;
        close_move();
    }
    dragged = nullptr;
    // The holder let go of may now lie behind another one under the pointer:
    // the frame shows the one the next click takes.
    mouse = {x, y};
    mouse_seen = true;
    hovered = holder_at(mouse);
}

void QuobelVisualHoldersManager::Impl::mouse_wheel(int delta)
{
    // With A, B and C under the pointer in that order, up gives C, A, B and down gives B, C, A, so
    // one turn undoes the other.
    if (delta > 0) {
        for (auto it = holders.rbegin(); it != holders.rend(); ++it) {
            if (contains(*it, mouse) && (*it)->editable()) {
                Holder* holder = *it;
                // A reverse iterator's base is one past its element, so the next one's base names
                // the element itself. The erase ends the use of the iterators, hence the break.
                holders.erase(std::next(it).base());
                holders.insert(holders.begin(), holder);
                break;
            }
        }
    } else if (delta < 0) {
        for (auto it = holders.begin(); it != holders.end(); ++it) {
            if (contains(*it, mouse) && (*it)->editable()) {
                Holder* holder = *it;
                holders.erase(it);
                holders.push_back(holder);
                break;
            }
        }
    }
    hovered = holder_at(mouse);
}

void QuobelVisualHoldersManager::Impl::key_char(char16_t c)
{
    if (c == kCtrlZ) {
        const bool redoing = held(kKeyShift);
        // The same code serves both directions: the move goes to the other stack with its offset
        // unchanged and only the sign differs. For (30, -5), undo takes a holder from (40, 5) to
        // (10, 10) and redo brings it back.
        std::vector<Move>& from = redoing ? redo : undo;
        std::vector<Move>& to = redoing ? undo : redo;
        if (!from.empty()) {
            const Move move = from.back();
            for (Holder* holder : move.holders)
                if (std::find(holders.begin(), holders.end(), holder) != holders.end())
                    holder->set_position(redoing ? holder->position() + move.offset
                                                 : holder->position() - move.offset);
            from.pop_back();
            to.push_back(move);
            hovered = holder_at(mouse);
        }
    }
    each_selected_listener(selected_holders(),
                           [c](QuobelVisualHoldersEventListener& l, Holder* h) { l.on_key_char(h, c); });
}

void QuobelVisualHoldersManager::Impl::key_down(int key)
{
    if (key == kKeyCtrl) {
        ctrl_held = true;
        each_listener([](QuobelVisualHoldersEventListener& l) { l.set_ctrl(true); });
    }
    const bool shift = held(kKeyShift);
    each_listener([shift](QuobelVisualHoldersEventListener& l) { l.set_shift(shift); });

    const bool arrow = key >= kKeyLeft && key <= kKeyDown;
    // Ctrl is tested first and wins when Shift is down as well: Ctrl aligns, Shift alone moves by
    // one unit.
    if (arrow && held(kKeyCtrl)) {
        if (!dragged) {
            const std::vector<Holder*> selected = selected_holders();
            open_move(selected);
            if (!selected.empty()) {
                const Point reference = selected.front()->position();
                const math::Dimensions2<int> size = selected.front()->dimensions();
                // The first selected holder is the reference and stays. Aligned right, a reference
                // at x 100 with width 50 puts a holder of width 20 at 130, so both end at 150.
                for (std::size_t i = 1; i < selected.size(); ++i) {
                    Holder* holder = selected[i];
                    const Point own = holder->position();
                    const math::Dimensions2<int> own_size = holder->dimensions();
                    Point to = own;
                    switch (key) {
                    case kKeyLeft: to = {reference.x, own.y}; break;
                    case kKeyRight: to = {reference.x + size.width - own_size.width, own.y}; break;
                    case kKeyUp: to = {own.x, reference.y}; break;
                    default: to = {own.x, reference.y + size.height - own_size.height}; break;
                    }
                    holder->set_position(to);
                }
            }
            // An alignment alone never makes an undo step.
        }
    } else if (arrow && shift) {
        // During a drag the open offset is still the press point; adding a step to it would spoil
        // the displacement.
        if (!dragged) {
            const Point step = key == kKeyLeft ? Point(-1, 0)
                               : key == kKeyRight ? Point(1, 0)
                               : key == kKeyUp    ? Point(0, -1)
                                                  : Point(0, 1);
            const std::vector<Holder*> selected = selected_holders();
            open_move(selected);
            for (Holder* holder : selected)
                holder->set_position(holder->position() + step);
            // Key repeats add up: three steps right give (3, 0) and become one undo step when a
            // key is released.
            open->offset += step;
        }
    }
    if (arrow)
        hovered = holder_at(mouse);
    each_selected_listener(selected_holders(),
                           [key](QuobelVisualHoldersEventListener& l, Holder* h) { l.on_key_down(h, key); });
}

void QuobelVisualHoldersManager::Impl::key_up(int key)
{
    // A key let go during a mouse drag must not close the move, whose offset is not a displacement
    // yet.
    if (!dragged)
        close_move();
    if (key == kKeyCtrl) {
        ctrl_held = false;
        each_listener([](QuobelVisualHoldersEventListener& l) { l.set_ctrl(false); });
    }
}

void QuobelVisualHoldersManager::Impl::start_editing()
{
    // A second start would save the editor's own cursor state over the application's.
    if (editing)
        return;
    Kivo::KivoAppBase* app = Kivo::gApp;
    // The overlay of an earlier session is used again; stop_editing only takes it out of the tree.
    if (!overlay)
        overlay = new Overlay(*this);
    if (app) {
        overlay->Resize(0, 0, app->width, app->height);
        if (app->widgetManager) {
            app->widgetManager->AddWidget(overlay);
            app->widgetManager->SetFocus(overlay);
        }
    }
    editing = true;
    each_selected_listener(selected_holders(), [](QuobelVisualHoldersEventListener& l, Holder* h) { l.on_selected(h); });
    saved_cursor_showing = platform::IsSystemCursorShown();
    if (app) {
        saved_custom_cursors = app->customCursors;
        saved_cursor = app->GetCursor();
        app->SetCursor(0);
        app->EnableCustomCursors(false);
    }
    platform::ShowSystemCursor(true);
}

void QuobelVisualHoldersManager::Impl::stop_editing()
{
    if (!editing)
        return;
    Kivo::KivoAppBase* app = Kivo::gApp;
    if (overlay && overlay->mParent)
        overlay->mParent->RemoveWidget(overlay);
    editing = false;
    if (app) {
        app->SetCursor(saved_cursor);
        app->EnableCustomCursors(saved_custom_cursors);
    }
    platform::ShowSystemCursor(saved_cursor_showing);
    // Only tells the listeners; the selection in the property window is left as it is, so the next
    // start reports it again.
    each_selected_listener(selected_holders(),
                           [](QuobelVisualHoldersEventListener& l, Holder* h) { l.on_deselected(h); });
    undo.clear();
    redo.clear();
}

// --- Handle -------------------------------------------------------------------

QuobelVisualHoldersManager::QuobelVisualHoldersManager() : impl_(std::make_unique<Impl>()) {}

QuobelVisualHoldersManager::~QuobelVisualHoldersManager()
{
    // Another manager installed since then stays installed. Clearing the slot keeps holders
    // destroyed later from reaching this one.
    if (installed() == this)
        installed() = nullptr;
}

QuobelVisualHoldersManager* QuobelVisualHoldersManager::instance() { return installed(); }
void QuobelVisualHoldersManager::set_instance(QuobelVisualHoldersManager* manager) { installed() = manager; }
bool QuobelVisualHoldersManager::editing() { return installed() && installed()->is_editing(); }

void QuobelVisualHoldersManager::add_holder(Holder* holder)
{
    // Registering twice would leave two entries; removing first also drops the listeners and undo
    // moves of the earlier registration. A new holder goes last, so those before it are picked
    // first.
    remove_holder(holder);
    impl_->holders.push_back(holder);
}

void QuobelVisualHoldersManager::remove_holder(Holder* holder)
{
    std::vector<Holder*>& holders = impl_->holders;
    const auto it = std::find(holders.begin(), holders.end(), holder);
    if (it == holders.end())
        return;
    impl_->forget(holder);
    holders.erase(it);
}

void QuobelVisualHoldersManager::add_listener(Holder* holder, ListenerPtr listener)
{
    if (!listener)
        return;
    listener->set_ctrl(impl_->ctrl_held);
    impl_->listeners[holder].push_back(std::move(listener));
}

void QuobelVisualHoldersManager::start_editing() { impl_->start_editing(); }
void QuobelVisualHoldersManager::stop_editing() { impl_->stop_editing(); }
bool QuobelVisualHoldersManager::is_editing() const { return impl_->editing; }

const std::vector<Holder*>& QuobelVisualHoldersManager::holders() const { return impl_->holders; }

const std::vector<QuobelVisualHoldersManager::ListenerPtr>* QuobelVisualHoldersManager::listeners(Holder* holder) const
{
    // The pointer goes into the map and is good until the holder is removed or the manager is
    // destroyed.
    const auto it = impl_->listeners.find(holder);
    return it == impl_->listeners.end() ? nullptr : &it->second;
}

const std::vector<Move>& QuobelVisualHoldersManager::undo_moves() const { return impl_->undo; }
const std::vector<Move>& QuobelVisualHoldersManager::redo_moves() const { return impl_->redo; }
Kivo::Widget* QuobelVisualHoldersManager::overlay() const { return impl_->overlay; }
Holder* QuobelVisualHoldersManager::hovered() const { return impl_->hovered; }

} // namespace vanto::quobel
