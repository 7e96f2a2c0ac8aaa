#include "platform/sdl/X11Present.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <cstring>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace platform::sdl {

struct X11Link::Native
{
    Display* display = nullptr;
    ::Window window = 0;
    int fd = -1;
    int completion = -1; // the event type of a finished put, -1 before an image
    XShmSegmentInfo segment{};
    GC gc = nullptr;
};

namespace {

bool gAttachFailed = false;

int NoteAttachError(Display*, XErrorEvent*)
{
    gAttachFailed = true;
    return 0;
}

XImage* ImageOf(void* image)
{
    return static_cast<XImage*>(image);
}

} // namespace

std::unique_ptr<X11Link> X11Link::Of(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display)
        return nullptr;
    auto native = std::make_unique<Native>();
    native->display = info.info.x11.display;
    native->window = info.info.x11.window;
    native->fd = ConnectionNumber(native->display);
    return std::unique_ptr<X11Link>(new X11Link(std::move(native)));
#else
    (void)window;
    return nullptr;
#endif
}

X11Link::X11Link(std::unique_ptr<Native> native) : native_(std::move(native)) {}

X11Link::~X11Link()
{
    DropImage();
}

bool X11Link::HasEvents()
{
    // Only what Xlib holds already is looked at first: asking Xlib to look
    // further (as a search of its queue that finds nothing does) reads the
    // socket, a system call each time.
    Display* display = native_->display;
    TakeCompletions();
    if (XEventsQueued(display, QueuedAlready) > 0)
        return true;
    pollfd socket{native_->fd, POLLIN, 0};
    if (poll(&socket, 1, 0) == 0)
        return false;
    // Something arrived: when it is only the answers to the frames' puts,
    // SDL has nothing to read.
    XEventsQueued(display, QueuedAfterReading);
    TakeCompletions();
    return XEventsQueued(display, QueuedAlready) > 0 || poll(&socket, 1, 0) != 0;
}

bool X11Link::TakeCompletions()
{
    if (native_->completion < 0)
        return false;
    // The answers at the head of the queue are taken; one behind another
    // event is left for SDL, which passes over it.
    Display* display = native_->display;
    bool any = false;
    XEvent event;
    while (XEventsQueued(display, QueuedAlready) > 0) {
        XPeekEvent(display, &event);
        if (event.type != native_->completion)
            break;
        XNextEvent(display, &event);
        any = true;
    }
    if (lastPut_ != 0 && XLastKnownRequestProcessed(display) >= lastPut_)
        lastPut_ = 0;
    return any;
}

bool X11Link::MakeImage(int width, int height)
{
    DropImage();
    Display* display = native_->display;
    if (width <= 0 || height <= 0 || !XShmQueryExtension(display))
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, native_->window, &attributes) || !attributes.visual)
        return false;
    const Visual* visual = attributes.visual;
    if ((attributes.depth != 24 && attributes.depth != 32) || visual->red_mask != 0xFF0000u ||
        visual->green_mask != 0xFF00u || visual->blue_mask != 0xFFu)
        return false;
    XShmSegmentInfo& segment = native_->segment;
    segment = XShmSegmentInfo{};
    XImage* image = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                                    nullptr, &segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image)
        return false;
    if (image->bits_per_pixel != 32 || image->byte_order != LSBFirst || image->bytes_per_line < width * 4) {
        XDestroyImage(image);
        return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
    segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    void* memory = shmat(segment.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(segment.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        return false;
    }
    segment.shmaddr = image->data = static_cast<char*>(memory);
    segment.readOnly = False;
    // A server on another machine cannot attach the memory: it answers
    // with an error, which is caught here instead of ending the program.
    gAttachFailed = false;
    XSync(display, False);
    auto* before = XSetErrorHandler(NoteAttachError);
    const bool attached = XShmAttach(display, &segment) != 0;
    XSync(display, False);
    XSetErrorHandler(before);
    // Attached or not, the memory goes away with the last one to let it go.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached || gAttachFailed) {
        image->data = nullptr;
        XDestroyImage(image);
        shmdt(memory);
        segment = XShmSegmentInfo{};
        return false;
    }
    native_->gc = XCreateGC(display, native_->window, 0, nullptr);
    native_->completion = XShmGetEventBase(display) + ShmCompletion;
    std::memset(memory, 0, bytes);
    // The memory stays mapped while anyone holds it: the surface drawn into
    // a lent image may outlive the image.
    memory_ = std::shared_ptr<void>(memory, [](void* address) { shmdt(address); });
    image_ = image;
    lent_ = false;
    lastPut_ = 0;
    return true;
}

std::shared_ptr<void> X11Link::LendImage(int width, int height, int pitchBytes, std::uint8_t*& bytes,
                                         std::size_t& size)
{
    bytes = nullptr;
    size = 0;
    if (!MakeImage(width, height))
        return nullptr;
    XImage* image = ImageOf(image_);
    if (image->bytes_per_line != pitchBytes) {
        DropImage();
        return nullptr;
    }
    lent_ = true;
    lentClient_ = Size{};
    putsSinceAnswer_ = 0;
    bytes = static_cast<std::uint8_t*>(memory_.get());
    size = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
    return memory_;
}

bool X11Link::PresentLent(const void* keeper, Point origin, Size client, const Rect* rects, int count)
{
    if (!image_ || !lent_ || memory_.get() != keeper)
        return false;
    XImage* image = ImageOf(image_);
    if (origin.x < 0 || origin.y < 0 || client.width <= 0 || client.height <= 0 ||
        origin.x + client.width > image->width || origin.y + client.height > image->height)
        return false;
    // A window moved or resized shows another part of the image, or more
    // of it: all of that is put.
    const bool moved = origin != lentOrigin_ || client != lentClient_;
    lentOrigin_ = origin;
    lentClient_ = client;
    // Only now and then is a frame's put answered: an answer each frame
    // would wake the event pump each frame. The server may fall behind by
    // a few frames, and no more: then the frame waits for the answer.
    constexpr int kAnswerEvery = 16;
    if (lastPut_ != 0) {
        TakeCompletions();
        if (lastPut_ != 0 && putsSinceAnswer_ >= 2 * kAnswerEvery)
            WaitForLastPut();
    }
    clipped_.clear();
    if (moved)
        clipped_.push_back(Rect{0, 0, client.width, client.height});
    for (int i = 0; i < count && !moved; ++i) {
        const Rect r{std::max(rects[i].left, 0), std::max(rects[i].top, 0), std::min(rects[i].right, client.width),
                     std::min(rects[i].bottom, client.height)};
        if (r.right > r.left && r.bottom > r.top)
            clipped_.push_back(r);
    }
    if (clipped_.empty())
        return true;
    const bool answer = lastPut_ == 0 && putsSinceAnswer_ >= kAnswerEvery;
    putsSinceAnswer_ = answer ? 0 : putsSinceAnswer_ + 1;
    return Put(clipped_.data(), static_cast<int>(clipped_.size()), origin, answer);
}

int X11Link::ImageWidth() const
{
    return image_ ? ImageOf(image_)->width : 0;
}

int X11Link::ImageHeight() const
{
    return image_ ? ImageOf(image_)->height : 0;
}

void X11Link::WaitForLastPut()
{
    if (lastPut_ == 0)
        return;
    TakeCompletions();
    if (lastPut_ == 0)
        return;
    // What arrived since is read once.
    XEventsQueued(native_->display, QueuedAfterReading);
    TakeCompletions();
    if (lastPut_ == 0)
        return;
    // The server has not read the last frame yet: its answer is awaited.
    ++waits_;
    XSync(native_->display, False);
    TakeCompletions();
    lastPut_ = 0;
}

bool X11Link::Put(const Rect* rects, int count, Point from, bool answer)
{
    XImage* image = ImageOf(image_);
    Display* display = native_->display;
    for (int i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        const bool last = answer && i + 1 == count;
        // Only the last put of a frame is answered: the server reads the
        // puts in order.
        const unsigned long serial = NextRequest(display);
        if (!XShmPutImage(display, native_->window, native_->gc, image, r.left + from.x, r.top + from.y, r.left,
                          r.top, static_cast<unsigned>(r.right - r.left), static_cast<unsigned>(r.bottom - r.top),
                          last ? True : False))
            return false;
        if (last)
            lastPut_ = serial;
    }
    XFlush(display);
    return true;
}

bool X11Link::Present(const std::uint32_t* pixels, int pitchBytes, const Rect* rects, int count)
{
    if (!image_)
        return false;
    XImage* image = ImageOf(image_);
    WaitForLastPut();
    const auto* from = reinterpret_cast<const std::uint8_t*>(pixels);
    auto* to = reinterpret_cast<std::uint8_t*>(image->data);
    clipped_.clear();
    for (int i = 0; i < count; ++i) {
        const Rect r{std::max(rects[i].left, 0), std::max(rects[i].top, 0), std::min(rects[i].right, image->width),
                     std::min(rects[i].bottom, image->height)};
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        const std::size_t bytes = static_cast<std::size_t>(r.right - r.left) * 4;
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(to + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line + static_cast<std::ptrdiff_t>(r.left) * 4,
                        from + static_cast<std::ptrdiff_t>(y) * pitchBytes + static_cast<std::ptrdiff_t>(r.left) * 4,
                        bytes);
        clipped_.push_back(r);
    }
    return clipped_.empty() || Put(clipped_.data(), static_cast<int>(clipped_.size()), Point{0, 0}, true);
}

bool X11Link::ShowAgain()
{
    if (!image_)
        return false;
    // Reading the image while the server may still read it too is safe.
    if (lent_) {
        const Rect client{0, 0, lentClient_.width, lentClient_.height};
        return client.right <= 0 || Put(&client, 1, lentOrigin_, false);
    }
    const Rect all{0, 0, ImageOf(image_)->width, ImageOf(image_)->height};
    return Put(&all, 1, Point{0, 0}, true);
}

bool X11Link::HasWindowManager()
{
    Display* display = native_->display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data);
    const bool found = status == Success && type == XA_WINDOW && format == 32 && count == 1;
    if (data)
        XFree(data);
    return found;
}

void X11Link::Cover(const Rect& area)
{
    if (area.Width() <= 0 || area.Height() <= 0)
        return;
    Display* display = native_->display;
    XMoveResizeWindow(display, native_->window, area.left, area.top, static_cast<unsigned>(area.Width()),
                      static_cast<unsigned>(area.Height()));
    XFlush(display);
}

void X11Link::DropImage()
{
    if (!image_)
        return;
    Display* display = native_->display;
    XImage* image = ImageOf(image_);
    XShmDetach(display, &native_->segment);
    // The server lets the memory go before it is unmapped here.
    XSync(display, False);
    TakeCompletions();
    memory_.reset();
    image->data = nullptr;
    XDestroyImage(image);
    if (native_->gc)
        XFreeGC(display, native_->gc);
    native_->gc = nullptr;
    native_->segment = XShmSegmentInfo{};
    native_->completion = -1;
    image_ = nullptr;
    lent_ = false;
    lastPut_ = 0;
}

} // namespace platform::sdl
