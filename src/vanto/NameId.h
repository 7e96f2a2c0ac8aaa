#pragma once

// Interned identifiers: a name turned into a number once, so identifiers are
// held, compared and sorted as integers.  Numbers count up from 0 in order of
// first use and mean something only inside one process; streams carry names.

#include <cstdint>
#include <string>
#include <string_view>

namespace vanto {

namespace io {
class OStream;
class IStream;
}

class NameId {
public:
    NameId() : NameId(std::string_view()) {}
    explicit NameId(std::string_view name);
    explicit NameId(const char* name) : NameId(std::string_view(name)) {}
    explicit NameId(const std::string& name) : NameId(std::string_view(name)) {}

    const std::string& name() const;
    std::uint32_t id() const { return id_; }

    void write(io::OStream& stream) const;
    void read(io::IStream& stream);

    friend bool operator==(NameId a, NameId b) { return a.id_ == b.id_; }
    friend bool operator!=(NameId a, NameId b) { return a.id_ != b.id_; }
    friend bool operator<(NameId a, NameId b) { return a.id_ < b.id_; }
    friend bool operator>(NameId a, NameId b) { return a.id_ > b.id_; }

    // How many names the table holds (the next id).
    static std::uint32_t count();

private:
    std::uint32_t id_;
};

io::OStream& operator<<(io::OStream& stream, const NameId& id);
io::IStream& operator>>(io::IStream& stream, NameId& id);

} // namespace vanto
