#include "platform/system/CallStackWalker.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <memory>

#include <dwarf.h>
#include <fcntl.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kMaxFrames = 512;
constexpr int kTimeoutMs = 5000;

// The walking thread: woken through one pipe with the context to walk,
// answering through the other when it is done.
struct Walker {
    std::atomic<pid_t> pid{0};
    int wake[2] = {-1, -1};
    int done[2] = {-1, -1};
    CallStackPrinter printer = nullptr;
    std::atomic<const void*> context{nullptr};
    std::atomic<detail::FatalTextSink> sink{nullptr};
    // Set when the handler stopped waiting: the walk writes nothing more.
    std::atomic<bool> cutOff{false};
    std::atomic<detail::WalkerWait> wait{nullptr};
};
Walker g_walker;

bool ReadWord(std::uintptr_t address, std::uintptr_t& value)
{
    return ReadOwnMemory(address, &value, sizeof value);
}

// The function's name: the symbol at the address, demangled, without its
// parameter list.
std::string FunctionName(Dwfl_Module* module, std::uintptr_t pc)
{
    if (!module)
        return {};
    const char* symbol = dwfl_module_addrname(module, pc);
    if (!symbol)
        return {};
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(symbol, nullptr, nullptr, &status),
                                                           &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : symbol;
    // Cut at the "(" of the parameters: the first one outside template
    // brackets that does not belong to an "(anonymous namespace)".
    int angle = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '<')
            ++angle;
        else if (c == '>')
            --angle;
        else if (c == '(' && angle == 0 && name.compare(i, 21, "(anonymous namespace)") != 0)
            return name.substr(0, i);
        else if (c == '(' && angle == 0)
            i += 20;
    }
    return name;
}

const char* DieName(Dwarf_Die* die)
{
    Dwarf_Attribute attribute;
    if (!dwarf_attr_integrate(die, DW_AT_name, &attribute))
        return nullptr;
    return dwarf_formstring(&attribute);
}

bool TypeOf(Dwarf_Die* die, Dwarf_Die& type)
{
    Dwarf_Attribute attribute;
    return dwarf_attr_integrate(die, DW_AT_type, &attribute) && dwarf_formref_die(&attribute, &type);
}

// Namespaces and classes around the type, outermost first.
std::string QualifiedName(Dwarf_Die* die)
{
    const char* own = DieName(die);
    if (!own)
        return {};
    std::string name = own;
    Dwarf_Die* scopes = nullptr;
    const int count = dwarf_getscopes_die(die, &scopes);
    for (int i = 1; i < count; ++i) {
        const int tag = dwarf_tag(&scopes[i]);
        if (tag != DW_TAG_namespace && tag != DW_TAG_class_type && tag != DW_TAG_structure_type &&
            tag != DW_TAG_union_type)
            continue;
        const char* scope = DieName(&scopes[i]);
        name = std::string(scope ? scope : "(anonymous namespace)") + "::" + name;
    }
    std::free(scopes);
    return name;
}

void DescribeType(Dwarf_Die* parameter, WalkedParameter& out)
{
    Dwarf_Die type;
    if (!TypeOf(parameter, type))
        return;
    for (int guard = 0; guard < 64; ++guard) {
        const int tag = dwarf_tag(&type);
        if (tag == DW_TAG_const_type || tag == DW_TAG_volatile_type || tag == DW_TAG_restrict_type ||
            tag == DW_TAG_typedef) {
            Dwarf_Die next;
            if (!TypeOf(&type, next)) {
                out.tag = 16;
                out.basicType = 1;  // const void
                return;
            }
            type = next;
            continue;
        }
        if (tag == DW_TAG_pointer_type || tag == DW_TAG_reference_type || tag == DW_TAG_rvalue_reference_type) {
            ++out.pointerDepth;
            Dwarf_Die next;
            if (!TypeOf(&type, next)) {
                out.tag = 16;
                out.basicType = 1;  // void *
                return;
            }
            type = next;
            continue;
        }
        Dwarf_Word size = 0;
        Dwarf_Attribute attribute;
        if (dwarf_attr_integrate(&type, DW_AT_byte_size, &attribute))
            dwarf_formudata(&attribute, &size);
        out.byteSize = static_cast<std::size_t>(size);
        if (tag == DW_TAG_base_type) {
            Dwarf_Word encoding = 0;
            if (dwarf_attr_integrate(&type, DW_AT_encoding, &attribute))
                dwarf_formudata(&attribute, &encoding);
            out.tag = 16;
            switch (encoding) {
            case DW_ATE_boolean: out.basicType = 10; break;
            case DW_ATE_float: out.basicType = 8; break;
            case DW_ATE_signed_char:
            case DW_ATE_unsigned_char: out.basicType = size == 1 ? 2 : 3; break;
            case DW_ATE_UTF: out.basicType = size == 1 ? 2 : 3; break;
            case DW_ATE_signed: out.basicType = size == 1 ? 2 : size <= 4 ? 6 : 13; break;
            case DW_ATE_unsigned: out.basicType = size == 1 ? 2 : size <= 4 ? 7 : 14; break;
            default: out.basicType = 0; break;
            }
            return;
        }
        if (tag == DW_TAG_structure_type || tag == DW_TAG_class_type || tag == DW_TAG_union_type) {
            out.tag = 11;
            out.typeName = QualifiedName(&type);
            return;
        }
        return;  // any other kind: no type record
    }
}

// A frame's registers as the unwinding recovered them (by their DWARF
// numbers: on x86-64 rax, rdx, rcx, rbx, rsi, rdi, rbp 6, rsp 7, r8-r15), and
// its canonical frame address (the caller's stack pointer).
constexpr unsigned kRegisters = 32;
struct FrameRegisters {
    std::uintptr_t values[kRegisters] = {};
    std::uint32_t known = 0;
    bool haveCfa = false;
    std::uintptr_t cfa = 0;
};

#if defined(__x86_64__)
constexpr unsigned kFramePointerRegister = 6;
constexpr unsigned kStackPointerRegister = 7;
constexpr unsigned kGeneralRegisters = 16;
#else
constexpr unsigned kFramePointerRegister = 29;
constexpr unsigned kStackPointerRegister = 31;
constexpr unsigned kGeneralRegisters = 32;
#endif

bool RegisterValue(const FrameRegisters& r, unsigned regno, std::uintptr_t& value)
{
    if (regno >= kRegisters || !(r.known & (1u << regno)))
        return false;
    value = r.values[regno];
    return true;
}

void SetRegister(FrameRegisters& r, unsigned regno, std::uintptr_t value)
{
    r.values[regno] = value;
    r.known |= 1u << regno;
}

// Where the value is, from its location at the frame's address: a short
// expression of the frame base, registers, constants, additions and loads
// giving its address (what compilers write for values kept in memory, also
// behind a sanitizer's frame); or, for optimised code, the register that
// holds the value, a value the expression computes, or the value's bytes
// themselves.  Values the frame's registers do not give (a value on entry,
// a register the callees may have changed) have no place.
bool ParameterPlace(Dwarf_Attribute* attribute, Dwarf_Addr pc, bool haveBase, std::uintptr_t frameBase,
                    const FrameRegisters& registers, WalkedParameter& out)
{
    Dwarf_Op* ops = nullptr;
    std::size_t count = 0;
    if (dwarf_getlocation_addr(attribute, pc, &ops, &count, 1) < 1 || count == 0 || count > 16)
        return false;
    // The parameter's own size: a pointer or reference is one word.  Only
    // values of at most a word are taken from registers.
    const std::size_t size = out.pointerDepth > 0 ? sizeof(void*) : out.byteSize;
    const bool word = size <= sizeof out.value;
    // One piece that covers the whole value reads as no piece at all.
    if (count >= 2 && ops[count - 1].atom == DW_OP_piece && ops[count - 1].number >= size)
        --count;
    const unsigned first = ops[0].atom;
    if (count == 1 && word && ((first >= DW_OP_reg0 && first <= DW_OP_reg31) || first == DW_OP_regx)) {
        const auto regno = static_cast<unsigned>(first == DW_OP_regx ? ops[0].number : first - DW_OP_reg0);
        std::uintptr_t value = 0;
        if (!RegisterValue(registers, regno, value))
            return false;
        out.value = value;
        out.hasValue = true;
        return true;
    }
    if (count == 1 && word && first == DW_OP_implicit_value) {
        Dwarf_Block block;
        if (dwarf_getlocation_implicit_value(attribute, &ops[0], &block) != 0 || block.length > sizeof out.value)
            return false;
        out.value = 0;
        std::memcpy(&out.value, block.data, block.length);
        out.hasValue = true;
        return true;
    }
    std::uintptr_t stack[16];
    std::size_t depth = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned atom = ops[i].atom;
        const auto number = static_cast<std::uintptr_t>(static_cast<Dwarf_Sword>(ops[i].number));
        std::uintptr_t value = 0;
        if (atom == DW_OP_fbreg) {
            if (!haveBase)
                return false;
            stack[depth++] = frameBase + number;
        } else if (atom >= DW_OP_breg0 && atom <= DW_OP_breg31) {
            if (!RegisterValue(registers, atom - DW_OP_breg0, value))
                return false;
            stack[depth++] = value + number;
        } else if (atom == DW_OP_bregx) {
            if (!RegisterValue(registers, static_cast<unsigned>(ops[i].number), value))
                return false;
            stack[depth++] = value + static_cast<std::uintptr_t>(static_cast<Dwarf_Sword>(ops[i].number2));
        } else if (atom >= DW_OP_lit0 && atom <= DW_OP_lit31) {
            stack[depth++] = atom - DW_OP_lit0;
        } else if (atom == DW_OP_constu || atom == DW_OP_consts || atom == DW_OP_const1u ||
                   atom == DW_OP_const1s || atom == DW_OP_const2u || atom == DW_OP_const2s ||
                   atom == DW_OP_const4u || atom == DW_OP_const4s || atom == DW_OP_const8u ||
                   atom == DW_OP_const8s) {
            stack[depth++] = static_cast<std::uintptr_t>(ops[i].number);
        } else if (atom == DW_OP_plus_uconst && depth >= 1) {
            stack[depth - 1] += static_cast<std::uintptr_t>(ops[i].number);
        } else if ((atom == DW_OP_plus || atom == DW_OP_minus) && depth >= 2) {
            --depth;
            stack[depth - 1] = atom == DW_OP_plus ? stack[depth - 1] + stack[depth] : stack[depth - 1] - stack[depth];
        } else if (atom == DW_OP_deref && depth >= 1) {
            if (!ReadWord(stack[depth - 1], value))
                return false;
            stack[depth - 1] = value;
        } else if (atom == DW_OP_stack_value && word && i + 1 == count && depth >= 1) {
            out.value = stack[depth - 1];
            out.hasValue = true;
            return true;
        } else {
            return false;  // a value on entry, a piece, an operation not read here: no place
        }
        if (depth == 16)
            return false;
    }
    if (depth == 0)
        return false;
    out.address = stack[depth - 1];
    out.hasAddress = true;
    return true;
}

// The frame base of the function at this frame.
bool FrameBase(Dwarf_Die* function, const FrameRegisters& registers, std::uintptr_t& base)
{
    Dwarf_Attribute attribute;
    if (!dwarf_attr_integrate(function, DW_AT_frame_base, &attribute))
        return false;
    Dwarf_Op* ops = nullptr;
    std::size_t count = 0;
    if (dwarf_getlocation(&attribute, &ops, &count) != 0 || count != 1)
        return false;
    const unsigned atom = ops[0].atom;
    if (atom == DW_OP_call_frame_cfa) {
        base = registers.cfa;
        return registers.haveCfa;
    }
    std::uintptr_t value = 0;
    if (atom >= DW_OP_reg0 && atom <= DW_OP_reg31 && RegisterValue(registers, atom - DW_OP_reg0, value)) {
        base = value;
        return true;
    }
    if (atom >= DW_OP_breg0 && atom <= DW_OP_breg31 && RegisterValue(registers, atom - DW_OP_breg0, value)) {
        base = value + static_cast<std::uintptr_t>(static_cast<Dwarf_Sword>(ops[0].number));
        return true;
    }
    return false;
}

// The function whose code holds the address, searched through the
// namespaces and classes of one unit.
bool FindFunctionIn(Dwarf_Die* parent, Dwarf_Addr pc, Dwarf_Die& found, int depth)
{
    Dwarf_Die child;
    if (depth > 32 || dwarf_child(parent, &child) != 0)
        return false;
    do {
        const int tag = dwarf_tag(&child);
        if (tag == DW_TAG_subprogram && dwarf_haspc(&child, pc) > 0) {
            found = child;
            return true;
        }
        if ((tag == DW_TAG_namespace || tag == DW_TAG_class_type || tag == DW_TAG_structure_type ||
             tag == DW_TAG_union_type) &&
            FindFunctionIn(&child, pc, found, depth + 1))
            return true;
    } while (dwarf_siblingof(&child, &child) == 0);
    return false;
}

// The unit of the address through the module's address table, else by
// asking every unit (not every compiler writes the table).
bool FindFunction(Dwfl_Module* module, std::uintptr_t pc, Dwarf_Die& found, Dwarf_Addr& bias)
{
    if (Dwarf_Die* unit = dwfl_module_addrdie(module, pc, &bias))
        if (FindFunctionIn(unit, pc - bias, found, 0))
            return true;
    for (Dwarf_Die* unit = nullptr; (unit = dwfl_module_nextcu(module, unit, &bias)) != nullptr;)
        if (FindFunctionIn(unit, pc - bias, found, 0))
            return true;
    return false;
}

void DescribeFrame(Dwfl* dwfl, std::uintptr_t pc, bool returnAddress, const FrameRegisters& registers,
                   WalkedFrame& frame)
{
    const std::uintptr_t lookup = returnAddress ? pc - 1 : pc;
    frame.pc = pc;
    Dwfl_Module* module = dwfl ? dwfl_addrmodule(dwfl, lookup) : nullptr;
    frame.function = FunctionName(module, lookup);
    if (!module)
        return;
    Dwarf_Addr bias = 0;
    Dwarf_Die found;
    if (!FindFunction(module, lookup, found, bias))
        return;
    Dwarf_Die* function = &found;
    std::uintptr_t base = 0;
    const bool haveBase = FrameBase(function, registers, base);
    Dwarf_Die child;
    if (dwarf_child(function, &child) == 0) {
        do {
            if (dwarf_tag(&child) != DW_TAG_formal_parameter)
                continue;
            WalkedParameter parameter;
            const char* name = DieName(&child);
            parameter.name = name ? name : "";
            DescribeType(&child, parameter);
            // In a caller's frame the call itself is looked up; where the
            // place is given only from the return address on (what some
            // compilers write for values kept across the call), that one.
            // Registers its callee may change are not known in such a
            // frame, so a place valid only after the return gives nothing.
            Dwarf_Attribute location;
            if (dwarf_attr_integrate(&child, DW_AT_location, &location) &&
                !ParameterPlace(&location, lookup - bias, haveBase, base, registers, parameter) && returnAddress)
                ParameterPlace(&location, pc - bias, haveBase, base, registers, parameter);
            frame.parameters.push_back(std::move(parameter));
        } while (dwarf_siblingof(&child, &child) == 0);
    }
}

// This process's modules and their debugging information.
struct Modules {
    Dwfl* dwfl = nullptr;
    Dwfl_Callbacks callbacks{};
    char* debuginfoPath = nullptr;
    Modules()
    {
        callbacks.find_elf = dwfl_linux_proc_find_elf;
        callbacks.find_debuginfo = dwfl_standard_find_debuginfo;
        callbacks.debuginfo_path = &debuginfoPath;
        dwfl = dwfl_begin(&callbacks);
        if (!dwfl)
            return;
        dwfl_report_begin(dwfl);
        if (dwfl_linux_proc_report(dwfl, getpid()) != 0 || dwfl_report_end(dwfl, nullptr, nullptr) != 0) {
            dwfl_end(dwfl);
            dwfl = nullptr;
        }
    }
    ~Modules()
    {
        if (dwfl)
            dwfl_end(dwfl);
    }
    Modules(const Modules&) = delete;
    Modules& operator=(const Modules&) = delete;
};

void WriteAll(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

void* WalkerMain(void*)
{
    for (;;) {
        char byte = 0;
        const ssize_t n = ::read(g_walker.wake[0], &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return nullptr;
        const void* context = g_walker.context.load();
        detail::FatalTextSink sink = g_walker.sink.load();
        const auto emit = [sink](const char* text, std::size_t length) {
            if (!g_walker.cutOff.load())
                sink(text, length);
        };
        if (context && sink) {
            const char* head = "\nCallStack:\n\n";
            emit(head, std::strlen(head));
            std::string line;
            for (const WalkedFrame& frame : WalkCallStack(context, kMaxFrames)) {
                line.clear();
                g_walker.printer(frame, line);
                line += '\n';
                emit(line.data(), line.size());
            }
            emit("\n", 1);
        }
        WriteAll(g_walker.done[1], "x", 1);
    }
}

} // namespace

bool ReadOwnMemory(std::uintptr_t address, void* out, std::size_t size)
{
    if (size == 0)
        return true;
    iovec local{out, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    const ssize_t n = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
    return n == static_cast<ssize_t>(size);
}

namespace {

// One unwound frame before its description.
struct RawFrame {
    std::uintptr_t pc = 0;
    bool activation = false;
    FrameRegisters registers;
};

struct UnwindState {
    const ucontext_t* context = nullptr;
    pid_t thread = 0;
    bool given = false;
    std::vector<RawFrame>* frames = nullptr;
    int maxFrames = 0;
};

pid_t NextThread(Dwfl*, void* arg, void** threadArg)
{
    auto* state = static_cast<UnwindState*>(arg);
    if (state->given)
        return 0;
    state->given = true;
    *threadArg = state;
    return state->thread;
}

bool MemoryRead(Dwfl*, Dwarf_Addr address, Dwarf_Word* result, void*)
{
    return ReadOwnMemory(static_cast<std::uintptr_t>(address), result, sizeof *result);
}

bool SetInitialRegisters(Dwfl_Thread* thread, void* threadArg)
{
    const ucontext_t* uc = static_cast<UnwindState*>(threadArg)->context;
#if defined(__x86_64__)
    const greg_t* r = uc->uc_mcontext.gregs;
    // The DWARF order: rax, rdx, rcx, rbx, rsi, rdi, rbp, rsp, r8-r15, rip.
    const Dwarf_Word regs[17] = {
        static_cast<Dwarf_Word>(r[REG_RAX]), static_cast<Dwarf_Word>(r[REG_RDX]), static_cast<Dwarf_Word>(r[REG_RCX]),
        static_cast<Dwarf_Word>(r[REG_RBX]), static_cast<Dwarf_Word>(r[REG_RSI]), static_cast<Dwarf_Word>(r[REG_RDI]),
        static_cast<Dwarf_Word>(r[REG_RBP]), static_cast<Dwarf_Word>(r[REG_RSP]), static_cast<Dwarf_Word>(r[REG_R8]),
        static_cast<Dwarf_Word>(r[REG_R9]),  static_cast<Dwarf_Word>(r[REG_R10]), static_cast<Dwarf_Word>(r[REG_R11]),
        static_cast<Dwarf_Word>(r[REG_R12]), static_cast<Dwarf_Word>(r[REG_R13]), static_cast<Dwarf_Word>(r[REG_R14]),
        static_cast<Dwarf_Word>(r[REG_R15]), static_cast<Dwarf_Word>(r[REG_RIP])};
    if (!dwfl_thread_state_registers(thread, 0, 17, regs))
        return false;
    dwfl_thread_state_register_pc(thread, regs[16]);
    return true;
#else
    (void)thread;
    (void)uc;
    return false;
#endif
}

int CollectFrame(Dwfl_Frame* frame, void* arg)
{
    auto* state = static_cast<UnwindState*>(arg);
    RawFrame raw;
    Dwarf_Addr pc = 0;
    if (!dwfl_frame_pc(frame, &pc, &raw.activation))
        return DWARF_CB_ABORT;
    raw.pc = static_cast<std::uintptr_t>(pc);
    for (unsigned regno = 0; regno < kGeneralRegisters; ++regno) {
        Dwarf_Word value = 0;
        if (dwfl_frame_reg(frame, regno, &value) == 0)
            SetRegister(raw.registers, regno, static_cast<std::uintptr_t>(value));
    }
    state->frames->push_back(raw);
    return static_cast<int>(state->frames->size()) >= state->maxFrames ? DWARF_CB_ABORT : DWARF_CB_OK;
}

// The frames by the frame-pointer chain, where the unwinding tables give
// nothing.
void FramePointerChain(const ucontext_t* uc, int maxFrames, std::vector<RawFrame>& frames)
{
#if defined(__x86_64__)
    std::uintptr_t pc = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    std::uintptr_t fp = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RBP]);
    std::uintptr_t sp = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#else
    std::uintptr_t pc = 0, fp = 0, sp = 0;
    (void)uc;
#endif
    for (int i = 0; i < maxFrames; ++i) {
        RawFrame raw;
        raw.pc = pc;
        raw.activation = i == 0;
        SetRegister(raw.registers, kFramePointerRegister, fp);
        if (i == 0)
            SetRegister(raw.registers, kStackPointerRegister, sp);
        frames.push_back(raw);
        std::uintptr_t next = 0;
        std::uintptr_t ret = 0;
        if (fp == 0 || !ReadWord(fp, next) || !ReadWord(fp + sizeof(void*), ret) || next <= fp)
            break;
        fp = next;
        pc = ret;
    }
}

} // namespace

std::vector<WalkedFrame> WalkCallStack(const void* contextPointer, int maxFrames)
{
    std::vector<WalkedFrame> frames;
    const auto* uc = static_cast<const ucontext_t*>(contextPointer);
    if (!uc || maxFrames <= 0)
        return frames;
    Modules modules;
    std::vector<RawFrame> raw;
    if (modules.dwfl) {
        static const Dwfl_Thread_Callbacks callbacks = {&NextThread, nullptr, &MemoryRead, &SetInitialRegisters,
                                                        nullptr, nullptr};
        UnwindState state;
        state.context = uc;
        state.thread = static_cast<pid_t>(::gettid());
        state.frames = &raw;
        state.maxFrames = maxFrames;
        if (dwfl_attach_state(modules.dwfl, nullptr, ::getpid(), &callbacks, &state))
            dwfl_getthread_frames(modules.dwfl, state.thread, &CollectFrame, &state);
    }
    // Fewer than two frames: the tables did not reach the callers.
    if (raw.size() < 2) {
        raw.clear();
        FramePointerChain(uc, maxFrames, raw);
    }
    // A callee-saved register that the unwinding tables do not mention was
    // left alone by the callee: the caller has the callee's value.
#if defined(__x86_64__)
    constexpr unsigned kCalleeSaved[] = {3, 6, 12, 13, 14, 15};
#else
    constexpr unsigned kCalleeSaved[] = {19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
#endif
    // Any other register of a caller's frame holds what its callees left
    // there, whatever the unwinding says of it: not known.
    std::uint32_t keptByCallees = 1u << kStackPointerRegister;
    for (unsigned regno : kCalleeSaved)
        keptByCallees |= 1u << regno;
    for (std::size_t i = 1; i < raw.size(); ++i) {
        if (!raw[i].activation)
            raw[i].registers.known &= keptByCallees;
        for (unsigned regno : kCalleeSaved) {
            std::uintptr_t value = 0;
            if (!(raw[i].registers.known & (1u << regno)) && RegisterValue(raw[i - 1].registers, regno, value))
                SetRegister(raw[i].registers, regno, value);
        }
    }
    // A frame's canonical frame address is its caller's stack pointer.
    for (std::size_t i = 0; i + 1 < raw.size(); ++i)
        raw[i].registers.haveCfa = RegisterValue(raw[i + 1].registers, kStackPointerRegister, raw[i].registers.cfa);
    for (const RawFrame& r : raw) {
        if (r.pc == 0)
            continue;  // counted, not shown
        WalkedFrame frame;
        DescribeFrame(modules.dwfl, r.pc, !r.activation, r.registers, frame);
        frames.push_back(std::move(frame));
    }
    return frames;
}

bool StartCallStackWalker(CallStackPrinter printer)
{
#if !defined(__x86_64__)
    // The walk reads x86-64 register contexts only; elsewhere the handler
    // writes the frames' names itself.
    (void)printer;
    return false;
#endif
    if (!printer)
        return false;
    const pid_t self = ::getpid();
    if (g_walker.pid.load() == self)
        return true;
    // A forked child has the pipes but not the thread: new ones.
    if (::pipe2(g_walker.wake, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(g_walker.done, O_CLOEXEC) != 0)
        return false;
    g_walker.printer = printer;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // The walk's own needs (the debugging information's reader) are modest.
    pthread_attr_setstacksize(&attributes, 1 << 20);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, &WalkerMain, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    if (!started)
        return false;
    g_walker.pid.store(self);
    return true;
}

namespace detail {

bool PrintCallStackThroughWalker(const void* context, FatalTextSink sink)
{
    if (g_walker.pid.load() != ::getpid())
        return false;
    g_walker.context.store(context);
    g_walker.sink.store(sink);
    g_walker.cutOff.store(false);
    const char byte = 'w';
    if (::write(g_walker.wake[1], &byte, 1) != 1)
        return false;
    const WalkerWait wait = g_walker.wait.load();
    const int ready = wait ? wait(g_walker.done[0], kTimeoutMs) : WaitReadable(g_walker.done[0], kTimeoutMs);
    if (ready <= 0) {
        // The walk is left behind: what it printed stays, nothing follows.
        g_walker.cutOff.store(true);
        const char* line = "\nCallStack - log timeout error ( 5000 ms )\n";
        sink(line, std::strlen(line));
    }
    return true;
}

int WaitReadable(int descriptor, int timeoutMs)
{
    pollfd wait{descriptor, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&wait, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready;
}

void SetCallStackWalkerWait(WalkerWait wait)
{
    g_walker.wait.store(wait);
}

} // namespace detail

} // namespace platform
