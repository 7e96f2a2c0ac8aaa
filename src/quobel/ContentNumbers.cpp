/*
 * Turns floating-point numbers from content into values within a range, and logs the first
 * correction for each node and attribute. The int functions share one clamp, which runs before the
 * cast because converting an out-of-range double to int is undefined. content_scale stays in float
 * and has its own NaN rule.
 */
#include "quobel/ContentNumbers.h"

#include "vanto/log/Channels.h"

#include <cmath>
#include <mutex>
#include <set>
#include <string>

namespace vanto::quobel {

namespace {

// A node's attribute is reported once, however often it is drawn.
bool first_report(std::string_view node, std::string_view attribute)
{
    // Shared by all callers, hence the lock. A later bad value of the same attribute is not
    // logged, even if it differs.
    static std::mutex lock;
    static std::set<std::string> reported;
    const std::lock_guard<std::mutex> hold(lock);
    return reported.insert(std::string(node) + "/@" + std::string(attribute)).second;
}

double clamped(double value, double low, double high)
{
    // NaN compares false with both ends and would pass through unchanged. With a low end of 1 it
    // becomes 0, then 1.
    if (std::isnan(value))
        value = 0.0;
    return value < low ? low : value > high ? high : value;
}

} // namespace

int content_int(double value, int low, int high, std::string_view node, std::string_view attribute)
{
    const double used = clamped(value, low, high);
    // NaN equals nothing, so it is reported too. The comparison comes first so that a good value
    // does not use up the attribute's one report. For content_size, 7.9 gives 7 silently and -3.5
    // gives 0 with a warning.
    if (!(used == value) && first_report(node, attribute))
        vanto::warning_log().line() << "content: '" << node << "/@" << attribute << "' is " << value
                                    << ", outside " << low << " to " << high << "; " << static_cast<int>(used)
                                    << " is used" << std::endl;
    return static_cast<int>(used);
}

int content_position(double value, std::string_view node, std::string_view attribute)
{
    return content_int(value, -content_pixel_limit, content_pixel_limit, node, attribute);
}

int content_size(double value, std::string_view node, std::string_view attribute)
{
    return content_int(value, 0, content_pixel_limit, node, attribute);
}

float content_scale(float value, float max, float fallback, std::string_view node, std::string_view attribute)
{
    // The fallback is used as given, not limited to the range.
    const float used = std::isnan(value) ? fallback : value < 0.0f ? 0.0f : value > max ? max : value;
    if (!(used == value) && first_report(node, attribute))
        vanto::warning_log().line() << "content: '" << node << "/@" << attribute << "' is " << value
                                    << ", outside 0 to " << max << "; " << used << " is used" << std::endl;
    return used;
}

int pixel_int(double value)
{
    return static_cast<int>(clamped(value, -content_pixel_limit, content_pixel_limit));
}

} // namespace vanto::quobel
