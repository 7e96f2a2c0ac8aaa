/*
 * Binds an ostream to a caller-supplied log buffer, which must outlive it, adding output mode when
 * a file is named.
 */
#include "vanto/log/LogStream.h"

#include "vanto/util/SearchPath.h"

namespace vanto {

LogStream::LogStream(LogFileBuf& buffer, std::string_view file_name, int mode)
    : std::ostream(&buffer), buffer_(&buffer)
{
    buffer.set_file(file_name, mode | file_out);
}

LogStream::LogStream(LogFileBuf& buffer) : std::ostream(&buffer), buffer_(&buffer)
{
}

} // namespace vanto
