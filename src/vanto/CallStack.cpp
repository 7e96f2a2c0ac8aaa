/*
 * Turns a thread's stack into readable text and a minidump. While static objects are constructed,
 * the dump's main and fallback paths are registered; later, write_minidump logs the stack through
 * CallStack and then writes the dump. CallStack hands the walk to a second thread, which turns
 * each frame into text and appends it to a buffer shared under a lock, so a stalled walk can be
 * abandoned with its finished frames kept. Parameter values are read through ReadOwnMemory, so a
 * bad address yields a marker text in place of a value.
 */
#include "vanto/CallStack.h"

#include "vanto/file/File.h"
#include "vanto/log/LogChannel.h"
#include "vanto/log/LogStream.h"
#include "vanto/util/SearchPath.h"

#include "platform/files/Folders.h"
#include "platform/files/Path.h"
#include "platform/system/Minidump.h"
#include "platform/system/Thread.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>

namespace vanto {

namespace {

int g_install_count = 0;

// A text at a pointer, up to its terminator; false when a character
// cannot be read.
bool read_text(std::uintptr_t at, std::size_t char_size, std::string& out)
{
    // A text without a terminator within 1024 characters is cut there and still counts as read.
    constexpr std::size_t kMaxChars = 1024;
    for (std::size_t i = 0; i < kMaxChars; ++i) {
        // Zeroed for each character because a read of one or two bytes fills just the low part on
        // a little-endian machine; leftovers above it would hide the terminator.
        std::uint32_t c = 0;
        if (!platform::ReadOwnMemory(at + i * char_size, &c, char_size))
            return false;
        if (c == 0)
            return true;
        out += static_cast<char>(c < 0x100 ? c : '?');
    }
    return true;
}

std::string pointer_text(std::uintptr_t pointer)
{
    // How a stream prints a null pointer is up to the library, so null gets a fixed form.
    if (pointer == 0)
        return "0x00000000";
    std::ostringstream text;
    text << reinterpret_cast<const void*>(pointer);
    return text.str();
}

void print_frame(const platform::WalkedFrame& frame, std::string& line)
{
    line = call_stack_frame_text(frame);
}

// Copies raw bytes into value, so T must be trivially copyable.
template <class T>
bool read_value(std::uintptr_t address, T& value)
{
    return platform::ReadOwnMemory(address, &value, sizeof value);
}

} // namespace

std::string minidump_file_name()
{
    const std::string path = platform::ExecutablePath();
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // the name. For example, "/opt/app/game.bin" becomes "game" and then "game.dmp".
    std::string name = path.substr(path.find_last_of("\\/") + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return (name.empty() ? std::string("minidump") : name) + ".dmp";
}

bool install_minidump_filter()
{
    // The first call alone sees 0 and sets the paths; later calls just raise the count and return
    // true.
    if (g_install_count++ != 0)
        return true;
    // Beside the executable; where that folder cannot take it, the user's
    // data folder, the temporary folder, then the current one.
    const std::string name = minidump_file_name();
    std::string dump;
    std::string prev;
    platform::MinidumpPathsBesideExecutable(name, dump, prev);
    if (!platform::SetMinidumpPath(dump, prev))
        return false;
    // The name always ends in ".dmp", so dropping four characters is in range: "game.dmp" gives
    // "game.prev.dmp".
    const std::string prev_name = name.substr(0, name.size() - 4) + ".prev.dmp";
    const std::string data = platform::UserDataFolder();
    if (!data.empty())
        platform::AddMinidumpFallbackPath(platform::ToHostPath(data + "/" + name),
                                          platform::ToHostPath(data + "/" + prev_name));
    const std::string temp = platform::TempFolder();
    platform::AddMinidumpFallbackPath(platform::ToHostPath(temp + name), platform::ToHostPath(temp + prev_name));
    const std::string current = platform::CurrentDirectory();
    platform::AddMinidumpFallbackPath(platform::ToHostPath(current + "/" + name),
                                      platform::ToHostPath(current + "/" + prev_name));
    return true;
}

int minidump_filter_install_count()
{
    return g_install_count;
}

namespace {
// Exists for its initialiser, which runs the installation before main starts.
[[maybe_unused]] const bool g_minidump_filter = install_minidump_filter();
}

bool start_call_stack_walker()
{
    return platform::StartCallStackWalker(&print_frame);
}

namespace {

constexpr std::uint32_t kWalkTimeoutMs = 5000;
constexpr int kMaxWalkedFrames = 512;

// Atomic because it is set on one thread and read on the walking one.
std::atomic<detail::CallStackFrameHook> g_frame_hook{nullptr};

// What one walk has written so far; shared with a walk left behind.
struct StackWalk {
    const void* context = nullptr;
    std::mutex lock;
    std::string text;
    // Set once the printing thread has taken the text; whatever a late walk adds after that is
    // dropped.
    bool cut_off = false;

    void add(const std::string& more)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!cut_off)
            text += more;
    }
};

void walk_stack(void* argument)
{
    // Takes over the heap-allocated share, so each way out releases it. The StackWalk itself lives
    // until both this function and print_walk have let go, whichever ends last.
    const std::unique_ptr<std::shared_ptr<StackWalk>> held(static_cast<std::shared_ptr<StackWalk>*>(argument));
    StackWalk& walk = **held;
    if (walk.context == nullptr)
        return;
    walk.add("\nCallStack:\n\n");
    for (const platform::WalkedFrame& frame : platform::WalkCallStack(walk.context, kMaxWalkedFrames)) {
        // Loaded once per frame, so the pointer tested is the pointer called even if the hook is
        // changed in between.
        if (const detail::CallStackFrameHook hook = g_frame_hook.load())
            hook();
        // Added frame by frame, not at the end, so that a timeout still finds the finished frames
        // in the buffer.
        walk.add(call_stack_frame_text(frame) + "\n");
    }
    walk.add("\n");
}

void print_walk(const void* context, std::ostream& out)
{
    auto walk = std::make_shared<StackWalk>();
    walk->context = context;
    // A thread argument is a bare pointer, so the shared ownership travels in a heap copy.
    // walk_stack deletes it, on the new thread or when called directly below, and it must not be
    // deleted here.
    auto* argument = new std::shared_ptr<StackWalk>(walk);
    platform::Thread walker;
    bool ended = true;
    if (walker.Start(&walk_stack, argument))
        ended = walker.JoinFor(kWalkTimeoutMs);
    else
        walk_stack(argument); // no thread to be had: walk here
    std::string text;
    {
        std::lock_guard<std::mutex> hold(walk->lock);
        // The flag is set under the same lock that guards taking the text, so a walk still running
        // cannot append to the string between the two steps or after them.
        walk->cut_off = !ended;
        text = std::move(walk->text);
    }
    out << text;
    if (!ended)
        out << std::endl << "CallStack - log timeout error ( " << kWalkTimeoutMs << " ms )" << std::endl;
    out.flush();
}

} // namespace

std::ostream& CallStack::print(std::ostream& out) const
{
    if (context_ != nullptr) {
        print_walk(context_, out);
        return out;
    }
    // The walk happens inside the callback, so the calling thread waits there with its stack in
    // place while the walker reads it. The lambda captures nothing, as it has to convert to a
    // plain function pointer; the stream comes in through the void pointer.
    platform::WithCurrentContext(
        [](const void* context, void* stream) { print_walk(context, *static_cast<std::ostream*>(stream)); },
        &out);
    return out;
}

bool write_minidump(std::string_view file_name, const void* context)
{
    if (context == nullptr) {
        struct Args {
            std::string_view name;
            bool written = false;
        } args{file_name};
        // Calls this function again with the captured context. The null test in the callback is
        // needed: passing null on would lead back into this branch without end.
        platform::WithCurrentContext(
            [](const void* current, void* argument) {
                auto& a = *static_cast<Args*>(argument);
                a.written = current != nullptr && write_minidump(a.name, current);
            },
            &args);
        return args.written;
    }
    if (LogStream* log = default_log_stream()) {
        // Walked first: the log stays free for other threads meanwhile.
        std::ostringstream stack;
        CallStack(context).print(stack);
        // The lock covers only the copying of finished text, which keeps the stack in one piece
        // among writers that take the same lock.
        ScopedLock hold(global_log_lock());
        *log << stack.str();
        log->flush();
    }
    File file;
    // The call stack has already gone to the log when a default log exists, so failing to open the
    // file loses the dump alone.
    if (!open_in_search_path(file, file_name, file_out | file_trunc | file_binary))
        return false;
    const bool written = platform::WriteMinidump(file.descriptor(), 0, nullptr, context);
    file.close();
    return written;
}

namespace detail {
void set_call_stack_frame_hook(CallStackFrameHook hook)
{
    g_frame_hook.store(hook);
}
} // namespace detail

// Keys must match the reported type names exactly, down to the blank before the last ">". The
// short names also steer TypeAndValue, which picks the reading of a value by comparing them, so
// renaming one here needs the same change there.
const TypeNameTable& call_stack_type_names()
{
    static const TypeNameTable names = {
        {"std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >", "string"},
        {"vanto::math::Vector3<float>", "Vector3F"},
        {"vanto::math::Vector3<int>", "Vector3I"},
        {"vanto::math::Point3<float>", "Point3F"},
        {"vanto::math::Point3<int>", "Point3I"},
    };
    return names;
}

const char* basic_type_name(int basic_type)
{
    switch (basic_type) {
    case 0: return "no_type";
    case 1: return "void";
    case 2: return "char";
    case 3: return "WCHAR";
    case 6: return "int";
    case 7: return "UINT";
    case 8: return "float";
    case 9: return "BCD";
    case 10: return "bool";
    case 13: return "long";
    case 14: return "ULONG";
    case 25: return "currency";
    case 26: return "date";
    case 27: return "variant";
    case 28: return "complex";
    case 29: return "bit";
    case 30: return "BSTR";
    case 31: return "HRESULT";
    default: return "unknown_type";
    }
}

std::string variable_declaration_text(const TypeRecord& symbol, bool undecorated)
{
    std::string text = undecorated ? symbol.display_name : symbol.type_name;
    // A negative depth counts as zero; cast to size_t it would ask for an enormous string. Display
    // name "string", depth 2 and name "s" give "string** s".
    text.append(static_cast<std::size_t>(symbol.pointer_depth > 0 ? symbol.pointer_depth : 0), '*');
    return text + " " + symbol.symbol_name;
}

std::string variable_value_text(int basic_type, std::uintptr_t address, std::size_t size)
{
    // Reads at least four bytes, since the default cases below use four, and at most the buffer's
    // eight. If that fails, the exact size is tried: a one-byte value at the end of readable
    // memory fails as four bytes but succeeds as one.
    const std::size_t readable = size < 4 ? 4 : size;
    unsigned char bytes[8] = {};
    if (!platform::ReadOwnMemory(address, bytes, readable > 8 ? 8 : readable) &&
        !platform::ReadOwnMemory(address, bytes, size > 8 ? 8 : size))
        return "<bad ptr>";
    // Sizes other than 1, 2 and 8 are taken as four bytes. The width decides the sign: a one-byte
    // 0xFF gives -1 here and 255 in as_unsigned.
    auto as_signed = [&]() -> long long {
        switch (size) {
        case 1: { std::int8_t v; std::memcpy(&v, bytes, 1); return v; }
        case 2: { std::int16_t v; std::memcpy(&v, bytes, 2); return v; }
        case 8: { std::int64_t v; std::memcpy(&v, bytes, 8); return v; }
        default: { std::int32_t v; std::memcpy(&v, bytes, 4); return v; }
        }
    };
    auto as_unsigned = [&]() -> unsigned long long {
        switch (size) {
        case 1: return bytes[0];
        case 2: { std::uint16_t v; std::memcpy(&v, bytes, 2); return v; }
        case 8: { std::uint64_t v; std::memcpy(&v, bytes, 8); return v; }
        default: { std::uint32_t v; std::memcpy(&v, bytes, 4); return v; }
        }
    };
    std::ostringstream text;
    switch (basic_type) {
    case 2: text << '\'' << static_cast<char>(bytes[0]) << '\''; break;
    case 3: { std::uint16_t v; std::memcpy(&v, bytes, 2); text << v; break; }
    case 6:
    case 13:
    case 31: text << as_signed(); break;
    case 7:
    case 14: text << as_unsigned(); break;
    case 8:
        if (size == 8) {
            double v;
            std::memcpy(&v, bytes, 8);
            text << v;
        } else {
            float v;
            std::memcpy(&v, bytes, 4);
            text << v;
        }
        break;
    case 10: text << (bytes[0] != 0 ? "true" : "false"); break;
    // Leaves the text empty, which TypeAndValue takes as having no value to show.
    default: break;
    }
    return text.str();
}

// Builds the description first, then follows the pointer levels from the outermost inwards, adding
// one text per level and finally the value itself. A failed read adds a marker and ends the walk,
// so the description is present whatever happens to the value.
TypeAndValue::TypeAndValue(const platform::WalkedParameter& parameter, const TypeNameTable& names)
{
    // Tag 11 brings its type name along, tag 16 gets it from the basic-type code, and other tags
    // leave it empty.
    if (parameter.tag == 11)
        type_.type_name = parameter.typeName;
    else if (parameter.tag == 16)
        type_.type_name = basic_type_name(parameter.basicType);
    if (parameter.tag != 0) {
        const auto found = names.find(type_.type_name);
        type_.display_name = found != names.end() ? found->second : type_.type_name;
        type_.pointer_depth = parameter.pointerDepth;
    }
    type_.symbol_name = parameter.name;
    description_ = variable_declaration_text(type_, true);
    int depth = parameter.tag != 0 ? parameter.pointerDepth : 0;
    // A value held in a register is read from a copy of its bytes, as a
    // value in memory is read where it lies: a pointer, or a basic type of
    // at most eight bytes.
    std::uint64_t held = 0;
    std::uintptr_t at = parameter.address;
    if (parameter.hasValue) {
        if (depth == 0 && (parameter.tag != 16 || parameter.byteSize > sizeof held))
            return;
        held = parameter.value;
        // Lets the loop below read both kinds by address. The local outlives the loop, and on a
        // little-endian machine a narrower value sits in its first bytes.
        at = reinterpret_cast<std::uintptr_t>(&held);
    } else if (!parameter.hasAddress) {
        return;
    }
    const bool is_char = parameter.tag == 16 && (parameter.basicType == 2 || parameter.basicType == 3);
    for (;;) {
        // Tested before the general pointer step, so the last level of a character pointer shows
        // the quoted text and not an address.
        if (depth == 1 && is_char) {
            std::uintptr_t text_at = 0;
            if (!read_value(at, text_at)) {
                values_.push_back("<bad ptr>");
                return;
            }
            std::string text;
            const std::size_t char_size = parameter.basicType == 2 ? 1 : (parameter.byteSize ? parameter.byteSize : 2);
            // A null pointer and a text that breaks off at unreadable memory get different
            // markers; characters read before the break are discarded.
            if (text_at == 0 || !read_text(text_at, char_size, text))
                values_.push_back(text_at == 0 ? "<bad ptr>" : "<bad string>");
            else
                values_.push_back("\"" + text + "\"");
            return;
        }
        if (depth == 0) {
            if (parameter.tag == 16 && parameter.basicType != 0) {
                std::string text = variable_value_text(parameter.basicType, at, parameter.byteSize);
                if (!text.empty())
                    values_.push_back(std::move(text));
            } else if (parameter.tag == 11) {
                const std::string& name = type_.display_name;
                if (name == "string") {
                    // The standard string: its characters' pointer, then its length.
                    std::uintptr_t chars = 0;
                    std::size_t length = 0;
                    std::string text(length, '\0');
                    // Relies on the string object starting with its pointer and length. The limit
                    // of 1048576 bytes keeps a garbage length, as in a destroyed or uninitialised
                    // string, from causing a huge allocation in the resize below.
                    if (!read_value(at, chars) || !read_value(at + sizeof chars, length) || length > (1u << 20)) {
                        values_.push_back("<bad ptr>");
                        return;
                    }
                    text.resize(length);
                    if (!platform::ReadOwnMemory(chars, text.data(), length))
                        values_.push_back("<bad ptr>");
                    else
                        values_.push_back("\"" + text + "\"");
                } else if (name == "Vector3F" || name == "Point3F" || name == "Vector3I" || name == "Point3I") {
                    // The short name's last letter selects how the same three 4-byte words are
                    // shown, as floats or as signed integers.
                    const bool floats = name.back() == 'F';
                    std::uint32_t raw[3];
                    if (!platform::ReadOwnMemory(at, raw, sizeof raw)) {
                        values_.push_back("<bad ptr>");
                        return;
                    }
                    std::ostringstream text;
                    text << "{";
                    for (int i = 0; i < 3; ++i) {
                        if (i > 0)
                            text << ", ";
                        if (floats) {
                            float f;
                            std::memcpy(&f, &raw[i], 4);
                            text << f;
                        } else {
                            text << static_cast<std::int32_t>(raw[i]);
                        }
                    }
                    text << "}";
                    values_.push_back(text.str());
                }
            }
            return;
        }
        std::uintptr_t pointer = 0;
        if (!read_value(at, pointer)) {
            values_.push_back("<bad ptr>");
            return;
        }
        // Stored before its target is read, so a bad pointer still shows its own value: a null
        // int* p ends as "int* p = 0x00000000(<bad ptr>)".
        values_.push_back(pointer_text(pointer));
        at = pointer;
        --depth;
    }
}

std::string TypeAndValue::text() const
{
    std::string text = description_;
    // At most two values are shown; those of deeper pointer levels stay available through
    // values(). With none, the description stands alone.
    if (!values_.empty())
        text += " = " + values_[0];
    if (values_.size() > 1)
        text += "(" + values_[1] + ")";
    return text;
}

std::string call_stack_frame_text(const platform::WalkedFrame& frame)
{
    std::string line;
    if (frame.function.empty()) {
        char address[16];
        // Only the low 32 bits are kept, so 0x7FFC12345678 prints as "0x12345678"; ten characters
        // and the terminator fit the buffer.
        std::snprintf(address, sizeof address, "0x%08X", static_cast<unsigned>(frame.pc & 0xFFFFFFFFu));
        line = address;
    } else {
        line = frame.function;
    }
    line += "(";
    bool first = true;
    for (const platform::WalkedParameter& parameter : frame.parameters) {
        if (!first)
            line += ", ";
        first = false;
        // Memory is read at this moment, so a parameter the function has since changed shows its
        // present value, not the one passed in.
        line += TypeAndValue(parameter, call_stack_type_names()).text();
    }
    line += ");";
    return line;
}

} // namespace vanto
