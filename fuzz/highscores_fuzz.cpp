// Arbitrary bytes as "highscores.hs" in a scratch user folder.  Nothing may
// read out of bounds, free twice or leak; a table read from the file never
// holds more rows than its bytes allow, and a damaged file gives the twenty
// default rows.
#include "FuzzScratch.h"

#include "game/base/GamePaths.h"
#include "game/session/HighScores.h"
#include "quobel/AppPaths.h"
#include "vanto/util/Paths.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vanto::quobel_game::vor_lane;
    static FuzzScratch scratch("fuzz_highscores_");
    static const bool pointed = [] {
        setenv("XDG_DATA_HOME", scratch.PathOf("data").c_str(), 1);
        vanto::quobel::reset_paths();
        vanto::quobel::set_path_postfix("Tarvik/Vorlane/tansyworks");
        reset_user_folders();
        return vanto::create_directories(highscores_file_path());
    }();
    if (!pointed)
        return 0;
    platform::File file;
    if (!file.Open(highscores_file_path(), platform::OpenMode::WriteCreateAlways))
        return 0;
    if (file.Write(data, size) != static_cast<std::int64_t>(size))
        return 0;
    file.Close();
    HighScoresTable table;
    table.load(nullptr);
    if (!table.changed() && table.records.size() * 16 > size)
        std::abort();
    if (table.changed() && table.records.size() != static_cast<std::size_t>(HighScoresTable::default_rows))
        std::abort();
    return 0;
}
