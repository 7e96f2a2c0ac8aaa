#pragma once

// The story intro of a new game: nine pages, each a full-screen picture
// (one of five "frame" animations) and on most a talking character (one of
// five "talker" animations with its comic phrases).  The ten files load on
// a worker thread while the first page plays; a page whose time is up
// waits for the next page's files.  A click in the first moments of a page
// ends the intro, a later click turns to the next page.
//
// The worker holds its own reference to the loader data: the loaded
// counters and the ready flag are atomics, and a stop flag it reads between
// files ends it early.  The intro's end sets that flag and joins the
// worker after its current file.  Without a worker (none could start, or
// the run's loads stay on the main thread) the files load at once.

#include "game_framework/screens/BaseIntro.h"
#include "platform/system/Thread.h"
#include "quobel/gui/ComicPhrases.h"

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Font;
}

namespace vanto::quobel {
class Control;
}

namespace vanto::quobel::a3d {
class Animation;
}

namespace vanto::quobel_game::vor_lane {

class VorlaneIntro : public gui::BaseIntro {
public:
    static constexpr int frame_count = 5;
    static constexpr int talker_count = 5;

    using AnimationPtr = std::shared_ptr<quobel::a3d::Animation>;
    // Loads one file; the worker calls it.
    using FileLoader = std::function<AnimationPtr(const std::string& path)>;

    // What the worker and the intro share.  An animation is read only once
    // its counter shows it loaded.
    struct Data {
        std::array<AnimationPtr, frame_count> frames;
        std::array<AnimationPtr, talker_count> talkers;
        std::atomic<int> frames_loaded{0};
        std::atomic<int> talkers_loaded{0};
        // The first frame and the first talker are in.
        std::atomic<bool> ready{false};
        // Read between files: the worker ends early when it is set.
        std::atomic<bool> stop{false};
        FileLoader load;
    };

    struct Page {
        int frame = -1;
        int talker = -1;
        float elapsed = 0.0f;
    };
    struct Timing {
        float page_time = 5.0f;
        float smart_skip_time = 1.0f;
    };

    // Serves the loader data's animations by their file names.
    class AnimLoader : public quobel::TextRenderControl::BaseAnimationLoader {
    public:
        AnimLoader(std::shared_ptr<Data> data, std::map<std::string, int> frames, std::map<std::string, int> talkers);
        AnimationPtr load(const std::string& name) override;

    private:
        std::shared_ptr<Data> data_;
        std::map<std::string, int> frames_;
        std::map<std::string, int> talkers_;
    };

    // One image font from the language's intro folder, cached.
    class FontLoader : public quobel::TextRenderControl::BaseFontLoader {
    public:
        std::shared_ptr<Kivo::Font> load(const std::string& name) override;

    private:
        bool tried_ = false;
        std::shared_ptr<Kivo::Font> font_;
    };

    // The pages go on the parent; the files load through `load`, by
    // default the a3d loader.
    explicit VorlaneIntro(quobel::Control& parent, FileLoader load = {});
    // Stops the worker and waits for its current file.
    ~VorlaneIntro() override;

    void update(float dt) override;
    void draw(Kivo::Graphics& g) override;
    bool is_finished(float* overtime) override;
    bool skip(bool request) override;

    // The file names of frame i and talker i, as the page controls ask for
    // them, and the lower-case paths the worker loads.
    static std::string frame_file(int i);
    static std::string talker_file(int i);
    static std::string frame_load_path(int i);
    static std::string talker_load_path(int i);
    // The fixed page table.
    static std::vector<Page> page_table();

    const std::vector<Page>& pages() const { return pages_; }
    const std::vector<Timing>& timings() const { return timings_; }
    int current() const { return current_; }
    bool ready() const { return data_->ready.load(); }
    bool started() const { return started_; }
    bool loader_running() const { return thread_.IsRunning(); }
    const std::shared_ptr<Data>& data() const { return data_; }
    const std::shared_ptr<quobel::TextRenderControl>& frame_control() const { return frame_control_; }
    const std::shared_ptr<quobel::TextRenderControl>& talker_control() const { return talker_control_; }

private:
    static void loader_thread(void* argument);
    static void load_files(Data& data);
    std::shared_ptr<quobel::TextRenderControl> make_page_control(const std::string& file);
    void advance();
    void stop_loader();

    quobel::Control& parent_;
    std::shared_ptr<Data> data_;
    std::vector<Page> pages_;
    int current_ = 0;
    std::vector<Timing> timings_;
    bool started_ = false;
    std::shared_ptr<AnimLoader> anim_loader_;
    std::shared_ptr<FontLoader> font_loader_;
    std::shared_ptr<quobel::TextRenderControl> frame_control_;
    std::shared_ptr<quobel::TextRenderControl> talker_control_;
    platform::Thread thread_;
};

} // namespace vanto::quobel_game::vor_lane
