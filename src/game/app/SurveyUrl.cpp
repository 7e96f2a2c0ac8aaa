/*
 * Gets the survey's address out of a shortcut file and passes it to an opener. open_survey_url
 * reads the file within a size limit, picks the address with read_survey_url, checks it against
 * the platform's rule and only then calls the opener. Each step that fails ends the chain with its
 * own result, so the opener sees only an address that passed all of them.
 */
#include "game/app/SurveyUrl.h"

#include "platform/files/File.h"
#include "platform/files/Folders.h"
#include "platform/system/Url.h"
#include "vanto/log/Channels.h"

#include <cstdint>

namespace vanto::quobel_game::vor_lane {

namespace {

std::string_view trim(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters only, so the result does not depend on the locale.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// At most one byte more than a shortcut may have, so a larger file is
// recognised without reading it all.
bool read_small_file(const std::string& path, std::string& out)
{
    platform::File file;
    if (!file.Open(path, platform::OpenMode::ReadExisting))
        return false;
    // The spare byte tells a full file from an oversized one: 65536 bytes are accepted, while
    // 65537 fill the buffer and are refused.
    out.resize(survey_url_max_size + 1);
    std::size_t have = 0;
    // A read may return less than was asked for, so reading goes on until the buffer is full or
    // the file ends.
    while (have < out.size()) {
        const std::int64_t got = file.Read(out.data() + have, out.size() - have);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    out.resize(have);
    return have <= survey_url_max_size;
}

} // namespace

std::optional<std::string> read_survey_url(std::string_view text)
{
    // A UTF-8 byte order mark would otherwise stick to the first line and hide its section or key.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    bool in_shortcut = true; // lines before any section count as the shortcut's
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        // The last line may lack a line break; the rest then becomes empty and the loop ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            // The closing bracket is tested first, so a lone "[" never reaches the size() - 2,
            // which would wrap around. Any other section switches the flag off until the
            // shortcut's section comes again.
            in_shortcut = line.back() == ']' && equals_ignoring_case(trim(line.substr(1, line.size() - 2)),
                                                                     "InternetShortcut");
            continue;
        }
        if (!in_shortcut)
            continue;
        // Splits at the first "=", so later ones stay in the value: "url = a?b=c" gives "a?b=c".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || !equals_ignoring_case(trim(line.substr(0, equals)), "URL"))
            continue;
        const std::string_view value = trim(line.substr(equals + 1));
        // The first URL line decides: when its value is unusable, later ones are not tried.
        if (value.empty() || value.find('\0') != std::string_view::npos)
            return std::nullopt;
        return std::string(value);
    }
    return std::nullopt;
}

UrlOpener platform_url_opener()
{
    return [](std::string_view url) { return platform::OpenUrl(url); };
}

SurveyOpen open_survey_url(const std::string& path, const UrlOpener& opener)
{
    std::string bytes;
    if (!read_small_file(path, bytes)) {
        vanto::warning_log().line() << "the survey link " << path << " cannot be read" << std::endl;
        return SurveyOpen::no_file;
    }
    const auto url = read_survey_url(bytes);
    if (!url) {
        vanto::warning_log().line() << "the survey link " << path << " has no URL= line" << std::endl;
        return SurveyOpen::no_url;
    }
    if (!platform::IsOpenableUrl(*url)) {
        vanto::warning_log().line() << "the survey link " << path << " names no http or https address" << std::endl;
        return SurveyOpen::refused;
    }
    // An empty opener counts as a failed launch; calling it would throw.
    if (!opener || !opener(*url)) {
        vanto::warning_log().line() << "the survey address " << *url << " could not be opened" << std::endl;
        return SurveyOpen::launch_failed;
    }
    return SurveyOpen::opened;
}

std::string survey_url_path()
{
    return platform::ExecutableFolder() + "survey.url";
}

} // namespace vanto::quobel_game::vor_lane
