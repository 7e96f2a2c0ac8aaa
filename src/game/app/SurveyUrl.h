#pragma once

// The exit survey's link: "survey.url" beside the executable, an internet
// shortcut whose "URL=" line names the online form.  Only the address of
// that line is used, and only an address the platform's opener accepts
// (http or https) is opened; the file itself is never handed to the host.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vanto::quobel_game::vor_lane {

// Larger files are not shortcuts and are not read.
inline constexpr std::size_t survey_url_max_size = 64 * 1024;

// The value of the first "URL=" line (key in any case, spaces around key and
// value ignored) that stands before any section or in the
// "[InternetShortcut]" section; lines end with "\n" or "\r\n".  None when
// there is no such line or its value is empty or holds a NUL.
std::optional<std::string> read_survey_url(std::string_view text);

// Opens an address; false when it was refused or could not be launched.
using UrlOpener = std::function<bool(std::string_view url)>;

// The platform's opener (http and https addresses only).
UrlOpener platform_url_opener();

enum class SurveyOpen {
    opened,
    no_file,     // missing, unreadable or too large
    no_url,      // no usable "URL=" line
    refused,     // not an http or https address
    launch_failed,
};

// Reads the file and opens its address with the opener, when the platform
// accepts the address; every outcome but `opened` is logged as a warning.
SurveyOpen open_survey_url(const std::string& path, const UrlOpener& opener);

// "survey.url" in the executable's folder.
std::string survey_url_path();

} // namespace vanto::quobel_game::vor_lane
