/*
 * Keeps renderables in a vector indexed by level number, with a queue in front of it for
 * newcomers. update() empties the queue into the levels, sorts them if needed, then walks each
 * running level, removing the dead and updating the rest; draw() only reads the result.
 * Renderables may call back into the layer while being updated, so the walk goes by index and
 * compares clears_ with the value it started from.
 */
#include "game_framework/render/RenderLayer.h"

#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"

#include <algorithm>

namespace vanto::quobel_game {

RenderLayer::~RenderLayer()
{
    clear();
}

void RenderLayer::add(RenderableRef renderable, int level)
{
    if (level < 0) {
        vanto::warning_log().line() << "render layer: renderable refused at level " << level << std::endl;
        return;
    }
    // A null reference is dropped silently here, so later code can dereference list entries
    // without a check.
    if (renderable)
        pending_.emplace_back(std::move(renderable), level);
}

RenderLayer::Level* RenderLayer::level_record(int level, const char* operation)
{
    if (level < 0) {
        vanto::warning_log().line() << "render layer: " << operation << " of level " << level << " ignored"
                                    << std::endl;
        return nullptr;
    }
    // Level 3 on an empty layer makes four records, 0 to 3, visible and updating by default.
    // Growing may move the records, so the returned pointer is good only until the next growth.
    const auto needed = static_cast<std::size_t>(level) + 1;
    if (levels_.size() < needed)
        levels_.resize(needed);
    return &levels_[static_cast<std::size_t>(level)];
}

void RenderLayer::merge_pending()
{
    if (pending_.empty())
        return;
    std::vector<std::pair<RenderableRef, int>> joining;
    joining.swap(pending_);
    for (auto& [renderable, level] : joining) {
        renderable->owner_layer_ = this;
        level_record(level, "add")->renderables.push_back(std::move(renderable));
    }
    unsorted_ = true;
}

void RenderLayer::update(float dt)
{
    merge_pending();
    const bool sort = unsorted_;
    // Lowered before the walk, so a mark_unsorted() made during an update survives to the next
    // one.
    unsorted_ = false;
    const std::uint32_t clears = clears_;
    const std::size_t count = levels_.size();
    for (std::size_t li = 0; li < count && clears == clears_; ++li) {
        // One flag serves the whole layer, so paused levels are sorted too before they are
        // skipped.
        if (sort) {
            std::stable_sort(levels_[li].renderables.begin(), levels_[li].renderables.end(),
                             renderable_level_less);
        }
        if (!levels_[li].updating)
            continue;
        // Compacts the list in place while walking it; re-reads the list at
        // every step because an update may clear the whole layer.
        std::size_t kept = 0;
        std::size_t i = 0;
        for (; clears == clears_ && i < levels_[li].renderables.size(); ++i) {
            std::vector<RenderableRef>& list = levels_[li].renderables;
            if (list[i]->is_dead()) {
                list[i]->owner_layer_ = nullptr;
                list[i].reset();
                continue;
            }
            if (kept != i)
                list[kept] = std::move(list[i]);
            BaseRenderable* r = list[kept].get();
            // Keeps the renderable alive until its update returns, even if that update clears the
            // layer.
            const RenderableRef hold = list[kept];
            ++kept;
            r->update(dt);
        }
        // Cuts off the emptied slots at the tail; after a clear this level may no longer exist.
        if (clears == clears_)
            levels_[li].renderables.resize(kept);
    }
}

void RenderLayer::draw(Kivo::Graphics& g)
{
    for (std::size_t li = 0; li < levels_.size(); ++li) {
        if (!levels_[li].visible)
            continue;
        for (std::size_t i = 0; i < levels_[li].renderables.size(); ++i) {
            BaseRenderable* r = levels_[li].renderables[i].get();
            if (!r->is_dead())
                r->draw(g);
        }
    }
}

void RenderLayer::clear()
{
    ++clears_;
    pending_.clear();
    std::vector<Level> levels;
    // The levels are detached first, so a call back into the layer from kill() finds it already
    // empty.
    levels.swap(levels_);
    for (Level& level : levels) {
        for (const RenderableRef& r : level.renderables) {
            r->owner_layer_ = nullptr;
            r->kill();
        }
    }
}

void RenderLayer::set_level_visible(int level, bool visible)
{
    if (Level* record = level_record(level, "visibility"))
        record->visible = visible;
}

void RenderLayer::set_level_paused(int level, bool paused)
{
    if (Level* record = level_record(level, "pause"))
        record->updating = !paused;
}

} // namespace vanto::quobel_game
