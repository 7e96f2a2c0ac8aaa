#include "game/session/SavedGames.h"

#include "game/base/GamePaths.h"
#include "game/hero/HeroSceneObject.h"
#include "game/catalogues/Catalogues.h"
#include "game/scene/Scene.h"
#include "game/session/Game.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/User.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "platform/files/File.h"
#include "platform/files/FileSystem.h"
#include "platform/files/NoFollowFile.h"
#include "platform/system/SystemError.h"
#include "vanto/file/File.h"
#include "vanto/io/ChunkStream.h"
#include "vanto/io/FileStream.h"
#include "vanto/io/SharedRefs.h"
#include "vanto/log/Channels.h"
#include "vanto/util/Paths.h"

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>

namespace vanto::quobel_game::vor_lane {

namespace {

// The least a summary's opponent takes: name, score, set name, the parts'
// version word and count.
constexpr std::uint32_t opponent_min_bytes = 20;

// A save up to this size is read by one fill.
constexpr std::int64_t whole_read_limit = 256 * 1024;

// A save up to this size is read into the loader's own buffer; a larger one
// into one made for it.  (Making a buffer of some KiB right after a game was
// let go costs the heap a sweep of all it freed.)
constexpr std::int64_t loader_buffer_size = 32 * 1024;

// Reads a file just opened by its descriptor (not owned), which stands at
// its start and had `size` bytes when opened (-1: not known).  A small file
// is read whole into `near` (of `near_size` bytes) or `whole`, a buffer of
// its size: the fill that takes it all is one host read, and the size stays
// known after it (a fill that asked for more would read again to find the
// end).
class OpenedFileBuf : public vanto::io::FileBuf {
public:
    OpenedFileBuf(int descriptor, std::int64_t size, char* near, std::size_t near_size, std::unique_ptr<char[]>& whole)
        : FileBuf(descriptor, vanto::FileMode::in | vanto::FileMode::binary)
    {
        know_position(0);
        if (size < 0 || size >= whole_read_limit)
            return;
        know_size(static_cast<std::int32_t>(size));
        const auto room = std::max<std::size_t>(static_cast<std::size_t>(size), 1);
        if (room > near_size) {
            whole.reset(new char[room]);
            near = whole.get();
        }
        setbuf(near, static_cast<std::streamsize>(room));
    }
};

std::string temporary_of(const std::string& file)
{
    return file + ".tmp";
}

// The previous game while its summary is being replaced.
std::string kept_of(const std::string& file)
{
    return file + ".old";
}

void drop_temporary(const std::string& file)
{
    platform::MakeRoomForNewFile(temporary_of(file));
}

// The game files that a load refused, with their time of last write then:
// they count as saved games again once they change.
struct RefusedFiles {
    std::mutex lock;
    std::map<std::string, std::uint64_t> files;
};

RefusedFiles& refused_files()
{
    static RefusedFiles refused;
    return refused;
}

void mark_refused(const std::string& file)
{
    RefusedFiles& refused = refused_files();
    const std::lock_guard<std::mutex> hold(refused.lock);
    refused.files[file] = platform::FileWriteTime(file);
}

void forget_refused(const std::string& file)
{
    RefusedFiles& refused = refused_files();
    const std::lock_guard<std::mutex> hold(refused.lock);
    refused.files.erase(file);
}

bool is_refused(const std::string& file)
{
    RefusedFiles& refused = refused_files();
    const std::lock_guard<std::mutex> hold(refused.lock);
    const auto found = refused.files.find(file);
    return found != refused.files.end() && found->second == platform::FileWriteTime(file);
}

SaveResult failure(SaveStep step, const std::string& file, std::string reason)
{
    SaveResult result;
    result.step = step;
    result.file = file;
    result.reason = std::move(reason);
    return result;
}

std::string host_reason()
{
    const int code = platform::LastSystemError();
    return code != 0 ? platform::SystemErrorText(code) : std::string("unknown error");
}

// Writes file + ".tmp" whole, or reports the step that failed and leaves no
// temporary file behind.
template <class Body>
SaveResult write_temporary(const std::string& file, Body&& body)
{
    const std::string tmp = temporary_of(file);
    if (!vanto::create_directories(file))
        return failure(SaveStep::folder, file, host_reason());
    // Always a new file: nothing that stood under the name is written through.
    if (!platform::MakeRoomForNewFile(tmp))
        return failure(SaveStep::open, file, host_reason());
    vanto::File tmp_file;
    if (!tmp_file.open(tmp.c_str(), vanto::FileMode::out | vanto::FileMode::binary | vanto::FileMode::trunc |
                                         vanto::FileMode::noreplace)) {
        const std::string reason = host_reason();
        drop_temporary(file);
        return failure(SaveStep::open, file, reason);
    }
    // The stream's bytes go to the file a chunk at a time as they are written.
    vanto::io::FileSink sink(tmp_file);
    vanto::io::OChunkStream out(sink, true, 0);
    std::string reason;
    try {
        body(out);
    } catch (const std::exception& e) {
        reason = e.what();
        out.setstate(vanto::io::Stream::fail_bit);
    }
    // What is still held goes to the file now, so a write that fails is
    // told apart from a close that fails.
    if (out.good() && !out.finish())
        reason = host_reason();
    if (!out.good()) {
        if (reason.empty())
            reason = host_reason(); // a write of the stream's own failed
        tmp_file.close();
        drop_temporary(file);
        return failure(SaveStep::write, file, reason);
    }
    if (!tmp_file.close()) {
        reason = host_reason();
        drop_temporary(file);
        return failure(SaveStep::close, file, reason);
    }
    return {};
}

std::shared_ptr<BaseImageLoader> image_loader(const std::shared_ptr<GameResources>& resources)
{
    return std::make_shared<gui::GameResourcesImageLoader>(resources);
}

void write_parts_of(vanto::io::OStream& stream, const SubjectImage* image)
{
    if (image != nullptr) {
        image->write(stream);
    } else {
        stream.write_u32(0);
        write_subject_parts(stream, {});
    }
}

bool read_parts(vanto::io::IStream& stream, PartChoices& parts)
{
    std::uint32_t version = 0;
    stream.read_u32(version);
    read_subject_parts(stream, parts);
    return stream.good();
}

std::shared_ptr<SubjectImage> make_character(const std::string& set_name, const PartChoices& parts,
                                             const std::shared_ptr<GameResources>& resources)
{
    auto image = std::make_shared<SubjectImage>();
    image->create(set_name, "hero", character_gui_path("hero"), image_loader(resources));
    image->choices() = parts;
    return image;
}

} // namespace

const char* save_step_name(SaveStep step)
{
    switch (step) {
    case SaveStep::none: return "saved";
    case SaveStep::deferred: return "deferred";
    case SaveStep::folder: return "folder";
    case SaveStep::open: return "open";
    case SaveStep::write: return "write";
    case SaveStep::close: return "close";
    case SaveStep::replace: return "replace";
    case SaveStep::sync: return "sync";
    }
    return "unknown";
}

SavedGameFiles saved_game_files(const logic::User& user)
{
    return {saved_game_path(user.key()), last_game_info_path(user.key())};
}

void write_saved_game(vanto::io::OStream& stream, const std::shared_ptr<logic::BaseGame>& game)
{
    using vanto::io::operator<<;
    stream << game;
}

std::shared_ptr<logic::BaseGame> read_saved_game(vanto::io::IStream& stream)
{
    using vanto::io::operator>>;
    std::shared_ptr<logic::BaseGame> game;
    stream >> game;
    if (!stream.good())
        return {};
    return game;
}

void write_last_game_info(vanto::io::OStream& stream, const logic::BaseGame& base)
{
    stream.write_u32(1);
    const auto* game = dynamic_cast<const Game*>(&base);
    if (game == nullptr || !game->current_scene) {
        stream << false;
        return;
    }
    stream << true;
    Scene& scene = *game->current_scene;
    const HeroSceneObject* hero = scene.hero().get();
    stream.write_wstring(hero != nullptr ? hero->name : std::u16string());
    stream.write_string(hero != nullptr ? hero->faculty : std::string());
    stream.write_u32(scene.day_number());
    stream.write_u32(static_cast<std::uint32_t>(game->score));
    stream.write_u32(game->difficulty);
    stream.write_string(hero != nullptr ? hero->look_set : std::string());
    write_parts_of(stream, hero != nullptr ? hero->image.get() : nullptr);

    const OpponentsSceneObject* opponents = scene.opponents().get();
    const std::vector<std::string> keys = opponents != nullptr ? opponents->opponents() : std::vector<std::string>();
    stream.write_u32(static_cast<std::uint32_t>(keys.size()));
    for (const std::string& key : keys) {
        stream.write_wstring(scene.characters().get_character_name(key));
        stream.write_u32(opponents->opponent_score(key));
        const SubjectImage& picture = scene.characters().get_character(key);
        stream.write_string(picture.set_name());
        write_parts_of(stream, &picture);
    }
}

void read_last_game_info(vanto::io::IStream& stream, const std::shared_ptr<GameResources>& resources,
                         LastGameInfo& info)
{
    info = LastGameInfo();
    std::uint32_t version = 0;
    std::uint8_t has_game = 0;
    stream.read_u32(version);
    stream.read_u8(has_game);
    if (!stream.good() || has_game == 0)
        return;
    std::uint32_t day = 0;
    std::uint32_t score = 0;
    std::uint32_t difficulty = 0;
    LastGameInfo read;
    stream.read_wstring(read.hero_name);
    stream.read_string(read.faculty);
    stream.read_u32(day);
    stream.read_u32(score);
    if (version >= 1)
        stream.read_u32(difficulty);
    stream.read_string(read.image_set);
    PartChoices parts;
    if (!read_parts(stream, parts))
        return;
    read.day = static_cast<std::int32_t>(day);
    read.score = static_cast<std::int32_t>(score);
    read.difficulty = static_cast<std::int32_t>(difficulty);

    std::uint32_t count = 0;
    stream.read_count(count, false, opponent_min_bytes);
    if (!stream.good())
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        LastGameOpponent opponent;
        std::uint32_t opponent_score = 0;
        std::string set_name;
        PartChoices opponent_parts;
        stream.read_wstring(opponent.name);
        stream.read_u32(opponent_score);
        stream.read_string(set_name);
        if (!read_parts(stream, opponent_parts))
            return;
        opponent.score = static_cast<std::int32_t>(opponent_score);
        opponent.head_image = make_character(set_name, opponent_parts, resources)->render_parts({"head"}, true);
        read.opponents.push_back(std::move(opponent));
    }
    read.hero_image = make_character(read.image_set, parts, resources);
    read.head_image = read.hero_image->render_parts({"head"}, true);
    info = std::move(read);
}

SaveResult save_game(const std::shared_ptr<logic::BaseGame>& game, const SavedGameFiles& files)
{
    if (!game)
        return failure(SaveStep::write, files.game, "there is no game");
    SaveResult result = write_temporary(files.game, [&](vanto::io::OStream& out) { write_saved_game(out, game); });
    if (!result.saved())
        return result;
    result = write_temporary(files.info, [&](vanto::io::OStream& out) { write_last_game_info(out, *game); });
    if (!result.saved()) {
        drop_temporary(files.game);
        return result;
    }
    auto give_up = [&](SaveStep step, const std::string& file, std::string reason) {
        SaveResult failed = failure(step, file, std::move(reason));
        drop_temporary(files.game);
        drop_temporary(files.info);
        platform::MakeRoomForNewFile(kept_of(files.game));
        return failed;
    };
    // A name that no file can take (a folder stands there) fails before
    // anything is replaced.
    for (const std::string* file : {&files.game, &files.info})
        if (platform::EntryKindOf(*file) == platform::EntryKind::folder)
            return give_up(SaveStep::replace, *file, "a folder stands in its place");

    // The old game keeps a second name until the summary is in place.
    const bool had_game = platform::EntryKindOf(files.game) != platform::EntryKind::none;
    const std::string kept = kept_of(files.game);
    if (had_game && (!platform::MakeRoomForNewFile(kept) || !platform::LinkFile(files.game, kept)))
        return give_up(SaveStep::replace, files.game, "the previous game cannot be kept aside: " + host_reason());

    bool renamed = false;
    std::string unconfirmed; // the first failed confirmation of a step done
    if (!platform::ReplaceFile(temporary_of(files.game), files.game, &renamed)) {
        if (!renamed)
            return give_up(SaveStep::replace, files.game, host_reason());
        unconfirmed = host_reason();
        result.file = files.game;
    }
    if (!platform::ReplaceFile(temporary_of(files.info), files.info, &renamed)) {
        if (renamed) {
            if (unconfirmed.empty()) {
                unconfirmed = host_reason();
                result.file = files.info;
            }
        } else {
            // Back to the previous pair: the old game takes its name again.
            SaveResult failed = failure(SaveStep::replace, files.info, host_reason());
            const bool restored = had_game ? platform::ReplaceFile(kept, files.game)
                                           : platform::MakeRoomForNewFile(files.game);
            if (!restored) {
                failed.left = SaveLeft::new_game;
                vanto::error_log().line() << "'" << files.game << "' could not be put back: " << host_reason()
                                          << std::endl;
            }
            drop_temporary(files.info);
            platform::MakeRoomForNewFile(kept);
            return failed;
        }
    }
    platform::MakeRoomForNewFile(kept);
    forget_refused(files.game);
    if (!unconfirmed.empty()) {
        result.step = SaveStep::sync;
        result.reason = unconfirmed;
        result.left = SaveLeft::new_files;
    }
    return result;
}

SaveResult save_game(const std::shared_ptr<logic::BaseGame>& game, const logic::User& user)
{
    return save_game(game, saved_game_files(user));
}

std::shared_ptr<logic::BaseGame> load_game(const SavedGameFiles& files, std::string* reason)
{
    auto refuse = [&](const std::string& why) {
        vanto::warning_log().line() << "'" << files.game << "' cannot be read: " << why << std::endl;
        if (reason != nullptr)
            *reason = why;
        mark_refused(files.game);
        return std::shared_ptr<logic::BaseGame>();
    };
    auto checked = [&](const std::shared_ptr<logic::BaseGame>& game) {
        if (!game)
            return refuse("it holds no game");
        // Only a game that ends in front of the player ends; a save never does.
        if (const auto* ours = dynamic_cast<const Game*>(game.get()); ours != nullptr && ours->finished)
            return refuse("its game has already ended");
        return game;
    };
    // The usual case first: a save that opens as a plain file is read at
    // once.  Only one that does not is looked at more closely, to tell no
    // save (nothing to load, nothing refused) from one that is no file.
    {
        platform::File file;
        if (file.Open(files.game, platform::OpenMode::ReadExisting)) {
            std::shared_ptr<logic::BaseGame> game;
            // Both outlive the buffer reading into them.
            char near[loader_buffer_size];
            std::unique_ptr<char[]> whole;
            try {
                OpenedFileBuf buffer(file.Descriptor(), file.OpenedSize(), near, sizeof near, whole);
                vanto::io::IStream in;
                in.attach(&buffer);
                in.read_header();
                game = read_saved_game(in);
            } catch (const std::exception& e) {
                return refuse(e.what());
            }
            return checked(game);
        }
    }
    switch (platform::EntryKindOf(files.game)) {
    case platform::EntryKind::none:
        if (reason != nullptr)
            reason->clear();
        return {};
    case platform::EntryKind::folder:
    case platform::EntryKind::other:
        return refuse("it is not a file");
    case platform::EntryKind::file:
    case platform::EntryKind::link:
        break;
    }
    std::shared_ptr<logic::BaseGame> game;
    try {
        vanto::io::IFStream in(files.game, 0, vanto::io::Stream::default_exceptions);
        game = read_saved_game(in);
    } catch (const std::exception& e) {
        return refuse(e.what());
    }
    return checked(game);
}

std::shared_ptr<logic::BaseGame> load_game(const logic::User& user, std::string* reason)
{
    return load_game(saved_game_files(user), reason);
}

bool has_saved_game(const SavedGameFiles& files)
{
    const platform::EntryKind kind = platform::EntryKindOf(files.game);
    const bool plain = kind == platform::EntryKind::file ||
                       (kind == platform::EntryKind::link && !platform::IsFolder(files.game) &&
                        platform::FileWriteTime(files.game) != 0);
    return plain && !is_refused(files.game);
}

bool has_saved_game(const logic::User& user)
{
    return has_saved_game(saved_game_files(user));
}

void delete_saved_game(const logic::User& user)
{
    const SavedGameFiles files = saved_game_files(user);
    for (const std::string* file : {&files.game, &files.info})
        if (platform::FileExists(*file) && !platform::IsFolder(*file))
            platform::DeleteFile(*file);
    forget_refused(files.game);
}

std::shared_ptr<LastGameInfo> load_last_game_info(const std::shared_ptr<GameResources>& resources,
                                                  const std::string& info_file)
{
    if (!platform::FileExists(info_file) || platform::IsFolder(info_file))
        return {};
    auto info = std::make_shared<LastGameInfo>();
    try {
        vanto::io::IFStream in(info_file, 0, vanto::io::Stream::default_exceptions);
        read_last_game_info(in, resources, *info);
        if (in.good())
            return info;
    } catch (const std::exception& e) {
        vanto::warning_log().line() << "'" << info_file << "' cannot be read: " << e.what() << std::endl;
    }
    return {};
}

std::shared_ptr<LastGameInfo> load_last_game_info(const std::shared_ptr<GameResources>& resources,
                                                  const std::shared_ptr<logic::User>& user)
{
    if (!user)
        return {};
    return load_last_game_info(resources, saved_game_files(*user).info);
}

} // namespace vanto::quobel_game::vor_lane
