/*
 * Loads an animation, normally on a worker thread, and wraps it in an intro that plays it. start
 * launches the worker, which stores the intro and then raises the done flag; the owner polls
 * is_done and fetches the result. The owner's thread alone starts and joins the worker, and cancel
 * and finish join before they drop the intro, so the two threads never write it at once.
 */
#include "game_framework/screens/MainIntroLoader.h"
#include "game_framework/screens/MainThreadLoads.h"

#include "quobel/animation/A3dLoader.h"
#include "quobel/animation/TextureCache.h"

#include <cctype>

namespace vanto::quobel_game::gui {

namespace {

bool has_a3d_extension(const std::string& path)
{
    static const char extension[] = ".a3d";
    constexpr std::size_t n = sizeof extension - 1;
    if (path.size() < n)
        return false;
    // Compares the last four characters without regard to case, so "INTRO.A3D" matches. The cast
    // matters because tolower is undefined for negative char values.
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != extension[i])
            return false;
    return true;
}

quobel::a3d::AnimationRef load_a3d(const std::string& path)
{
    const std::string file = has_a3d_extension(path) ? path : path + ".a3d";
    return quobel::a3d::load_a3d_animation(file, quobel::a3d::missing_message);
}

bool start_platform_thread(platform::Thread& thread, platform::ThreadFunction function, void* argument)
{
    // False makes start load on the calling thread, which is how the main-thread switch takes
    // effect.
    return !loads_on_main_thread() && thread.Start(function, argument);
}

} // namespace

// --- SimpleIntro ---------------------------------------------------------------

SimpleIntro::SimpleIntro(const quobel::a3d::AnimationRef& animation)
{
    player_.set_animation(animation);
}

SimpleIntro::~SimpleIntro() = default;

void SimpleIntro::update(float dt)
{
    player_.update(dt);
}

void SimpleIntro::draw(Kivo::Graphics& g)
{
    player_.draw(g);
}

bool SimpleIntro::is_finished(float* overtime)
{
    // The player wraps a looping animation by its play time.
    const quobel::a3d::AnimationRef& animation = player_.get_animation();
    // A looping animation with no play time is not held here; it counts as over at once instead of
    // blocking forever.
    if (animation && animation->looped() && player_.play_time() > 0)
        return false;
    // With a play time of 2.0 and a player time of 2.25 the intro is over by 0.25; exactly 2.0
    // also ends it, with 0 left over. The output is written only when the intro has ended.
    const float over = player_.get_time() - player_.play_time();
    if (over < 0)
        return false;
    if (overtime != nullptr)
        *overtime = over;
    return true;
}

// --- MainIntroSimpleLoader -----------------------------------------------------

MainIntroSimpleLoader::MainIntroSimpleLoader(std::string file_path, AnimationLoad load, ThreadStart thread_start)
    : file_path_(std::move(file_path)),
      load_(load ? std::move(load) : AnimationLoad(load_a3d)),
      thread_start_(thread_start ? std::move(thread_start) : ThreadStart(start_platform_thread))
{
}

MainIntroSimpleLoader::~MainIntroSimpleLoader()
{
    // The worker uses this object's members, so it must be joined before they are destroyed.
    cancel();
}

void MainIntroSimpleLoader::start()
{
    // A second call does nothing while a worker is unjoined or a result is waiting.
    if (has_worker_ || is_done())
        return;
    // Cleared before the thread exists, or a request left from an earlier cancel would throw away
    // the new load.
    cancel_requested_.store(false, std::memory_order_relaxed);
    if (thread_start_(worker_, &MainIntroSimpleLoader::intro_loading_proc, this)) {
        has_worker_ = true;
        return;
    }
    // No thread: the load happens now, so that the menu still gets its intro.
    load();
}

void MainIntroSimpleLoader::intro_loading_proc(void* loader)
{
    static_cast<MainIntroSimpleLoader*>(loader)->load();
}

void MainIntroSimpleLoader::load()
{
    quobel::a3d::AnimationRef animation = load_(file_path_);
    // The load itself cannot be interrupted; a cancel is noticed only here. One that comes later
    // is still honoured, since cancel resets the intro after the join.
    if (cancel_requested_.load(std::memory_order_acquire))
        return;
    loaded_intro_ = std::make_shared<SimpleIntro>(animation);
    // The release store pairs with the acquire load in is_done, so a thread that sees true also
    // sees the intro stored above.
    done_.store(true, std::memory_order_release);
}

void MainIntroSimpleLoader::join_worker()
{
    if (has_worker_) {
        worker_.Join();
        has_worker_ = false;
    }
}

void MainIntroSimpleLoader::finish()
{
    // Once done, the worker has nothing left but to return, so the join is short; otherwise cancel
    // waits for the load.
    if (is_done())
        join_worker();
    else
        cancel();
    done_.store(false, std::memory_order_relaxed);
    loaded_intro_.reset();
    // Unlike cancel, this forgets the path too, so another start needs set_file_path first.
    file_path_.clear();
}

void MainIntroSimpleLoader::cancel()
{
    if (has_worker_) {
        cancel_requested_.store(true, std::memory_order_release);
        // The intro may be reset only after the join, as the worker could still be writing it.
        join_worker();
    }
    // What a cancelled load made is dropped.
    done_.store(false, std::memory_order_relaxed);
    loaded_intro_.reset();
}

std::shared_ptr<BaseIntro> MainIntroSimpleLoader::result() const
{
    if (!is_done())
        return {};
    return loaded_intro_;
}

} // namespace vanto::quobel_game::gui
