#pragma once

namespace vanto::io {

class OStream;
class IStream;

// Base of every saved object: it writes its version and fields in write() and
// reads them back in the same order in read().
class Object {
public:
    virtual void write(OStream& stream) const = 0;
    virtual void read(IStream& stream) = 0;
    virtual ~Object() = default;
};

} // namespace vanto::io
