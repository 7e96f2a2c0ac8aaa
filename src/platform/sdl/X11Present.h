#pragma once

// The SDL window's X connection, used beside SDL where SDL costs more than
// the window needs:
// - whether the connection holds anything for SDL's event pump, so that a
//   pump with nothing to read is left out;
// - frames put on the window from a shared-memory image of its own. SDL's
//   window surface waits for the server's answer at every update; here the
//   changed rectangles are copied into the image and put without waiting,
//   and the next frame writes the image only once the server has read the
//   last one (its completion comes back on the connection).
// The X headers stay in the source file.

#include "platform/window/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Window;

namespace platform::sdl {

class X11Link
{
public:
    // Null where the window is not on an X server.
    static std::unique_ptr<X11Link> Of(SDL_Window* window);
    ~X11Link();
    X11Link(const X11Link&) = delete;
    X11Link& operator=(const X11Link&) = delete;

    // True when the connection holds events no one has read yet, queued or
    // waiting on its socket. The server's answers to the frames' puts are
    // taken here and do not count.
    bool HasEvents();

    // Makes the shared image for frames of width x height; false where the
    // server or its visual cannot show them so (the caller presents
    // otherwise).
    bool MakeImage(int width, int height);
    bool HasImage() const { return image_ != nullptr; }
    int ImageWidth() const;
    int ImageHeight() const;
    // Copies `rects` (inside the image) of the X8R8G8B8 frame into the image
    // and puts them on the window.
    bool Present(const std::uint32_t* pixels, int pitchBytes, const Rect* rects, int count);
    // Makes a shared image of width x height (rows of pitchBytes) that the
    // caller draws into itself, and frames are put from without a copy
    // (PresentLent); null where the server or its visual cannot show it so,
    // or its rows would be of another length. `bytes` and `size` tell the
    // image's memory, which stays while the returned keeper is held, after
    // the image was dropped too.
    std::shared_ptr<void> LendImage(int width, int height, int pitchBytes, std::uint8_t*& bytes, std::size_t& size);
    // Puts `rects` of a client area of `client` size lying at `origin` in
    // the lent image on the window; false where the image is not the one
    // lent with `keeper` (any more). The server reads the image when it
    // gets to the puts: pixels drawn into it before then show a frame early,
    // and are put again with the frame they belong to.
    bool PresentLent(const void* keeper, Point origin, Size client, const Rect* rects, int count);
    // Puts the whole image on the window again (it was uncovered).
    bool ShowAgain();
    void DropImage();

    // True when a window manager runs that names itself on the root window
    // (one that takes a window to the whole screen when asked).
    bool HasWindowManager();
    // Moves and sizes the window over `area` itself, as a window manager
    // would for a full-screen window.
    void Cover(const Rect& area);

    // How often a frame had to wait for the server to read the last one.
    std::uint64_t Waits() const { return waits_; }

private:
    struct Native;
    explicit X11Link(std::unique_ptr<Native> native);
    // Takes the answers to earlier puts that arrived; true when the last
    // put was read by the server.
    bool TakeCompletions();
    void WaitForLastPut();
    // Puts the rectangles, read from `from` + their corner in the image;
    // the last one answered when `answer`.
    bool Put(const Rect* rects, int count, Point from, bool answer);

    std::unique_ptr<Native> native_;
    void* image_ = nullptr;
    std::shared_ptr<void> memory_; // the image's shared memory, while there is one
    bool lent_ = false;            // the image was lent: its owner draws into it
    Point lentOrigin_;             // where the last lent frame's client lay in it
    Size lentClient_;
    int putsSinceAnswer_ = 0;      // lent frames put since the last one answered
    unsigned long lastPut_ = 0; // the serial of the last put still unanswered, 0 when none
    std::uint64_t waits_ = 0;
    std::vector<Rect> clipped_;
};

} // namespace platform::sdl
