#pragma once

// Intro loaders: the main menu starts one while its logos play, polls it
// every frame and takes the intro once it is done.
//
// MainIntroSimpleLoader loads one a3d animation on a worker thread and
// makes an intro that plays it.  The worker touches only its loader; the
// done flag is published after the intro.  cancel and finish join the
// worker (a join lasts at most one animation load), and so does the
// destructor.  When no thread can be started the animation is loaded at
// once, on the calling thread, so that the load still ends.

#include "game_framework/screens/BaseIntro.h"
#include "platform/system/Thread.h"
#include "quobel/animation/AnimationRender.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace vanto::quobel_game::gui {

class MainIntroLoader {
public:
    MainIntroLoader() = default;
    MainIntroLoader(const MainIntroLoader&) = delete;
    MainIntroLoader& operator=(const MainIntroLoader&) = delete;
    virtual ~MainIntroLoader() = default;

    virtual void start() = 0;
    // Takes leave of the load: a running one is cancelled; the result goes.
    virtual void finish() = 0;
    virtual void cancel() = 0;
    virtual bool is_done() const = 0;
    // The intro once done, else empty.
    virtual std::shared_ptr<BaseIntro> result() const = 0;
};

// An intro that plays one animation from time 0 and ends with it; a click
// always ends it when its caller asks so.
class SimpleIntro : public BaseIntro {
public:
    explicit SimpleIntro(const quobel::a3d::AnimationRef& animation);
    ~SimpleIntro() override;

    void update(float dt) override;
    void draw(Kivo::Graphics& g) override;
    // Over once the player's time reached the play time; a looping
    // animation never ends by itself.
    bool is_finished(float* overtime) override;
    bool skip(bool request) override { return request; }

    const quobel::a3d::AnimationRender& player() const { return player_; }

private:
    quobel::a3d::AnimationRender player_;
};

class MainIntroSimpleLoader : public MainIntroLoader {
public:
    // Loads the animation of a path (run on the worker).
    using AnimationLoad = std::function<quobel::a3d::AnimationRef(const std::string& path)>;
    // Starts `function(argument)` on the thread; false when none can start.
    using ThreadStart = std::function<bool(platform::Thread& thread, platform::ThreadFunction function, void* argument)>;

    // `file_path` names the animation with or without its ".a3d" extension.
    // Empty functions stand for the a3d loader and the platform's threads.
    explicit MainIntroSimpleLoader(std::string file_path, AnimationLoad load = {}, ThreadStart thread_start = {});
    // Cancels a running load.
    ~MainIntroSimpleLoader() override;

    void start() override;
    void finish() override;
    void cancel() override;
    bool is_done() const override { return done_.load(std::memory_order_acquire); }
    std::shared_ptr<BaseIntro> result() const override;

    const std::string& file_path() const { return file_path_; }
    // A new path for the next start; while idle (after finish or cancel).
    void set_file_path(std::string file_path) { file_path_ = std::move(file_path); }
    // A worker was started and not joined yet.
    bool has_worker() const { return has_worker_; }

private:
    static void intro_loading_proc(void* loader);
    void load();
    void join_worker();

    std::string file_path_;
    AnimationLoad load_;
    ThreadStart thread_start_;
    platform::Thread worker_;
    bool has_worker_ = false;
    std::atomic<bool> cancel_requested_{false};
    std::atomic<bool> done_{false};
    // Written by the worker before done_ is set; read only once done_ is seen.
    std::shared_ptr<SimpleIntro> loaded_intro_;
};

} // namespace vanto::quobel_game::gui
