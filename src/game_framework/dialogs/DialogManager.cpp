/*
 * Shows queued dialogs in the order they were pushed, driven entirely by update. A control's close
 * callback merely sets a flag, which the next update consumes before it takes another dialog from
 * the queue. In design mode a dialog without a description first gets a copy of the default one,
 * and the shown dialog stands still during editing.
 */
#include "game_framework/dialogs/DialogManager.h"

#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/QuobelVisualHoldersManager.h"
#include "quobel/gui/Skin.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include <vector>

namespace vanto::quobel_game::gui {

namespace {

// Root of the nodes that serve as the pattern for a dialog with no description yet.
constexpr const char* default_dialog = "root/common/default_dialog";

// The node is the one named or lies below it.
bool names_node_or_below(const std::string& node, const std::string& name)
{
    // The prefix alone is not enough: "root/a" must match "root/a/b" but not "root/ab", hence the
    // test for "/" behind it.
    if (node.compare(0, name.size(), name) != 0)
        return false;
    return node.size() == name.size() || node[name.size()] == '/';
}

} // namespace

DialogManager::DialogManager(std::function<void()> shown_callback, DialogActionReader action_reader,
                             DialogSoundPlayer sound_player, bool design_mode)
    : DialogManager(std::move(shown_callback), std::move(action_reader), std::move(sound_player), design_mode,
                    quobel::QuobelVisualHoldersManager::editing())
{
}

DialogManager::DialogManager(std::function<void()> shown_callback, DialogActionReader action_reader,
                             DialogSoundPlayer sound_player, bool design_mode, bool editing_snapshot)
    : shown_callback_(std::move(shown_callback)),
      action_reader_(std::move(action_reader)),
      sound_player_(std::move(sound_player)),
      design_mode_(design_mode),
      editing_snapshot_(editing_snapshot)
{
}

DialogManager::~DialogManager() = default;

// Requests are not compared with each other, so a dialog pushed twice is shown twice.
void DialogManager::push_dialog(std::shared_ptr<DialogResources> resources,
                                std::shared_ptr<DialogPageActionDispatcher> dispatcher, const std::string& name,
                                const std::string& manager_id)
{
    queue_.push_back(PushedDialog{std::move(resources), std::move(dispatcher), name, manager_id});
}

// Neither the close flag nor the shown callback is touched. A flag left set does no harm to a
// dialog pushed later, since update resets it before showing one.
void DialogManager::clear()
{
    control_.reset();
    current_.reset();
    queue_.clear();
}

void DialogManager::update(float dt)
{
    ScopeProfiler scope("DialogManager::update");
    // Done here and not in the callback, because a control asks to close from inside its own
    // update and would be destroyed while still running. The next dialog can follow in this same
    // call, without an empty frame between.
    if (close_requested_) {
        close_requested_ = false;
        current_.reset();
        control_.reset();
    }
    if (!queue_.empty() && !control_) {
        // Copied out of the queue first, as pop_front destroys the front record.
        current_ = std::make_shared<PushedDialog>(queue_.front());
        queue_.pop_front();
        show_next(*current_);
    }
    if (!control_)
        return;
    const bool editing = quobel::QuobelVisualHoldersManager::editing();
    // The snapshot follows each change, so the language is saved once when editing ends and not
    // every frame. The comparison is made only while a dialog is shown.
    if (design_mode_ && editing != editing_snapshot_) {
        editing_snapshot_ = editing;
        if (!editing)
            if (quobel::Skin* skin = quobel::Skin::instance())
                skin->save_language();
    }
    if (!editing)
        control_->update(dt);
}

// An override may return null: show_next allows for it, and the next update goes on to the
// following dialog.
std::shared_ptr<DialogControl> DialogManager::create_control(const PushedDialog& record)
{
    return std::make_shared<DialogControl>(record.resources, record.dispatcher, record.name, record.manager_id,
                                           action_reader_, sound_player_, design_mode_);
}

void DialogManager::show_next(const PushedDialog& record)
{
    // The copy has to come before create_control, whose constructor already reads the description.
    // A dialog whose node exists is left as it is, and an unknown manager id skips the copying.
    if (design_mode_) {
        properties::PropertyManager* own = quobel::PropertyManagers::find_by_id(record.manager_id);
        if (own && !own->find(record.name)) {
            std::set<std::string> visited;
            // Both copies share one visited set, so a node name handled in the first is passed
            // over in the second.
            copy_description(default_dialog, quobel::common_property_manager_id, record.name, record.manager_id,
                             visited);
            copy_description(default_dialog, quobel::lang_property_manager_id, record.name,
                             quobel::lang_property_manager_id, visited);
        }
    }
    control_ = create_control(record);
    if (control_)
        control_->set_close_callback([self = std::weak_ptr<DialogManager*>(self_)] {
            if (const auto manager = self.lock())
                (*manager)->request_close();
        });
    if (shown_callback_)
        shown_callback_();
}

void DialogManager::copy_description(const std::string& source_name, const std::string& source_manager_id,
                                     const std::string& destination_name, const std::string& destination_manager_id,
                                     std::set<std::string>& visited)
{
    properties::PropertyManager* source = quobel::PropertyManagers::find_by_id(source_manager_id);
    properties::PropertyManager* destination = quobel::PropertyManagers::find_by_id(destination_manager_id);
    if (!source || !destination)
        return;
    // The names first: the copy adds nodes, perhaps to the same manager.
    std::vector<std::string> names;
    for (const auto& [name, node] : source->nodes())
        if (names_node_or_below(name, source_name) && !visited.contains(name))
            names.push_back(name);
    // The recursion below may already have handled names collected here, so each is checked again.
    for (const std::string& name : names) {
        if (visited.contains(name))
            continue;
        properties::Properties* node = source->find(name);
        if (!node)
            continue;
        // The part below the source carries over: with source "root/a" and destination "root/b",
        // "root/a/page_1" becomes "root/b/page_1". The source node itself has an empty suffix.
        const std::string suffix = name.substr(source_name.size());
        quobel::QuobelPropertyHolder holder(destination_name + suffix, destination_manager_id);
        // Names and texts are taken as copies before the first write, so writing cannot disturb
        // the list being walked.
        std::vector<std::pair<std::string, std::string>> values;
        for (const properties::Property* value : node->values())
            values.emplace_back(value->name(), value->value());
        for (const auto& [value_name, text] : values)
            holder.text(value_name, text);
        // Must precede the recursion: the node matches its own name, so it would otherwise be
        // collected again without end.
        visited.insert(name);
        copy_description(name, source_manager_id, holder.name(), destination_manager_id, visited);
    }
}

} // namespace vanto::quobel_game::gui
