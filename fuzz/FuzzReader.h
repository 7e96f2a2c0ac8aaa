// Reads fixed-size values one after another from a fuzz input; past its end
// every value reads as zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct FuzzReader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    template <class T> T Get()
    {
        T value{};
        if (pos + sizeof(T) <= size)
            std::memcpy(&value, data + pos, sizeof(T));
        pos += sizeof(T);
        return value;
    }
};
