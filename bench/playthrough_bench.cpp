// The first play-through (tests/playthrough/run1.txt) played headless from a
// fresh install on the 100 ms step clock, as the play-through test plays it.
// Measured over the whole run, in host time:
//   - each update step (the framework's update and the game's step), its
//     99th percentile against the 10 ms step (goal: under half);
//   - each drawn frame (drawing and presenting), its 99th percentile
//     against a 60 Hz frame (goal: under half).
// When the game runs again on day 3 after Continue, its game is saved and
// the saved game loaded, many times; in turn with them, the same bytes of
// both files are written and read again through the same atomic replace (a
// new temporary file, the old game linked aside, both renamed into place)
// in the same run (goal: within 2x of each; medians); and the game loaded
// again and again with no save between (warm), beside its bytes read, with
// the heap blocks a warm load asks for and their bytes.
// It prints its six figures; its status is non-zero when the run failed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "TownBenchRun.h"
#include "game/app/CommandLine.h"
#include "game/app/ScriptExpectations.h"
#include "game/session/SavedGames.h"
#include "platform/files/FileSystem.h"
#include "vanto/file/AbstractFile.h"
#include "vanto/io/FileBuf.h"

#ifndef VORLANE_PLAYTHROUGH_SCRIPT
#error "VORLANE_PLAYTHROUGH_SCRIPT names the first play-through's script"
#endif

namespace vl = vanto::quobel_game::vor_lane;

namespace {

// The blocks `operator new` hands out while `counting` is set.
struct HeapCount {
    bool counting = false;
    std::size_t blocks = 0;
    std::size_t bytes = 0;
};
HeapCount heap_count;

} // namespace

// Every other form of `operator new` and `delete` comes down to these.
void* operator new(std::size_t size)
{
    if (heap_count.counting) {
        ++heap_count.blocks;
        heap_count.bytes += size;
    }
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

constexpr double kStepSeconds = 0.010;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kRepeats = 100;
// The play-through's clock: every pass moves it 100 ms, from the same start.
constexpr long kStepClockMs = 100;
constexpr std::uint64_t kClockStartMs = 3'600'000;

double now_seconds()
{
    return static_cast<double>(platform::HostPerformanceCounter()) /
           static_cast<double>(platform::PerformanceFrequency());
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

// A new file name + ".tmp" holding the bytes, as a save writes it.
bool write_temporary(const std::string& file, const std::string& bytes)
{
    const std::string tmp = file + ".tmp";
    if (!platform::MakeRoomForNewFile(tmp))
        return false;
    vanto::io::FileBuf buffer;
    if (!buffer.open(tmp.c_str(), vanto::FileMode::out | vanto::FileMode::binary | vanto::FileMode::trunc |
                                      vanto::FileMode::noreplace))
        return false;
    const bool written = buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size())) ==
                             static_cast<std::streamsize>(bytes.size()) &&
                         buffer.pubsync() == 0;
    return buffer.close() != nullptr && written;
}

// The same bytes in place through the save's atomic replace of the pair.
bool replace_pair(const vl::SavedGameFiles& files, const std::string& game_bytes, const std::string& info_bytes)
{
    if (!write_temporary(files.game, game_bytes) || !write_temporary(files.info, info_bytes))
        return false;
    const std::string kept = files.game + ".old";
    if (!platform::MakeRoomForNewFile(kept) || !platform::LinkFile(files.game, kept))
        return false;
    if (!platform::ReplaceFile(files.game + ".tmp", files.game) || !platform::ReplaceFile(files.info + ".tmp", files.info))
        return false;
    return platform::MakeRoomForNewFile(kept);
}

struct Figures {
    std::vector<double> updates;
    std::vector<double> draws;
    double save = 0, save_bytes = 0, load = 0, load_bytes = 0, warm_load = 0, warm_bytes = 0;
    std::size_t load_blocks = 0, load_block_bytes = 0;
    std::size_t game_size = 0, info_size = 0;
    bool measured = false;
    std::string error;
};

// Saves and loads the running game, and puts the same bytes in place and
// reads them, in turn kRepeats times, so the disk's moods fall on both.
void measure_save_and_load(const std::shared_ptr<vanto::quobel_game::logic::BaseGame>& game,
                           const vl::SavedGameFiles& files, Figures& figures)
{
    const vl::SaveResult first = vl::save_game(game, files);
    std::string game_bytes, info_bytes;
    if (!first.saved() || !bench_files::read_file_bytes(files.game, game_bytes) || !bench_files::read_file_bytes(files.info, info_bytes)) {
        figures.error = "the game could not be saved and read: " + first.reason;
        return;
    }
    std::vector<double> save, save_bytes, load, load_bytes;
    for (int i = 0; i < kRepeats; ++i) {
        double start = now_seconds();
        const vl::SaveResult saved = vl::save_game(game, files);
        save.push_back(now_seconds() - start);
        if (!saved.saved()) {
            figures.error = "the game could not be saved: " + saved.reason;
            return;
        }
        start = now_seconds();
        const auto loaded = vl::load_game(files);
        load.push_back(now_seconds() - start);
        if (!loaded) {
            figures.error = "the saved game could not be loaded";
            return;
        }
        start = now_seconds();
        if (!replace_pair(files, game_bytes, info_bytes)) {
            figures.error = "the same bytes could not be put in place";
            return;
        }
        save_bytes.push_back(now_seconds() - start);
        std::string back;
        start = now_seconds();
        const bool read = bench_files::read_file_bytes(files.game, back);
        load_bytes.push_back(now_seconds() - start);
        if (!read || back != game_bytes) {
            figures.error = "the game's bytes did not read back";
            return;
        }
    }
    // Warm: the game loaded again and again with no save between, in turn
    // with its bytes read, so neither follows the save's syncs.
    std::vector<double> warm, warm_bytes;
    for (int i = 0; i < kRepeats; ++i) {
        // The heap is counted on the last load (a few instructions a block).
        heap_count = HeapCount{i == kRepeats - 1, 0, 0};
        double start = now_seconds();
        const auto loaded = vl::load_game(files);
        warm.push_back(now_seconds() - start);
        heap_count.counting = false;
        if (!loaded) {
            figures.error = "the saved game could not be loaded again";
            return;
        }
        std::string back;
        start = now_seconds();
        const bool read = bench_files::read_file_bytes(files.game, back);
        warm_bytes.push_back(now_seconds() - start);
        if (!read) {
            figures.error = "the game's bytes did not read back";
            return;
        }
    }
    figures.load_blocks = heap_count.blocks;
    figures.load_block_bytes = heap_count.bytes;
    figures.warm_load = median(warm);
    figures.warm_bytes = median(warm_bytes);
    figures.save = median(save);
    figures.load = median(load);
    figures.save_bytes = median(save_bytes);
    figures.load_bytes = median(load_bytes);
    figures.game_size = game_bytes.size();
    figures.info_size = info_bytes.size();
    figures.measured = true;
}

} // namespace

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    town_bench::Scratch scratch("vorlane_playthrough_bench_");
    if (!platform::StartBackend("headless")) {
        std::fprintf(stderr, "the headless backend does not start\n");
        return 1;
    }
    platform::SetManualClock(true);
    platform::SetManualClockReading(kClockStartMs);
    auto script = vl::read_input_script(VORLANE_PLAYTHROUGH_SCRIPT, vl::game_expectation_names());
    if (!script) {
        std::fprintf(stderr, "the script %s cannot be read\n", VORLANE_PLAYTHROUGH_SCRIPT);
        platform::StopBackend();
        return 1;
    }

    Figures figures;
    bool played = false;         // a game has run
    bool left_the_game = false;  // after it, the save and exit has reached the main menu
    vl::RunOptions options;
    options.script = std::move(script);
    options.step_clock = kStepClockMs;
    options.failure_snapshot = (scratch.root / "failure.png").string();
    options.on_update_time = [&](double seconds) { figures.updates.push_back(seconds); };
    options.on_draw_time = [&](double seconds) { figures.draws.push_back(seconds); };
    options.on_frame = [&](const vl::GameRunView& view, long) {
        if (figures.measured || !figures.error.empty())
            return;
        vl::VorlaneScreenSystem* screens = view.app.vorlane_screen_system();
        vl::GameSession* session = screens ? screens->game_session() : nullptr;
        const auto shared = session ? session->game() : nullptr;
        auto* game = dynamic_cast<vl::Game*>(shared.get());
        const bool running = game != nullptr && game->running;
        if (!running) {
            left_the_game = left_the_game || (played && view.menu != nullptr);
            return;
        }
        played = true;
        // Continued on day 3: the game the save and exit wrote.
        if (!left_the_game || !session->user())
            return;
        measure_save_and_load(shared, vl::saved_game_files(*session->user()), figures);
    };
    const int status = vl::run_game(options);
    platform::SetManualClock(false);
    platform::StopBackend();

    if (status != 0) {
        std::fprintf(stderr, "the play-through failed (status %d); its frame: %s\n", status,
                     options.failure_snapshot.c_str());
        return 1;
    }
    if (!figures.error.empty() || !figures.measured) {
        std::fprintf(stderr, "save and load: %s\n",
                     figures.error.empty() ? "the game never ran again after the save and exit" : figures.error.c_str());
        return 1;
    }
    const double update99 = percentile(figures.updates, 0.99);
    const double draw99 = percentile(figures.draws, 0.99);
    std::printf("play-through run 1: %zu update steps, %zu drawn frames; day-3 game.sav %zu bytes, "
                "last_game_info.sav %zu bytes\n",
                figures.updates.size(), figures.draws.size(), figures.game_size, figures.info_size);
    std::printf("update step p99   %8.3f ms  = %5.3f of the 10 ms step     (goal < 0.5; median %.3f ms, max %.3f ms)\n",
                update99 * 1e3, update99 / kStepSeconds, median(figures.updates) * 1e3,
                percentile(figures.updates, 1.0) * 1e3);
    std::printf("drawn frame p99   %8.3f ms  = %5.3f of a 60 Hz frame      (goal < 0.5; median %.3f ms, max %.3f ms)\n",
                draw99 * 1e3, draw99 / kFrameSeconds, median(figures.draws) * 1e3,
                percentile(figures.draws, 1.0) * 1e3);
    std::printf("save game         %8.3f ms  = %5.2fx the same bytes replaced (%.3f ms)  (goal <= 2x; medians of %d)\n",
                figures.save * 1e3, figures.save / figures.save_bytes, figures.save_bytes * 1e3, kRepeats);
    std::printf("load game         %8.3f ms  = %5.2fx the same bytes read     (%.3f ms)  (goal <= 2x; medians of %d)\n",
                figures.load * 1e3, figures.load / figures.load_bytes, figures.load_bytes * 1e3, kRepeats);
    std::printf("load game, warm   %8.3f ms  = %5.2fx the same bytes read     (%.3f ms)  (loads in a row; medians of %d)\n",
                figures.warm_load * 1e3, figures.warm_load / figures.warm_bytes, figures.warm_bytes * 1e3, kRepeats);
    std::printf("load game, heap   %8zu blocks  of %zu bytes in all (one warm load)\n", figures.load_blocks,
                figures.load_block_bytes);
    return 0;
}
