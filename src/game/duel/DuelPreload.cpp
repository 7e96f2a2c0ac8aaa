/*
 * Loads a list of resources on a worker thread and returns them to the unloaded state later. poll
 * drives this from update to update, while finish and join_and_release wait for the worker when
 * the caller cannot. Two flags carry the state: worker_held_ means a thread has yet to be joined,
 * and the task's preloaded flag means its list has been gone through.
 */
#include "game/duel/DuelPreload.h"

#include "game_framework/resources/ResourcesLoader.h"
#include "game_framework/screens/MainThreadLoads.h"
#include "quobel/xml/Document.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"

namespace vanto::quobel_game::vor_lane {

DuelWindowPreload::DuelWindowPreload() = default;

DuelWindowPreload::~DuelWindowPreload()
{
    // The worker uses the task through a plain pointer, so it must end before the members are
    // destroyed.
    if (worker_held_)
        raise_and_join();
}

void DuelWindowPreload::collect_delay_load_objects(const std::string& list_file)
{
    // Names once collected are kept, and a different list file passed later is not read.
    if (!names_.empty())
        return;
    quobel::xml::Document document;
    if (!document.load(list_file))
        return;
    const quobel::xml::NodePtr list = quobel::xml::find_node(document, "root/delay_load_objects");
    if (!list)
        return;
    names_.reserve(list->attributes().size());
    // Only the attribute's name counts: "panel" becomes "gui/windows/duel/panel".
    for (const quobel::xml::Attribute& attribute : list->attributes())
        names_.push_back(duel_window_folder + "/" + attribute.name());
}

void DuelWindowPreload::load_all(Task& task)
{
    if (task.loader)
        for (const std::string& name : task.names)
            task.loader->load(name);
    // Set last, so a reader that sees it true knows the loop is over.
    task.preloaded.store(true);
}

void DuelWindowPreload::delay_load_proc(void* argument)
{
    load_all(*static_cast<Task*>(argument));
}

// Call only with no worker held: replacing the task would free the one a running worker still
// uses.
void DuelWindowPreload::start(const std::shared_ptr<ResourcesLoader>& loader, bool idle)
{
    // A fresh task each time: a worker reads only its own copy.
    task_ = std::make_shared<Task>();
    task_->names = names_;
    task_->loader = loader;
    priorities_.clear();
    if (gui::loads_on_main_thread()) {
        load_all(*task_);
        return;
    }
    if (!worker_.Start(&DuelWindowPreload::delay_load_proc, task_.get())) {
        vanto::warning_log().line() << "duel: the preload thread did not start; the duel window loads at once"
                                    << std::endl;
        load_all(*task_);
        return;
    }
    worker_held_ = true;
    if (idle) {
        priorities_.push_back(platform::ThreadPriority::Idle);
        worker_.SetPriority(platform::ThreadPriority::Idle);
    }
}

void DuelWindowPreload::raise_and_join()
{
    priorities_.push_back(platform::ThreadPriority::TimeCritical);
    worker_.SetPriority(platform::ThreadPriority::TimeCritical);
    worker_.Join();
    worker_held_ = false;
}

void DuelWindowPreload::poll(const std::shared_ptr<ResourcesLoader>& loader, const std::string& list_file,
                             bool in_stadium, bool screen_open)
{
    // Tested before preloaded(), which can already be true while the thread is still unjoined.
    if (worker_held_) {
        if (!worker_.IsRunning()) {
            worker_.Join();
            worker_held_ = false;
        }
        return;
    }
    if (preloaded()) {
        if (!screen_open && !in_stadium)
            release_delay_load_objects(loader, list_file);
        return;
    }
    if (in_stadium) {
        collect_delay_load_objects(list_file);
        start(loader, true);
    }
}

void DuelWindowPreload::finish(const std::shared_ptr<ResourcesLoader>& loader, const std::string& list_file)
{
    if (preloaded())
        return;
    if (!worker_held_) {
        collect_delay_load_objects(list_file);
        start(loader, false);
    }
    // Tested again because start may have loaded everything on this thread, leaving nothing to
    // join.
    if (worker_held_)
        raise_and_join();
}

void DuelWindowPreload::join_and_release(const std::shared_ptr<ResourcesLoader>& loader,
                                         const std::string& list_file)
{
    if (worker_held_)
        raise_and_join();
    release_delay_load_objects(loader, list_file);
}

void DuelWindowPreload::release_delay_load_objects(const std::shared_ptr<ResourcesLoader>& loader,
                                                   const std::string& list_file)
{
    if (worker_held_)
        return;
    collect_delay_load_objects(list_file);
    if (loader)
        for (const std::string& name : names_)
            loader->unload(name);
    // With the flag cleared, the next poll in the stadium starts a new load.
    if (task_)
        task_->preloaded.store(false);
}

} // namespace vanto::quobel_game::vor_lane
