/*
 * Works out where the program, its user's data, settings, runtime files and temporary files live,
 * from the environment, the password database and the kernel. Paths are put together in host form
 * and pass through FromHostPath last. The install and user data folders can be set in advance and
 * then win over the derived ones; they are kept as given, without conversion, in statics without a
 * lock, so setting them must not overlap with a call that reads them. The program, install and
 * temporary folders come back with a final "/", the others without one unless they are the root.
 */
#include "platform/files/Folders.h"

#include "platform/files/Path.h"
#include "platform/system/HostLog.h"
#include "platform/system/SystemError.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace platform {

namespace {

// An environment variable that holds an absolute path; empty otherwise (the
// XDG rules ignore relative values).
std::string AbsoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return {};
    // Stripped so that callers can add exactly one separator: "/tmp//" becomes "/tmp", while "/"
    // stays and is handled by the callers' own checks.
    std::string result = value;
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

std::string HostTempFolder()
{
    std::string temp = AbsoluteEnv("TMPDIR");
    if (temp.empty())
        temp = "/tmp";
    return temp;
}

std::string HostHome()
{
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty())
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no size, and 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry;
    passwd* found = nullptr;
    // A user without an entry gives result 0 with a null pointer, so both are tested. pw_dir
    // points into the buffer and is copied into the returned string before the buffer goes away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return HostTempFolder();
}

std::string XdgFolder(const char* variable, const char* underHome)
{
    std::string folder = AbsoluteEnv(variable);
    if (folder.empty()) {
        // With the variable unset and a home of "/home/user", ".local/share" gives
        // "/home/user/.local/share"; a home of "/" gives "/.local/share" without a doubled
        // separator.
        folder = HostHome();
        if (folder != "/")
            folder += '/';
        folder += underHome;
    }
    return FromHostPath(folder);
}

} // namespace

std::string ExecutablePath()
{
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // readlink adds no terminator and cuts a long path without an error. A result that fills
        // the buffer may therefore be cut, and is read again into one twice as large.
        if (static_cast<size_t>(n) < buffer.size())
            return FromHostPath(std::string_view(buffer.data(), static_cast<size_t>(n)));
        buffer.resize(buffer.size() * 2);
    }
}

namespace {
std::string& InstallFolder()
{
    static std::string folder;
    return folder;
}
} // namespace

void SetInstallFolder(std::string folder)
{
    // ExecutableFolder returns this value unchanged, so the separator its callers get from a
    // derived path is added here. An empty folder stays empty, which brings back the derived path.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    InstallFolder() = std::move(folder);
}

std::string ExecutableFolder()
{
    if (!InstallFolder().empty())
        return InstallFolder();
    std::string path = ExecutablePath();
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash + 1);
}

std::string ExecutableBaseName()
{
    std::string path = ExecutablePath();
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // taken, an empty one included.
    std::string name = path.substr(path.find_last_of('/') + 1);
    size_t dot = name.find_last_of('.');
    // Only the last extension is cut: "tool.x86.bin" becomes "tool.x86". A name whose only dot is
    // its first character is kept whole.
    if (dot != std::string::npos && dot != 0)
        name.resize(dot);
    return name.empty() ? std::string("_vanto") : name;
}

namespace {
std::string& ChosenUserDataFolder()
{
    static std::string folder;
    return folder;
}
} // namespace

void SetUserDataFolder(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    ChosenUserDataFolder() = std::move(folder);
}

std::string UserDataFolder()
{
    if (!ChosenUserDataFolder().empty())
        return ChosenUserDataFolder();
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string ConfigFolder()
{
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::string RuntimeFolder()
{
    std::string folder = AbsoluteEnv("XDG_RUNTIME_DIR");
    if (!folder.empty())
        return FromHostPath(folder);
    // Without one, a folder of the user's own under the temporary folder,
    // so that one user's locks and sockets never meet another's.
    folder = HostTempFolder();
    if (folder != "/")
        folder += '/';
    folder += "runtime-" + std::to_string(getuid());
    // EEXIST is the normal case from the second call on.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        LogHostMessage("Could not make the runtime folder " + folder + ": " + std::strerror(errno));
    struct stat info;
    // lstat examines the entry itself, so a symbolic link under the name is reported as well. Mode
    // 0700 passes because 0700 & 077 is 0; 0750 leaves 050 and is logged.
    if (lstat(folder.c_str(), &info) == 0 &&
        (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0))
        LogHostMessage("The runtime folder " + folder + " is not a private folder of this user");
    return FromHostPath(folder);
}

std::string TempFolder()
{
    std::string folder = HostTempFolder();
    if (folder != "/")
        folder += '/';
    return FromHostPath(folder);
}

std::string CreateTempFolder(std::string_view prefix)
{
    std::string pattern = HostTempFolder();
    if (pattern != "/")
        pattern += '/';
    pattern += prefix;
    pattern += "XXXXXX";
    // mkdtemp overwrites the six X characters in place with the name it chose, so it needs a
    // writable, terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        SetLastSystemError(errno);
        return {};
    }
    return FromHostPath(buffer.data()) + "/";
}

std::string CurrentDirectory()
{
    std::vector<char> buffer(PATH_MAX);
    while (!getcwd(buffer.data(), buffer.size())) {
        // ERANGE means only that the path did not fit, and the loop tries again with twice the
        // room; any other code ends it.
        if (errno != ERANGE) {
            SetLastSystemError(errno);
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    return FromHostPath(buffer.data());
}

bool SetCurrentDirectory(std::string_view path)
{
    std::string host = ToHostPath(path);
    // The current folder belongs to the whole process, so this changes what relative paths mean on
    // every thread.
    if (host.empty() || chdir(host.c_str()) != 0) {
        SetLastSystemError(host.empty() ? ENOENT : errno);
        return false;
    }
    return true;
}

} // namespace platform
