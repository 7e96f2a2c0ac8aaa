/*
 * Plays a timed sequence of pages while a worker fills the animation slots those pages need. The
 * constructor starts the worker and prepares one timing for each page; after that, update drives
 * everything: it waits for the ready flag, builds the first page's controls, adds up the page's
 * time and calls advance. The page controls ask for animations by name through a loader that reads
 * the shared slots, and the two counters tell both that loader and advance which slots are filled.
 * The counters vouch for every lower index as well, so each kind of file must load in rising
 * order.
 */
#include "game/menu/IntroScreen.h"

#include "game/base/GamePaths.h"
#include "game_framework/screens/LayoutSize.h"
#include "game_framework/screens/MainThreadLoads.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/animation/A3dLoader.h"
#include "quobel/gui/Control.h"
#include "vanto/log/Channels.h"

#include "framework/fonts/FontHost.h"
#include "framework/fonts/ImageFont.h"
#include "framework/pak/PakInterface.h"
#include "platform/files/FileSystem.h"

#include <utility>

namespace vanto::quobel_game::vor_lane {

namespace {

constexpr const char* intro_timings_path = "root/common/intro";

// File names count from one: index 0 gives "1", so frame_file(0) ends in
// /intro/frame_1/part_1.A3D.
std::string number(int i) { return std::to_string(i + 1); }

// The worker's own reference to the data, handed over at its start.
struct LoaderStart {
    std::shared_ptr<VorlaneIntro::Data> data;
};

} // namespace

// --- Names ------------------------------------------------------------------

std::string VorlaneIntro::frame_file(int i)
{
    // This spelling is a lookup key: the constructor fills the loader's map with it and the page
    // controls ask by it, so both must come from this function. The disk path differs in the case
    // of its extension.
    return data_language_folder() + "/intro/frame_" + number(i) + "/part_" + number(i) + ".A3D";
}

std::string VorlaneIntro::talker_file(int i) { return data_language_folder() + "/intro/talker/Dumb_" + number(i) + ".A3D"; }

std::string VorlaneIntro::frame_load_path(int i)
{
    return data_language_folder() + "/intro/frame_" + number(i) + "/part_" + number(i) + ".a3d";
}

std::string VorlaneIntro::talker_load_path(int i)
{
    return data_language_folder() + "/intro/talker/dumb_" + number(i) + ".a3d";
}

std::vector<VorlaneIntro::Page> VorlaneIntro::page_table()
{
    // Each pair is a frame index and a talker index, with -1 for none. Frame 0 comes back between
    // the others, on pages 0, 1, 2, 4 and 8.
    return {{0, 0}, {0, 1}, {0, 2}, {1, -1}, {0, 3}, {2, -1}, {3, -1}, {4, -1}, {0, 4}};
}

// --- Loaders ----------------------------------------------------------------

VorlaneIntro::AnimLoader::AnimLoader(std::shared_ptr<Data> data, std::map<std::string, int> frames,
                                     std::map<std::string, int> talkers)
    : data_(std::move(data)), frames_(std::move(frames)), talkers_(std::move(talkers))
{
}

VorlaneIntro::AnimationPtr VorlaneIntro::AnimLoader::load(const std::string& name)
{
    // The counter is read before the slot, since the worker may still be writing any slot at or
    // above it. Frame 2 is handed out once the counter has reached 3; until then the caller gets
    // null.
    if (const auto frame = frames_.find(name); frame != frames_.end())
        return frame->second < data_->frames_loaded.load() ? data_->frames[static_cast<std::size_t>(frame->second)]
                                                            : AnimationPtr();
    if (const auto talker = talkers_.find(name); talker != talkers_.end())
        return talker->second < data_->talkers_loaded.load()
                   ? data_->talkers[static_cast<std::size_t>(talker->second)]
                   : AnimationPtr();
    return {};
}

std::shared_ptr<Kivo::Font> VorlaneIntro::FontLoader::load(const std::string& name)
{
    // Set before the search, so a missing font is looked for and logged once. The first name asked
    // for decides the result; later calls return the same font, or null, whatever their name.
    if (!tried_) {
        tried_ = true;
        const std::string path = data_language_folder() + "/intro/" + name;
        // The archives first, then the disk.
        Kivo::PakInterfaceBase* paks = Kivo::GetPakInterface();
        const bool found = paks != nullptr ? paks->FileExists(path) : platform::FileExists(path);
        if (found)
            font_ = std::make_shared<Kivo::ImageFont>(Kivo::GetFontHost(), path);
        else
            vanto::warning_log().line() << "intro: no font \"" << path << "\"" << std::endl;
    }
    return font_;
}

// --- The worker -------------------------------------------------------------

void VorlaneIntro::load_files(Data& data)
{
    const auto load = [&data](const std::string& path) {
        return data.load ? data.load(path) : quobel::a3d::load_a3d_animation(path, quobel::a3d::missing_silent);
    };
    // Slots are filled before their counters rise, and the counters rise before ready is set, so a
    // reader that sees ready finds both first animations in place.
    data.frames[0] = load(frame_load_path(0));
    data.talkers[0] = load(talker_load_path(0));
    data.frames_loaded.store(1);
    data.talkers_loaded.store(1);
    data.ready.store(true);
    // In the order of the pages, so each page's files come before or while
    // the earlier pages play.
    const struct {
        bool frame;
        int index;
    } rest[] = {{false, 1}, {false, 2}, {true, 1}, {false, 3}, {true, 2}, {true, 3}, {true, 4}, {false, 4}};
    // Storing index + 1 declares all lower slots filled. Were frame 2 listed before frame 1, the
    // counter would go to 3 while slot 1 was still empty.
    for (const auto& file : rest) {
        if (data.stop.load())
            return;
        if (file.frame) {
            data.frames[static_cast<std::size_t>(file.index)] = load(frame_load_path(file.index));
            data.frames_loaded.store(file.index + 1);
        } else {
            data.talkers[static_cast<std::size_t>(file.index)] = load(talker_load_path(file.index));
            data.talkers_loaded.store(file.index + 1);
        }
    }
}

void VorlaneIntro::loader_thread(void* argument)
{
    // Takes over the block the constructor released. Its shared pointer keeps the data alive until
    // the loading returns.
    std::unique_ptr<LoaderStart> start(static_cast<LoaderStart*>(argument));
    load_files(*start->data);
}

// --- The intro --------------------------------------------------------------

VorlaneIntro::VorlaneIntro(quobel::Control& parent, FileLoader load)
    : parent_(parent), data_(std::make_shared<Data>()), pages_(page_table())
{
    data_->load = std::move(load);
    bool threaded = false;
    if (!gui::loads_on_main_thread()) {
        auto start = std::make_unique<LoaderStart>(LoaderStart{data_});
        // Ownership passes only after a successful start; if the start fails, the unique pointer
        // still frees the block and the files load below.
        threaded = thread_.Start(&VorlaneIntro::loader_thread, start.get());
        if (threaded)
            start.release(); // the worker owns it now
    }
    if (!threaded)
        load_files(*data_);

    // The keys count from one, page_time_1 to page_time_9, while timings_ is indexed from zero in
    // step with pages_.
    quobel::QuobelPropertyHolder holder(intro_timings_path, quobel::common_property_manager_id);
    for (std::size_t n = 1; n <= pages_.size(); ++n) {
        Timing timing;
        timing.page_time = holder.get_float("page_time_" + std::to_string(n), 5.0f);
        timing.smart_skip_time = holder.get_float("smart_skip_time_" + std::to_string(n), 1.0f);
        timings_.push_back(timing);
    }

    std::map<std::string, int> frames, talkers;
    for (int i = 0; i < frame_count; ++i)
        frames[frame_file(i)] = i;
    for (int i = 0; i < talker_count; ++i)
        talkers[talker_file(i)] = i;
    anim_loader_ = std::make_shared<AnimLoader>(data_, std::move(frames), std::move(talkers));
    font_loader_ = std::make_shared<FontLoader>();
}

VorlaneIntro::~VorlaneIntro()
{
    frame_control_.reset();
    talker_control_.reset();
    stop_loader();
}

void VorlaneIntro::stop_loader()
{
    // The flag goes up before the join; otherwise the join would wait for all the remaining files.
    data_->stop.store(true);
    if (thread_.Id() != 0)
        thread_.Join();
}

std::shared_ptr<quobel::TextRenderControl> VorlaneIntro::make_page_control(const std::string& file)
{
    auto control = std::make_shared<quobel::TextRenderControl>(&parent_, font_loader_, file, anim_loader_);
    control->set_dimensions(gui::application_layout_size());
    return control;
}

void VorlaneIntro::update(float dt)
{
    // No page time passes until the first files are in.
    if (!data_->ready.load())
        return;
    if (!started_) {
        const Page& page = pages_[static_cast<std::size_t>(current_)];
        if (page.frame >= 0)
            frame_control_ = make_page_control(frame_file(page.frame));
        if (page.talker >= 0)
            talker_control_ = make_page_control(talker_file(page.talker));
        started_ = true;
    }
    if (current_ >= 0 && current_ < static_cast<int>(pages_.size())) {
        Page& page = pages_[static_cast<std::size_t>(current_)];
        page.elapsed += dt;
        // A time exactly reached counts as up. If advance can't turn yet, elapsed keeps growing
        // and the next update tries again; on the last page that growth is what is_finished
        // measures.
        if (!(timings_[static_cast<std::size_t>(current_)].page_time > page.elapsed))
            advance();
    }
    // The worker is done: let it go at once rather than at the end.
    if (data_->frames_loaded.load() == frame_count && data_->talkers_loaded.load() == talker_count &&
        thread_.Id() != 0)
        thread_.Join();
}

void VorlaneIntro::advance()
{
    const int last = static_cast<int>(pages_.size()) - 1;
    if (current_ >= last)
        return;
    const Page& now = pages_[static_cast<std::size_t>(current_)];
    // An index of -1 is below any counter, so a page without a talker never waits for one.
    const Page& next = pages_[static_cast<std::size_t>(current_ + 1)];
    // The next page waits for its files.
    if (next.frame >= data_->frames_loaded.load() || next.talker >= data_->talkers_loaded.load())
        return;
    // A control is kept while its file stays the same: from page 0 to page 1 frame 0 stays and
    // only the talker is replaced.
    if (next.frame < 0)
        frame_control_.reset();
    else if (next.frame != now.frame || !frame_control_)
        frame_control_ = make_page_control(frame_file(next.frame));
    if (next.talker < 0)
        talker_control_.reset();
    else if (next.talker != now.talker || !talker_control_)
        talker_control_ = make_page_control(talker_file(next.talker));
    ++current_;
}

void VorlaneIntro::draw(Kivo::Graphics& g) { (void)g; }

bool VorlaneIntro::is_finished(float* overtime)
{
    if (pages_.empty() || current_ != static_cast<int>(pages_.size()) - 1)
        return false;
    // With a page time of 5.0 and 5.5 elapsed, the overtime is 0.5. It is written only when the
    // intro has finished.
    const float over = pages_.back().elapsed - timings_.back().page_time;
    if (over < 0.0f)
        return false;
    if (overtime)
        *overtime = over;
    return true;
}

bool VorlaneIntro::skip(bool request)
{
    (void)request;
    if (pages_.empty() || current_ >= static_cast<int>(pages_.size()) - 1)
        return true;
    const std::size_t page = static_cast<std::size_t>(current_);
    // True ends the intro, false keeps it running. With a skip time of 1.0, a click at 0.8 returns
    // true, and one at 1.2 asks for the next page and returns false, even if that page still waits
    // for its files.
    if (!(timings_[page].smart_skip_time < pages_[page].elapsed))
        return true;
    advance();
    return false;
}

} // namespace vanto::quobel_game::vor_lane
