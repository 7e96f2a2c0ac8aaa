/*
 * Keeps the ranked results on disk and in memory, and builds the merged list that the player sees.
 * Loading sets the path, then reads the rows and their portraits, or makes a default table when
 * that fails; until it has run, saving does nothing. Saving writes the rows through a temporary
 * file first and the portraits after it. The stored rows and the display rows are separate
 * vectors: inserting a result changes the first, while merging in the users' unfinished games
 * fills only the second, so those games do not reach the file.
 */
#include "game/session/HighScores.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/imagelib/ImageLib.h"
#include "game/base/GamePaths.h"
#include "game/scene/CharacterTable.h"
#include "game/scene/SceneObject.h"
#include "game/session/GameSession.h"
#include "game/session/SavedGames.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/logic/User.h"
#include "game_framework/render/ImageUtils.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "platform/files/FileSystem.h"
#include "platform/system/SystemError.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/utils.h"
#include "vanto/io/FileStream.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/log/Channels.h"
#include "vanto/util/Paths.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>

namespace vanto::quobel_game::vor_lane {

namespace {

// Version word, name length, days, points.
constexpr std::uint32_t record_min_bytes = 16;

// Reads the error of the last system call, so it has to be called straight after the failing one,
// before cleanup or logging can replace the code.
std::string host_reason()
{
    const int code = platform::LastSystemError();
    return code != 0 ? platform::SystemErrorText(code) : std::string("unknown error");
}

// The portrait file of the place, or empty when there is none.
std::shared_ptr<Kivo::Image> load_portrait(const std::string& path)
{
    if (!platform::FileExists(path))
        return {};
    // A running application loads the picture through its own image code, and the pointer takes
    // ownership of the result. Without one the PNG is decoded here and copied into a memory image,
    // so the table also loads with no application set up.
    if (Kivo::gApp)
        return std::shared_ptr<Kivo::Image>(Kivo::gApp->GetImage(path, true));
    const std::unique_ptr<Kivo::ImageLib::Image> read(Kivo::ImageLib::ReadPNGImage(path));
    if (!read || read->GetBits() == nullptr || read->GetWidth() <= 0 || read->GetHeight() <= 0)
        return {};
    auto image = std::make_shared<Kivo::MemoryImage>();
    image->Create(read->GetWidth(), read->GetHeight());
    // Four bytes per pixel: a 64 by 64 portrait copies 16384 bytes. The size check above keeps
    // both factors positive before they are cast to unsigned.
    std::memcpy(image->GetBits(), read->GetBits(),
                static_cast<std::size_t>(read->GetWidth()) * static_cast<std::size_t>(read->GetHeight()) * 4);
    image->BitsChanged();
    return image;
}

void drop_file(const std::string& path)
{
    if (platform::FileExists(path) && !platform::IsFolder(path))
        platform::DeleteFile(path);
}

// The old table stays under its name until the last step, so each failure before that returns
// false with it untouched. An empty reason means success so far; the first failure fills it, and
// the later steps test it.
bool write_table(const std::string& file, const HighScoresTable& table)
{
    const std::string tmp = file + ".tmp";
    if (!vanto::create_directories(file)) {
        vanto::warning_log().line() << "the high scores cannot be saved: no folder for " << file << ": "
                                    << host_reason() << std::endl;
        return false;
    }
    std::string reason;
    // Always a new file: a link or anything else standing under the
    // temporary name is removed, never written through.
    if (!platform::MakeRoomForNewFile(tmp)) {
        vanto::warning_log().line() << "the high scores cannot be saved to " << file << " (clearing " << tmp
                                    << ": " << host_reason() << "); the old table is kept" << std::endl;
        return false;
    }
    {
        // The inner block ends the stream's life before the file is renamed or removed below. The
        // noreplace mode makes the opening fail if something has taken the temporary name since it
        // was cleared.
        vanto::io::OFStream out(tmp, vanto::FileMode::trunc | vanto::FileMode::noreplace, 0);
        if (out.good()) {
            try {
                table.write_records(out);
            } catch (const std::exception& e) {
                // The exception's text is kept as the reason; the fail bit then skips the flush
                // and the close check, and the system error is used only if no reason is set yet.
                reason = e.what();
                out.setstate(vanto::io::Stream::fail_bit);
            }
            // Pushes the buffered bytes out now, so that a full disk is reported as a writing
            // failure and not as a closing one.
            if (out.good() && out.file_buffer().pubsync() != 0)
                out.setstate(vanto::io::Stream::bad_bit | vanto::io::Stream::fail_bit);
            if (out.good()) {
                out.close();
                if (!out.good())
                    reason = "closing: " + host_reason();
            } else if (reason.empty()) {
                reason = "writing: " + host_reason();
            }
        } else {
            reason = "opening: " + host_reason();
        }
        if (!reason.empty())
            out.close();
    }
    if (reason.empty() && !platform::ReplaceFile(tmp, file))
        reason = "replacing: " + host_reason();
    if (!reason.empty()) {
        drop_file(tmp);
        vanto::warning_log().line() << "the high scores cannot be saved to " << file << " (" << reason
                                    << "); the old table is kept" << std::endl;
        return false;
    }
    return true;
}

} // namespace

// A strict order for sorting: rows with equal points and days come before neither one. For
// example, 9000 points in 120 days goes before 9000 in 150. Because the comparison is unsigned, -1
// points would count as 4294967295 and rank first.
bool high_score_order(const HighScoresRecord& a, const HighScoresRecord& b)
{
    const auto a_points = static_cast<std::uint32_t>(a.points);
    const auto b_points = static_cast<std::uint32_t>(b.points);
    if (a_points != b_points)
        return a_points > b_points;
    return static_cast<std::uint32_t>(a.days) < static_cast<std::uint32_t>(b.days);
}

// The field order must match the reading below. The portrait and the current flag are not part of
// the record; portraits have files of their own.
void HighScoresRecord::write(vanto::io::OStream& stream) const
{
    stream << std::int32_t(1) << name << days << points << mode;
}

void HighScoresRecord::read(vanto::io::IStream& stream)
{
    std::int32_t version = 0;
    stream >> version >> name >> days >> points;
    // Version 0 rows carry no mode, so it is reset here in case the record already held one.
    mode = 0;
    if (version >= 1)
        stream >> mode;
}

namespace {

// A table file that cannot be read stays beside the default table that
// replaces it, so the player's rows are never lost with it.
void keep_damaged_file(const std::string& path)
{
    if (!platform::FileExists(path) || platform::IsFolder(path))
        return;
    // Only the latest damaged table is kept: an earlier one under this name is cleared first. The
    // move refuses to overwrite, so a file that appears in between is not lost.
    const std::string aside = path + ".damaged";
    if (!platform::MakeRoomForNewFile(aside) || !platform::MoveFileNoReplace(path, aside))
        vanto::warning_log().line() << "'" << path << "' could not be kept aside" << std::endl;
}

} // namespace

HighScoresTable::HighScoresTable() = default;

HighScoresTable::~HighScoresTable()
{
    // An exception that left the destructor would end the program, so a failure here is only
    // logged.
    try {
        save();
    } catch (const std::exception& e) {
        vanto::warning_log().line() << "the high scores cannot be saved: " << e.what() << std::endl;
    }
}

void HighScoresTable::read_records(vanto::io::IStream& stream)
{
    // Cleared before the count is read, so a refused count leaves an empty table and not the old
    // rows.
    records.clear();
    std::uint32_t count = 0;
    // A count that the bytes left cannot hold (a negative one among them)
    // fails the stream.
    if (!stream.read_count(count, true, record_min_bytes))
        return;
    // The count has been checked by now, which keeps a damaged file from asking for a huge
    // reservation. With 100 bytes left, for instance, 7 rows of at least 16 bytes would need 112
    // and cannot fit.
    records.reserve(count);
    for (std::uint32_t i = 0; i < count && stream.good(); ++i) {
        records.emplace_back();
        records.back().read(stream);
    }
}

void HighScoresTable::write_records(vanto::io::OStream& stream) const
{
    stream << static_cast<std::int32_t>(records.size());
    for (const HighScoresRecord& record : records)
        record.write(stream);
}

void HighScoresTable::load(const std::shared_ptr<GameResources>& resources)
{
    changed_ = false;
    path_ = highscores_file_path();
    bool loaded = false;
    try {
        // With these bits set to throw, a file that is missing or cut short lands in the handler
        // below.
        vanto::io::IFStream in(path_, 0,
                               vanto::io::Stream::bad_bit | vanto::io::Stream::fail_bit |
                                   vanto::io::Stream::eof_bit);
        read_records(in);
        loaded = in.good();
        in.close();
        for (std::size_t i = 0; loaded && i < records.size(); ++i)
            records[i].portrait = load_portrait(head_picture_path(static_cast<int>(i)));
    } catch (const std::exception& e) {
        // A portrait can throw after the rows were read well, so the flag is reset here and the
        // defaults are made in that case too.
        loaded = false;
        // A missing file is the normal first start and gets no warning.
        if (platform::FileExists(path_))
            vanto::warning_log().line() << "the high scores in " << path_ << " cannot be read (" << e.what()
                                        << "); the default table replaces them" << std::endl;
    }
    if (!loaded) {
        keep_damaged_file(path_);
        make_defaults(resources);
    }
}

void HighScoresTable::make_defaults(const std::shared_ptr<GameResources>& resources)
{
    records.clear();
    CharacterTable characters;
    // No scene: the portraits draw through the game's own resources.
    if (resources)
        characters.set_image_loader(gui::make_image_loader(resources));
    // No scene: the table reads its name lists from the language's folder.
    characters.activate({});
    for (int i = 1; i <= default_rows; ++i) {
        // Both defaults are drawn whether or not the properties exist.
        const int default_points = round_to_int(quobel::random_float(5000.0f, 22500.0f));
        // The drawn values, 5000 to 22500 points and 100 to 200 days, serve as fallbacks for
        // properties that are absent.
        const int default_days = round_to_int(quobel::random_float(100.0f, 200.0f));
        HighScoresRecord row;
        row.points = default_points;
        row.days = default_days;
        if (quobel::PropertyManagers::find_by_id(quobel::common_property_manager_id)) {
            quobel::QuobelPropertyHolder node("root/highscores/record_" + std::to_string(i),
                                              quobel::common_property_manager_id);
            row.points = node.get_int("points", default_points);
            row.days = node.get_int("days", default_days);
        }
        const std::string key = "high_score_" + std::to_string(i);
        // A character that cannot be found or drawn costs the row its name or picture, not its
        // place: the row is still added, so the table has its full 20 rows.
        try {
            row.name = characters.get_character_name(key);
            // The row shows the character's head alone.
            row.portrait = characters.get_character(key).render_parts({"head"}, true);
        } catch (const std::exception& e) {
            vanto::warning_log().line() << "the default high score " << i << " has no picture: " << e.what()
                                        << std::endl;
        }
        records.push_back(std::move(row));
    }
    characters.deactivate();
    // Makes the next save write these rows, so the random values stay the same at later starts.
    changed_ = true;
}

bool HighScoresTable::save()
{
    if (path_.empty() || !changed_)
        return true;
    if (!write_table(path_, *this))
        return false;
    // Portraits follow only once the table itself is in place. They are named by row index, so an
    // insertion shifts the files of the rows below it and the whole set is written again. A
    // portrait that fails is logged and does not make the save fail.
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string portrait_path = head_picture_path(static_cast<int>(i));
        // A row without a portrait leaves no older portrait of its place,
        // which the next load would show beside another name.
        if (!records[i].portrait) {
            drop_file(portrait_path);
            continue;
        }
        if (!save_png(portrait_path, *records[i].portrait))
            vanto::warning_log().line() << "the high-score portrait " << portrait_path << " cannot be saved"
                                        << std::endl;
    }
    return true;
}

int HighScoresTable::insert(const HighScoresRecord& record)
{
    // Finds the first row that the new record beats, so a record equal to a row goes below it.
    // With 9000, 7000 and 5000 points, 8000 gets index 1 and the 5000 row drops out.
    const auto place = std::find_if(records.begin(), records.end(),
                                    [&](const HighScoresRecord& row) { return high_score_order(record, row); });
    if (place == records.end())
        return -1;
    // Taken before the insertion, which invalidates the iterator.
    const auto index = static_cast<int>(place - records.begin());
    records.insert(place, record);
    // Drops the last row, so the table keeps its length. An empty table does not get here, since
    // the search above returns -1 for it.
    records.pop_back();
    changed_ = true;
    return index;
}

void HighScoresTable::sorted_records(GameSession& session)
{
    // Works on a copy, so the stored rows and the changed flag stay as they are.
    std::vector<HighScoresRecord> list = records;
    logic::UserManager& users = session.user_manager();
    const std::shared_ptr<logic::User> current = session.user();
    for (const std::u16string& name : users.names()) {
        const std::shared_ptr<logic::User> user = users.load_user(name);
        if (!user)
            continue;
        const std::shared_ptr<LastGameInfo> info = load_last_game_info(session.resources(), user);
        if (!info)
            continue;
        HighScoresRecord hero;
        hero.portrait = info->head_image;
        hero.name = info->hero_name;
        hero.days = info->day;
        hero.points = info->score;
        hero.mode = info->difficulty;
        // Compared by key, so two separate objects for the same user still match. With nobody
        // logged in, no row is marked.
        hero.current = current && current->key() == user->key();
        list.push_back(std::move(hero));
        for (const LastGameOpponent& opponent : info->opponents) {
            HighScoresRecord row;
            row.portrait = opponent.head_image;
            row.name = opponent.name;
            // Opponents share the hero's day and mode, as they played the same game.
            row.days = info->day;
            row.points = opponent.score;
            row.mode = info->difficulty;
            list.push_back(std::move(row));
        }
    }
    // The stored rows were put in first, and a stable sort keeps them ahead of equal unfinished
    // games.
    std::stable_sort(list.begin(), list.end(), high_score_order);
    // The list holds at least the stored rows, so this only cuts. With 20 rows and two games of
    // three opponents each, 28 rows become 20.
    list.resize(records.size());
    display = std::move(list);
}

const HighScoresRecord& HighScoresTable::record_at(std::size_t index) const
{
    // An index past the end throws. Once the display list is filled, a later insertion shows only
    // after the list is built again or emptied.
    return display.empty() ? records.at(index) : display.at(index);
}

} // namespace vanto::quobel_game::vor_lane
