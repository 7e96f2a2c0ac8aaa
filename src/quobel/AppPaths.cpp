/*
 * Works out the executable's folder, the per-user folder and an optional product folder in one
 * computation, then serves them from a single mutex-guarded state. Whichever call needs a folder
 * first triggers that computation, so the postfix has to be set before it for a product folder to
 * exist. The data path functions build on these folders, and the localized one also on the skin's
 * language id.
 */
#include "quobel/AppPaths.h"

#include "platform/files/Folders.h"
#include "quobel/gui/Skin.h"
#include "vanto/log/LogChannel.h"
#include "vanto/util/Paths.h"

#include <mutex>

namespace vanto::quobel {

namespace {

struct PathState {
    std::mutex lock;
    std::string process;
    std::string user;
    std::string postfix;
    std::string product;
    bool computed = false;
};

PathState& state()
{
    // Constructed on the first call, so code that runs during static initialisation can already
    // use it.
    static PathState paths;
    return paths;
}

LogChannel& path_log()
{
    static LogChannel channel("QuobelWrapper.PathManager", log_info_bit, 0);
    return channel;
}

// Made before the start-up code lowers the thresholds, as every named
// channel is, so that "+*" in the section "!" enables it.
[[maybe_unused]] const bool g_path_log_made = (path_log(), true);

// The caller holds the lock. The mutex is not recursive, so nothing called from here may go back
// through getters such as process_path.
void compute(PathState& s)
{
    if (s.computed)
        return;
    s.computed = true;
    const std::string exe = platform::ExecutablePath();
    const std::size_t cut = exe.find_last_of("\\/");
    // The separator is kept, so names can be appended directly: "C:\Game\run.exe" gives
    // "C:\Game\". Without a separator the folder is empty.
    s.process = cut == std::string::npos ? std::string() : exe.substr(0, cut + 1);
    s.user = platform::UserDataFolder() + "/";
    s.product.clear();
    if (!s.postfix.empty()) {
        s.product = s.user + s.postfix;
        // "a/b" and "a/b/" give the same product path.
        if (s.product.back() != '/')
            s.product += '/';
        create_directories(s.product);
    }
    path_log().line() << "Postfix: " << s.postfix << std::endl;
    path_log().line() << "Process path: " << s.process << std::endl;
    path_log().line() << "System's user path: " << s.user << std::endl;
    path_log().line() << "System's product path: " << s.product << std::endl;
}

// What `read` takes from the folders, computed first when needed.
template <typename Read>
std::string computed(Read read)
{
    PathState& s = state();
    std::lock_guard guard(s.lock);
    compute(s);
    // The string is copied out while the guard still holds the lock, so callers get no reference
    // into the shared state.
    return read(s);
}

} // namespace

std::string ascii_lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

void init_paths()
{
    PathState& s = state();
    std::lock_guard guard(s.lock);
    compute(s);
}

void set_path_postfix(const std::string& postfix)
{
    PathState& s = state();
    std::lock_guard guard(s.lock);
    s.postfix = postfix;
    compute(s);
}

std::string user_data_path(const std::string& relative)
{
    return computed([&](const PathState& s) { return (s.product.empty() ? s.process : s.product) + relative; });
}

std::string localized_data_path(const std::string& path)
{
    const std::string lower = ascii_lower(path);
    std::size_t p = lower.find("data");
    if (p != 0 && p != std::string::npos) {
        const std::string process = process_path();
        const std::size_t own = process.find("data");
        if (own != std::string::npos)
            p = lower.find("data", own + 4);
    }
    if (p == std::string::npos)
        return path;
    // The separator after the language id comes from the path itself: with id "en",
    // "Data/Gui/A.png" becomes "data/en/gui/a.png".
    return "data/" + Skin::language_id() + lower.substr(p + 4);
}

std::string process_path() { return computed([](const PathState& s) { return s.process; }); }
std::string system_user_path() { return computed([](const PathState& s) { return s.user; }); }
std::string product_path() { return computed([](const PathState& s) { return s.product; }); }

std::string path_postfix()
{
    PathState& s = state();
    std::lock_guard guard(s.lock);
    return s.postfix;
}

void reset_paths()
{
    PathState& s = state();
    std::lock_guard guard(s.lock);
    s.process.clear();
    s.user.clear();
    s.postfix.clear();
    s.product.clear();
    // Clearing the flag lets compute run again.
    s.computed = false;
}

} // namespace vanto::quobel
