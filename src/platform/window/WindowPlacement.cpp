// Centring the main window in the work area.

#include "platform/window/Window.h"

namespace platform {

Rect CenteredPlacement(Rect workArea, Size outer, Size client)
{
    // The frame keeps its thickness while the client shrinks, so it is taken off before scaling
    // and added back after.
    const int frameWidth = outer.width - client.width;
    const int frameHeight = outer.height - client.height;
    int width = outer.width;
    int height = outer.height;
    // Integer arithmetic, truncating; a client area without width or height
    // has no proportions to keep.
    if (width > workArea.Width()) {
        // Outer 1208 x 828 around client 1200 x 800 in a work area of 1000 x 700: the client
        // becomes 992 wide and 992 * 800 / 1200 = 661 high, so the outer size is 1000 x 689.
        width = workArea.Width();
        if (client.width > 0)
            height = static_cast<int>(static_cast<long long>(width - frameWidth) * client.height / client.width) +
                     frameHeight;
    }
    // Tests the height the first step may have reduced. Shrinking here can only narrow the window,
    // so the width limit still holds.
    if (height > workArea.Height()) {
        height = workArea.Height();
        if (client.height > 0)
            width = static_cast<int>(static_cast<long long>(height - frameHeight) * client.width / client.height) +
                    frameWidth;
    }
    const int left = workArea.left + (workArea.Width() - width) / 2;
    const int top = workArea.top + (workArea.Height() - height) / 2;
    return Rect{left, top, left + width, top + height};
}

void Window::CenterInWorkArea()
{
    if (!IsOpen() || IsFullScreen())
        return;
    const Size client = ClientSize();
    const Size outer = OuterSize();
    const Rect placed = CenteredPlacement(WorkArea(), outer, client);
    const Size newClient{placed.Width() - (outer.width - client.width), placed.Height() - (outer.height - client.height)};
    if (newClient != client)
        SetClientSize(newClient);
    // Set after the size, since the corner was worked out for the new one.
    SetPosition(Point{placed.left, placed.top});
}

} // namespace platform
