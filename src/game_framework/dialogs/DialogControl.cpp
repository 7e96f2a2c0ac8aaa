/*
 * Runs a dialog as a list of pages whose front is the one shown. Page completion in update and
 * presses in handle both lead to next_page, the one place that dispatches scene actions, drops a
 * page or asks for closing. The last page is never dropped there, so it can still be drawn until
 * the owner removes the control. close_requested_ then keeps later calls from ending it twice.
 */
#include "game_framework/dialogs/DialogControl.h"

#include "quobel/gui/Events.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"
#include "vanto/properties/ValueUpdater.h"

#include "framework/app/KivoAppBase.h"

#include <algorithm>

namespace vanto::quobel_game::gui {

using properties::make_property_value_updater;

DialogControl::DialogControl(std::shared_ptr<DialogResources> resources,
                             std::shared_ptr<DialogPageActionDispatcher> dispatcher, const std::string& name,
                             const std::string& manager_id, DialogActionReader action_reader,
                             DialogSoundPlayer sound_player, bool design_mode)
    : resources_(std::move(resources)),
      dispatcher_(std::move(dispatcher)),
      action_reader_(std::move(action_reader)),
      sound_player_(std::move(sound_player)),
      design_mode_(design_mode)
{
    ScopeProfiler scope("DialogControl::DialogControl");
    holder_ = std::make_unique<quobel::PropertyControlHolder>(this, name, manager_id);
    // load_pages takes the name and manager id from holder_, so the holder must be in place before
    // "pages_count" is asked for.
    quobel::PropertyControlHolder& h = *holder_;
    h.get_int("pages_count", 1, make_property_value_updater<int>([this](int count) { load_pages(count); }));
    // A negative delay never runs out: such a dialog is not clicked away,
    // its pages end only by themselves.
    h.get_float("deny_skip", 0.5f, make_property_value_updater<float>([this](float v) { deny_skip_ = v; }));
    h.get_bool("input_transparancy", false,
               make_property_value_updater<bool>([this](bool v) { input_transparency_ = v; }));
    h.get_bool("non_transparent_spots", false,
               make_property_value_updater<bool>([this](bool v) { non_transparent_spots_ = v; }));
    // In design mode a size of exactly 50 by 50 is replaced by the application's size.
    if (design_mode_ && h.dimensions() == math::Dimensions2<int>(50, 50) && Kivo::gApp)
        h.set_dimensions({Kivo::gApp->width, Kivo::gApp->height});
}

DialogControl::~DialogControl()
{
    // The holder's updaters reach the pages; they go first.
    holder_.reset();
    pages_.clear();
}

// Builds only pages that have not ended: index 0 and a count of 3 give page_1 to page_3, index 2
// and a count of 5 give page_3 to page_5. A count of 0 or less leaves no pages, and update then
// closes the dialog.
void DialogControl::load_pages(int count)
{
    pages_.clear();
    const int n = std::min(count, max_pages);
    for (int i = page_index_; i < n; ++i)
        pages_.push_back(std::make_shared<DialogPage>(this, resources_, holder_->name() + "/page_" + std::to_string(i + 1),
                                                      holder_->manager_id(), action_reader_, sound_player_,
                                                      design_mode_));
}

void DialogControl::request_close()
{
    // Set before the callback, so whatever the callback reaches already sees the dialog as ending.
    close_requested_ = true;
    if (close_callback_)
        close_callback_();
}

void DialogControl::update(float dt)
{
    ScopeProfiler scope("DialogControl::update");
    // The countdown stops at exactly 0 because the skip methods compare with 0; left slightly
    // below, it would block skipping for good.
    if (deny_skip_ > 0) {
        deny_skip_ -= dt;
        if (deny_skip_ < 0)
            deny_skip_ = 0;
    }
    if (pages_.empty()) {
        // Nothing to show: the dialog ends at once instead of staying for good.
        if (!close_requested_) {
            vanto::warning_log().line() << "dialog " << name() << " has no pages; it is closed" << std::endl;
            request_close();
        }
        return;
    }
    // The change comes before the update, so a page that has just started gets this frame's time
    // as well.
    if (pages_.front()->complete())
        next_page();
    if (!pages_.empty())
        pages_.front()->update(dt);
}

void DialogControl::next_page()
{
    // Once the last page has ended, the clicks and updates that reach the
    // dialog before its owner takes it away end nothing more: its scene
    // actions ran once.
    if (pages_.empty() || close_requested_)
        return;
    ++page_index_;
    if (dispatcher_)
        dispatcher_->dispatch(pages_.front()->scene_actions());
    // The last page stays in the list, which is why size 1 and not an empty list marks the end.
    if (pages_.size() == 1) {
        request_close();
        return;
    }
    // Held here so the old page outlives pop_front while the new one starts from it.
    const std::shared_ptr<DialogPage> previous = pages_.front();
    pages_.pop_front();
    pages_.front()->start(*previous, page_index_);
}

void DialogControl::skip_page()
{
    if (deny_skip_ == 0 && !pages_.empty() && pages_.front()->can_skip())
        next_page();
}

void DialogControl::skip_pages()
{
    if (deny_skip_ != 0)
        return;
    // The number of rounds is fixed beforehand, as the last page never leaves the list and a loop
    // until empty might not end. Each page passed still has its scene actions dispatched.
    const std::size_t times = pages_.size();
    for (std::size_t i = 0; i < times; ++i) {
        if (pages_.empty() || !pages_.front()->can_skip())
            break;
        next_page();
    }
}

// Lets every event through to handle, which makes the real choice.
quobel::AcceptResult DialogControl::accepts(const quobel::events::Event&) { return true; }

quobel::HandleResult DialogControl::handle(const quobel::events::Event& event)
{
    quobel::HandleResult result = false;
    if (event.handler())
        return result;
    using Mode = DialogPage::InputTransparency;
    const Mode mode = pages_.empty() ? Mode::unset : pages_.front()->input_transparency();
    const auto* cursor = dynamic_cast<const quobel::CursorEvent*>(&event);
    if (!cursor)
        return result;
    // The page's own mode outranks the dialog's flag, and unset falls back to it. If the event is
    // let through, a spot of the page under the cursor can still claim it.
    if ((!input_transparency_ && mode != Mode::transparent) || mode == Mode::non_transparent)
        result = true;
    else if (non_transparent_spots_ && !pages_.empty())
        result = pages_.front()->spot_at(saturating_difference(cursor->position(), absolute_position())) != nullptr;

    // Skipping does not depend on the result above: a press inside turns the page even when the
    // event is not taken. A select press ends one page, a context press as many as can be skipped.
    if (dynamic_cast<const quobel::SelectPressEvent*>(&event)) {
        if (inside(cursor->position()))
            skip_page();
    } else if (dynamic_cast<const quobel::ContextPressEvent*>(&event)) {
        if (inside(cursor->position()))
            skip_pages();
    }
    return result;
}

void DialogControl::on_draw(Kivo::Graphics& g)
{
    if (!pages_.empty())
        pages_.front()->draw(g);
}

} // namespace vanto::quobel_game::gui
