#pragma once

// Builds pak archives (see PakFormat.h): the packer tool and tests use it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Kivo {

class PakWriter {
public:
    // Adds an entry; `name` is a relative path (separators become "\").
    // False for an empty name or one longer than 255 bytes.
    bool Add(std::string_view name, std::string_view data, std::uint64_t file_time = 0);

    // The whole archive, scrambled.  Empty when the entries' data pass the
    // format's 2 GB limit.
    std::string Build() const;

    std::size_t Count() const { return entries_.size(); }

private:
    struct Entry {
        std::string name;
        std::string data;
        std::uint64_t file_time;
    };
    std::vector<Entry> entries_;
};

} // namespace Kivo
