/*
 * Finds a tracer through the kernel's status text and writes debug text to stderr, flushed at
 * once.
 */
#include "platform/system/DebugOutput.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace platform {

bool DebuggerAttached()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) {
            // The search starts after the ten characters of "TracerPid:"; a value of 0 means no
            // tracer.
            const std::size_t digit = line.find_first_not_of(" \t", 10);
            return digit != std::string::npos && line[digit] != '0';
        }
    }
    return false;
}

void WriteDebugOutput(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace platform
