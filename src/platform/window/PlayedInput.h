#pragma once

// Input the program plays to its own window (scripted runs): it arrives as
// the host's input would, through the same translation, on whichever backend
// runs.  Positions are client pixels.  Nothing happens without a window.

#include "platform/window/Geometry.h"
#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"

#include <string>
#include <string_view>

namespace platform {

struct PlayedInput
{
    enum class Kind { MouseMove, MouseButton, Wheel, Key, Text, Close };
    Kind kind = Kind::MouseMove;
    Point client;
    MouseButton button = MouseButton::Left;
    bool down = false;
    int clicks = 1;
    int steps = 0;
    VirtualKey key = 0;
    std::string utf8;
};

void PlayInput(const PlayedInput& input);

void PlayMouseMove(Point client);
void PlayMouseButton(MouseButton button, bool down, Point client);
// Press and release.
void PlayClick(MouseButton button, Point client);
void PlayWheel(int steps);
void PlayKey(VirtualKey key, bool down);
// Press and release.
void PlayKeyPress(VirtualKey key);
// Typed text, UTF-8.
void PlayText(std::string_view utf8);
// The user closes the window.
void PlayClose();

} // namespace platform
