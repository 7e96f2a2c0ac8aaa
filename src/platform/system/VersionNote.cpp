/*
 * Places a version note in this program's own binary and finds such a note in other ELF files.
 * ReadProductVersionNote accepts only regular files with the ELF magic and picks the 32-bit or
 * 64-bit structures for FindInFile. That walks the note sections and then the note segments, and
 * has FindInNotes search each area for the right owner and type. An area that cannot be read or
 * holds no match is passed over.
 */
#include "platform/system/VersionNote.h"

#include "platform/files/Path.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VORLANE_VERSION
#define VORLANE_VERSION ""
#endif

namespace platform {

namespace {

constexpr std::uint32_t kNoteType = 1;
// Written and compared with its closing null, so the stored name size is 8.
constexpr char kOwner[] = "Vorlane";

// Rounds up to a multiple of four: 5 gives 8, and 8 stays 8.
constexpr std::size_t Padded(std::size_t n)
{
    return (n + 3) & ~std::size_t{3};
}

// The note as the linker keeps it: header, owner and text, each padded to
// four bytes.
struct VersionNote {
    // Both sizes count the closing null but not the padding, which a reader has to add itself.
    std::uint32_t nameSize;
    std::uint32_t descSize;
    std::uint32_t type;
    char name[Padded(sizeof kOwner)];
    char desc[Padded(sizeof VORLANE_VERSION)];
};

// No sanitizer guard bytes around it: the note area holds the note alone.
__attribute__((section(".note.vorlane.version"), used, aligned(4), no_sanitize("address")))
const VersionNote kStampedNote = {sizeof kOwner, sizeof VORLANE_VERSION, kNoteType, "Vorlane", VORLANE_VERSION};

// Loops because pread may deliver less than asked. Reaching the end of the file before `size`
// bytes counts as failure.
bool ReadAt(int fd, std::uint64_t offset, void* out, std::size_t size)
{
    auto* at = static_cast<char*>(out);
    while (size > 0) {
        const ssize_t n = ::pread(fd, at, size, static_cast<off_t>(offset));
        if (n <= 0)
            return false;
        at += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The version text among the notes of one note area.
std::string FindInNotes(const std::vector<char>& notes)
{
    std::size_t at = 0;
    while (at + 12 <= notes.size()) {
        std::uint32_t header[3];
        std::memcpy(header, notes.data() + at, sizeof header);
        const std::size_t name = at + 12;
        // With an owner of 8 bytes and a text of 6, a note at 0 has its text at 20 and the next
        // note at 28.
        const std::size_t desc = name + Padded(header[0]);
        const std::size_t next = desc + Padded(header[1]);
        // The sizes come from the file, so they are checked before the bytes are used. The last
        // test stops on sums that wrapped round and keeps the loop moving forward.
        if (desc > notes.size() || next > notes.size() || next <= at)
            return {};
        if (header[2] == kNoteType && header[0] == sizeof kOwner &&
            std::memcmp(notes.data() + name, kOwner, sizeof kOwner) == 0) {
            std::string text(notes.data() + desc, header[1]);
            const std::size_t end = text.find('\0');
            if (end != std::string::npos)
                text.resize(end);
            return text;
        }
        at = next;
    }
    return {};
}

// The 32-bit and 64-bit structures share field names, so one walk serves both. A table is read
// only when its entry size matches the structure given here.
template <class Ehdr, class Shdr, class Phdr>
std::string FindInFile(int fd, std::uint64_t fileSize)
{
    Ehdr header;
    if (!ReadAt(fd, 0, &header, sizeof header))
        return {};
    // The offset is checked first so that the subtraction cannot wrap, and no sum of offset and
    // size is formed that could overflow.
    auto readArea = [&](std::uint64_t offset, std::uint64_t size, std::vector<char>& out) {
        // A note area larger than a mebibyte is no version note.
        if (size == 0 || size > (1u << 20) || offset > fileSize || size > fileSize - offset)
            return false;
        out.resize(size);
        return ReadAt(fd, offset, out.data(), out.size());
    };
    std::vector<char> notes;
    // The sections first (an object file has only those), then the segments.
    if (header.e_shentsize == sizeof(Shdr) && header.e_shnum > 0 && header.e_shnum < 4096) {
        for (unsigned i = 0; i < header.e_shnum; ++i) {
            Shdr section;
            if (!ReadAt(fd, header.e_shoff + std::uint64_t{i} * sizeof(Shdr), &section, sizeof section))
                break;
            if (section.sh_type == SHT_NOTE && readArea(section.sh_offset, section.sh_size, notes))
                if (std::string text = FindInNotes(notes); !text.empty())
                    return text;
        }
    }
    // An executable stripped of its section table can still be searched through its program
    // headers.
    if (header.e_phentsize == sizeof(Phdr) && header.e_phnum > 0 && header.e_phnum < 4096) {
        for (unsigned i = 0; i < header.e_phnum; ++i) {
            Phdr segment;
            if (!ReadAt(fd, header.e_phoff + std::uint64_t{i} * sizeof(Phdr), &segment, sizeof segment))
                break;
            if (segment.p_type == PT_NOTE && readArea(segment.p_offset, segment.p_filesz, notes))
                if (std::string text = FindInNotes(notes); !text.empty())
                    return text;
        }
    }
    return {};
}

} // namespace

std::string_view StampedProductVersion()
{
    // The view ends at the first null, so the padding is left out, and it stays valid because the
    // note is static.
    return kStampedNote.desc;
}

std::string ReadProductVersionNote(const std::string& path)
{
    const std::string host = ToHostPath(path);
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    struct stat info;
    unsigned char ident[EI_NIDENT];
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ReadAt(fd, 0, ident, sizeof ident) &&
        std::memcmp(ident, ELFMAG, SELFMAG) == 0) {
        const auto size = static_cast<std::uint64_t>(info.st_size);
        if (ident[EI_CLASS] == ELFCLASS64)
            text = FindInFile<Elf64_Ehdr, Elf64_Shdr, Elf64_Phdr>(fd, size);
        else if (ident[EI_CLASS] == ELFCLASS32)
            text = FindInFile<Elf32_Ehdr, Elf32_Shdr, Elf32_Phdr>(fd, size);
    }
    ::close(fd);
    return text;
}

} // namespace platform
