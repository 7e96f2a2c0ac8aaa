/*
 * Packs each kind of scripted input into a PlayedInput and hands it to the current driver. The
 * helpers all end in PlayInput and set only the fields their kind needs, leaving the rest at their
 * defaults.
 */
#include "platform/window/PlayedInput.h"

#include "platform/BackendDriver.h"

namespace platform {

void PlayInput(const PlayedInput& input)
{
    // Without a driver the input is dropped, not kept for later.
    if (detail::BackendDriver* driver = detail::CurrentDriver())
        driver->PlayInput(input);
}

void PlayMouseMove(Point client)
{
    PlayedInput input;
    input.kind = PlayedInput::Kind::MouseMove;
    input.client = client;
    PlayInput(input);
}

// Leaves clicks at 1; a caller that wants another count fills a PlayedInput itself.
void PlayMouseButton(MouseButton button, bool down, Point client)
{
    PlayedInput input;
    input.kind = PlayedInput::Kind::MouseButton;
    input.client = client;
    input.button = button;
    input.down = down;
    PlayInput(input);
}

void PlayClick(MouseButton button, Point client)
{
    PlayMouseButton(button, true, client);
    PlayMouseButton(button, false, client);
}

// Takes no position, so client stays at 0, 0.
void PlayWheel(int steps)
{
    PlayedInput input;
    input.kind = PlayedInput::Kind::Wheel;
    input.steps = steps;
    PlayInput(input);
}

void PlayKey(VirtualKey key, bool down)
{
    PlayedInput input;
    input.kind = PlayedInput::Kind::Key;
    input.key = key;
    input.down = down;
    PlayInput(input);
}

void PlayKeyPress(VirtualKey key)
{
    PlayKey(key, true);
    PlayKey(key, false);
}

void PlayText(std::string_view utf8)
{
    PlayedInput input;
    input.kind = PlayedInput::Kind::Text;
    // Copied, so the input owns its text rather than pointing into the caller's buffer.
    input.utf8 = std::string(utf8);
    PlayInput(input);
}

void PlayClose()
{
    PlayedInput input;
    input.kind = PlayedInput::Kind::Close;
    PlayInput(input);
}

} // namespace platform
