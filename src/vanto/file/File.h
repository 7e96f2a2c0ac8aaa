#pragma once

// The file of the core library over the platform layer's files.

#include "platform/files/File.h"
#include "vanto/ErrorInfo.h"
#include "vanto/file/AbstractFile.h"

namespace vanto {

class File : public AbstractFile {
public:
    File() = default;
    ~File() override;

    // Takes an open host descriptor without owning it (close leaves it open).
    bool attach(int descriptor, int mode);
    // The descriptor of the open file, -1 when closed.
    int descriptor() const { return file_.Descriptor(); }

    bool do_open(const char* name, int mode) override;
    bool do_close() override;
    std::int32_t size() override;
    bool flush() override;
    std::int32_t read(void* buffer, std::int32_t count) override;
    std::int32_t write(const void* buffer, std::int32_t count) override;
    std::int32_t seek(std::int32_t offset, int origin) override;
    const ErrorInfo* error_info() const override { return &error_; }

private:
    void report(const char* what);

    platform::File file_;
    SystemErrorInfo error_{0};
};

} // namespace vanto
