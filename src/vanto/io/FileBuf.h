#pragma once

// A buffered byte stream buffer over one AbstractFile: a put area while
// writing, a get area while reading (never both), seeks that flush or drop
// the buffer, and a little put-back storage at the start of the get area.
// Characters are bytes: no code conversion is done.

#include "vanto/file/AbstractFile.h"
#include "vanto/file/File.h"
#include "vanto/io/StreamBufEx.h"

#include <string>

namespace vanto::io {

class BasicFileBuf : public StreamBufEx {
public:
    explicit BasicFileBuf(AbstractFile* file, std::string name = {});
    BasicFileBuf(const BasicFileBuf&) = delete;
    BasicFileBuf& operator=(const BasicFileBuf&) = delete;
    ~BasicFileBuf() override;

    // Flushes the put area and closes the file; this buffer when the file was
    // open and both succeeded, null otherwise.
    BasicFileBuf* close();
    bool is_open() const { return file_ != nullptr && file_->is_open(); }
    AbstractFile* file() const { return file_; }

    const ErrorInfo* error_info() const override { return file_ ? file_->error_info() : nullptr; }
    std::int64_t bytes_left() override;

protected:
    int_type overflow(int_type c) override;
    int_type pbackfail(int_type c) override;
    std::streamsize showmanyc() override;
    int_type underflow() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir origin, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
    std::streambuf* setbuf(char* buffer, std::streamsize size) override;
    int sync() override;

private:
    bool ensure_buffer();
    bool enter_read();
    bool enter_write();
    bool flush_put();
    bool leave_mode();
    void empty_areas();
    void reset_all();
protected:
    // The position of a file just opened, told by whoever opened it.
    void know_position(std::int32_t at)
    {
        known_at_ = at;
        keep_area_end(-1);
    }
    // Its size, when whoever opened it has just looked.
    void know_size(std::int32_t size) { known_size_ = size; }

private:
    // The file's position and size, asked of the file once.  A seek knows
    // the position it reached, a binary fill moves a known position on by
    // what it read, and a write or text fill forgets it.  The size is known
    // until a write or seek, or until a binary fill reaches its end (a short
    // fill has found it; a file that grows while it is read is seen at the
    // fill that goes past its old end).
    std::int32_t file_position();
    std::int32_t file_size();
    void forget_file_state()
    {
        known_at_ = known_size_ = -1;
        keep_area_end(-1);
    }

    AbstractFile* file_;
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    bool owns_buffer_ = false;
    bool reading_ = false;
    bool writing_ = false;
    bool failed_ = false;
    bool in_putback_ = false;
    char* saved_first_ = nullptr;
    char* saved_next_ = nullptr;
    char* saved_end_ = nullptr;
    char putback_[8] = {};
    char unbuffered_ = 0;
    std::int32_t known_at_ = -1;   // -1: not known
    std::int32_t known_size_ = -1; // -1: not known
};

// A BasicFileBuf over its own File.
class FileBuf : public BasicFileBuf {
public:
    FileBuf() : BasicFileBuf(&file_) {}
    // Reads or writes a descriptor that another File opened (not owned).
    FileBuf(int descriptor, int mode) : BasicFileBuf(&file_) { file_.attach(descriptor, mode); }
    ~FileBuf() override { close(); }

    FileBuf* open(const char* name, int mode)
    {
        if (!file_.open(name, mode))
            return nullptr;
        if ((mode & FileMode::ate) == 0)
            know_position(0);
        return this;
    }

private:
    File file_;
};

} // namespace vanto::io
