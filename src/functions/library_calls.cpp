/*
 * Runs library functions for declared functions whose body starts with "*", and keeps one library
 * loaded between calls on request. The arguments are already in slots 1 to count; the body then
 * supplies library, function, parameter description and result description, in that order. Once
 * the library is loaded, a failed check leaves through refuse, which frees it again. Host
 * functions receive a list of typed arguments, built-in ones a 16-bit parameter block, and either
 * way a single 32-bit value comes back to fill the registers.
 */
#include "functions/library_calls.h"

#include "core/errors.h"
#include "core/program_exit.h"
#include "media/mmsystem_exports.h"
#include "platform/kernel/host_call.h"
#include "platform/platform.h"
#include "values/conversions.h"
#include "values/scanner.h"

namespace zorv {

namespace {

// The kept library of @KEEPLIBRARY (freed by the next one and at the end), and what the
// first library call of a program sets up.
struct LibraryCalls : Module {
    // 0 when nothing is kept. Values below 32 are load failures, which are reported to the program
    // but never freed.
    std::uint16_t handle = 0;
    bool mmsystem_complete = false; // the exports the runtime adds to MMSYSTEM are there
    Platform* platform = nullptr;
    void on_end(Interpreter&, int) override { release(); }
    void release()
    {
        // The platform is null until @KEEPLIBRARY first runs, so a program that never used it ends
        // without touching the module table.
        if (platform && handle >= 32)
            platform->modules().FreeLibrary(handle);
        // Clearing the handle makes a second release harmless, such as the one at the end of the
        // program.
        handle = 0;
    }
};

// The registers of a call that gives no result: 0 in every numeric form and the text "0".
void no_result(Interpreter& in)
{
    in.reg.integer = 0;
    in.reg.long_int = 0;
    in.reg.floating = 0.0;
    in.reg.text.set_long(0, in.width);
}

// Ends a call that made none: the library freed, the registers without a result.
void refuse(Interpreter& in, std::uint16_t handle, int message, std::string_view detail)
{
    // For use only after a successful load, since it gives back the handle that the call took.
    ReportError(in, message, detail);
    in.platform.modules().FreeLibrary(handle);
    no_result(in);
}

// A "#" parameter is 0 or a far pointer into a live block, its offset inside the block.
bool pointer_maps(Platform& p, std::uint32_t pointer) { return pointer == 0 || !p.memory().bytes_from(pointer).empty(); }

// The 16-bit caller's parameter block: parameter 1 at the highest address, each following
// one directly below, little-endian.
std::vector<std::uint8_t> parameter_block(Interpreter& in, std::string_view description)
{
    std::vector<std::uint8_t> block(ParameterBlock::size_of(description));
    // Starts past the end and moves down: for "%&" the block has 6 bytes, parameter 1 fills bytes
    // 4 and 5, parameter 2 bytes 0 to 3.
    std::size_t top = block.size();
    for (std::size_t i = 0; i < description.size(); ++i) {
        const Value& slot = in.control.slots[i + 1];
        if (description[i] == '%') {
            top -= 2;
            // Made unsigned first so that the bytes of a negative number come out as stored: -2
            // gives FE FF.
            const auto v = static_cast<std::uint16_t>(slot.integer);
            block[top] = static_cast<std::uint8_t>(v & 0xFF);
            block[top + 1] = static_cast<std::uint8_t>(v >> 8);
        } else {
            top -= 4;
            const auto v = static_cast<std::uint32_t>(slot.long_int);
            for (int b = 0; b < 4; ++b)
                block[top + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(v >> (8 * b));
        }
    }
    return block;
}

void fn_keeplibrary(Interpreter& in)
{
    LibraryCalls& kept = in.module<LibraryCalls>();
    kept.platform = &in.platform;
    // Frees the old library before the argument is read, so an empty name only releases and
    // answers 0.
    kept.release();
    ScanArgument(in, ')', kind_raw_text);
    if (!in.reg.text.empty())
        kept.handle = in.platform.modules().LoadLibrary(in.reg.text.view());
    in.reg.long_int = kept.handle;
    // A handle above 32767 turns negative here, while the long and floating forms keep its real
    // value.
    in.reg.integer = static_cast<std::int16_t>(kept.handle);
    in.reg.floating = kept.handle;
    in.reg.text.set_long(kept.handle, in.width);
    in.reg.kind = ValueKind::integer;
    in.function_handled = true;
}

} // namespace

void CallLibraryFunction(Interpreter& in, int count)
{
    Platform& p = in.platform;
    ModuleTable& modules = p.modules();
    LibraryCalls& state = in.module<LibraryCalls>();
    // Done once, before the load below, so that the very first call already finds the added
    // exports. The flag is set even if MMSYSTEM has no export table to extend; it is not tried
    // again.
    if (!state.mmsystem_complete) {
        state.mmsystem_complete = true;
        if (auto* mmsystem = dynamic_cast<ExportTableModule*>(modules.find("MMSYSTEM")))
            add_mmsystem_exports(*mmsystem);
    }
    // Takes off the "*" that led here.
    in.args.drop_front(1);
    ScanArgument(in, ',', kind_text);
    const Text library = in.reg.text;
    const std::uint16_t handle = modules.LoadLibrary(library.view());
    // Windows reports a failed load as a value below 32. There is no handle to give back, so this
    // case does not go through refuse.
    if (handle < 32) {
        ReportError(in, 247, library.view());
        return;
    }
    ScanArgument(in, ',', kind_text);
    const Text function = in.reg.text;
    const bool host = modules.kind(handle) == ModuleTable::Kind::host;
    const void* address = modules.GetProcAddress(handle, function.view());
    const BuiltinExport* builtin = nullptr;
    if (!host) {
        BuiltinModule* m = modules.module(handle);
        builtin = m ? m->callable_export(function.view()) : nullptr;
    }
    // A built-in module needs a callable export as well as an address; a host function needs only
    // the address.
    if (!address || (!host && !builtin))
        return refuse(in, handle, 248, function.view());
    ScanArgument(in, ',', kind_text);
    const Text description = in.reg.text;
    // One description character per argument. This equality keeps the loops below inside both the
    // description and the slots, as the caller admits at most 8 arguments.
    if (static_cast<int>(description.size()) != count)
        return refuse(in, handle, 245, "");
    for (char c : description.view())
        if (c != '%' && c != '&' && c != '#')
            return refuse(in, handle, 246, "");
    // Pointers are tested before anything runs, so a bad one stops the call instead of reaching
    // the library.
    for (int i = 1; i <= count; ++i)
        if (description.view()[static_cast<std::size_t>(i - 1)] == '#' &&
            !pointer_maps(p, static_cast<std::uint32_t>(in.control.slots[static_cast<std::size_t>(i)].long_int)))
            return refuse(in, handle, 243, "");

    // The result description is read before the call: a host function's C result type
    // depends on it.
    ScanArgument(in, ' ', kind_text);
    const Text result = in.reg.text;
    // A result description other than "%" or "&" means that the returned value is dropped.
    const char result_type = result.view() == "%" ? '%' : (result.view() == "&" ? '&' : ' ');
    std::uint32_t dx_ax = 0;
    if (host) {
        std::vector<HostArgument> arguments;
        for (int i = 1; i <= count; ++i) {
            const Value& slot = in.control.slots[static_cast<std::size_t>(i)];
            HostArgument a;
            a.type = description.view()[static_cast<std::size_t>(i - 1)];
            // "%" passes the 16-bit integer, the other types the 32-bit long. A "#" also needs the
            // host address behind its far pointer, looked up next.
            a.number = a.type == '%' ? slot.integer : slot.long_int;
            if (a.type == '#')
                a.pointer = p.memory().bytes_from(static_cast<std::uint32_t>(slot.long_int)).data();
            arguments.push_back(a);
        }
        std::int32_t value = 0;
        // A call without a wanted result is made as "&"; its value is discarded further down.
        if (!CallHostFunction(address, arguments, result_type == '%' ? '%' : '&', value))
            return refuse(in, handle, 248, function.view());
        dx_ax = static_cast<std::uint32_t>(value);
    } else {
        const std::vector<std::uint8_t> block = parameter_block(in, description.view());
        // ExitWindows ends the program through the common end, as EXITWINDOWS does.
        struct EndSession {
            // Both hooks refer to this call's interpreter, so they are cleared however the block
            // is left, also when the program ends inside the call.
            Platform& p;
            ~EndSession()
            {
                p.end_session = nullptr;
                p.calling_program = nullptr;
            }
        } end_session{p};
        p.calling_program = &in;
        p.end_session = [&in](bool restart) {
            in.platform.automation().log(std::string("{\"event\":\"exitwindows\",\"restart\":") +
                (restart ? "true" : "false") + "}");
            ShutDown(in, exit_closed);
        };
        dx_ax = builtin->call(p, ParameterBlock(block.data(), block.size(), builtin->layout));
    }

    // For 0001FFFF hexadecimal, "%" gives integer -1 and long 65535, because the low word is
    // widened without sign; "&" gives long 131071 and the same integer. The floating and text
    // forms follow the long.
    const auto low = static_cast<std::uint16_t>(dx_ax & 0xFFFF);
    in.reg.integer = static_cast<std::int16_t>(low);
    if (result_type == '%')
        in.reg.long_int = low;
    else if (result_type == '&')
        in.reg.long_int = static_cast<std::int32_t>(dx_ax);
    else {
        in.reg.integer = 0;
        in.reg.long_int = 0;
    }
    in.reg.floating = in.reg.long_int;
    in.reg.text.set_long(in.reg.long_int, in.width);
    // Balances the load at the start of this call; @KEEPLIBRARY holds a load of its own.
    modules.FreeLibrary(handle);
}

void register_library_handlers(HandlerTables& t)
{
    t.functions[128] = fn_keeplibrary;
}

} // namespace zorv
