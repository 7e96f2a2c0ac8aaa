#pragma once

// Readers that keep a view of a surface's pixels instead of a copy of them
// (the headless window keeps the frame it was shown so): a watch runs once,
// just before the surface's pixels are next written (a lock for writing, a
// blit or fill onto it, a pixel set, a flip into it), for the reader to
// take its copy then. A surface has one watch at a time; setting one
// replaces the last. The watch runs on the thread that writes.

#include "platform/display/Surface.h"

#include <functional>

namespace platform {

void WatchNextWrite(const Surface& surface, std::function<void()> beforeWrite);
void ClearWriteWatch(const Surface& surface);

// A frame written into a surface and presented from it at once: while the
// scope lives, writes to the surface run no watch, as the present that
// follows replaces the view anyway. Should no present come, the scope's
// end runs a watch still set after a write, and the view takes the pixels
// as they are then. Scopes on one surface may nest.
class FrameWriteScope
{
public:
    explicit FrameWriteScope(SurfacePtr surface);
    ~FrameWriteScope();
    FrameWriteScope(const FrameWriteScope&) = delete;
    FrameWriteScope& operator=(const FrameWriteScope&) = delete;

private:
    SurfacePtr surface_;
};

namespace detail {

// Called by the surface's own write paths, and before a flip into it.
void BeforeSurfaceWrite(const Surface& surface);

} // namespace detail

} // namespace platform
