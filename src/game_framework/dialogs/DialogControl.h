#pragma once

// The control that shows one dialog: it makes all of the dialog's pages from
// its description, shows and updates the first remaining page, moves to the
// next when the shown one is complete or skipped, decides which cursor
// events the dialog takes and asks its owner to close it when the last page
// ends.

#include "game_framework/dialogs/DialogPage.h"
#include "game_framework/dialogs/DialogResources.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/gui/Control.h"

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace vanto::quobel_game::gui {

class DialogControl : public quobel::Control {
public:
    static constexpr int max_pages = 25;

    DialogControl(std::shared_ptr<DialogResources> resources, std::shared_ptr<DialogPageActionDispatcher> dispatcher,
                  const std::string& name, const std::string& manager_id, DialogActionReader action_reader,
                  DialogSoundPlayer sound_player, bool design_mode);
    ~DialogControl() override;

    // Advances the dialog; a dialog without pages asks to close at once.
    void update(float dt);
    void set_close_callback(std::function<void()> callback) { close_callback_ = std::move(callback); }

    // Skips the shown page when skips are allowed and it can be skipped.
    void skip_page();
    // Skips pages up to the first one that cannot be skipped, or to the end.
    void skip_pages();

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_draw(Kivo::Graphics& g) override;

    // Ends the shown page and shows the next; after the last the dialog
    // asks to close.
    void next_page();

    const std::list<std::shared_ptr<DialogPage>>& pages() const { return pages_; }
    std::string name() const { return holder_->name(); }
    int page_index() const { return page_index_; }
    float deny_skip_time() const { return deny_skip_; }
    bool input_transparency() const { return input_transparency_; }
    bool non_transparent_spots() const { return non_transparent_spots_; }

private:
    void load_pages(int count);
    void request_close();

    std::shared_ptr<DialogResources> resources_;
    std::shared_ptr<DialogPageActionDispatcher> dispatcher_;
    DialogActionReader action_reader_;
    DialogSoundPlayer sound_player_;
    bool design_mode_;
    float deny_skip_ = 0.5f;
    bool input_transparency_ = false;
    bool non_transparent_spots_ = false;
    std::function<void()> close_callback_;
    std::list<std::shared_ptr<DialogPage>> pages_;
    int page_index_ = 0;
    bool close_requested_ = false;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
};

} // namespace vanto::quobel_game::gui
