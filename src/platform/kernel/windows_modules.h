#pragma once
// The built-in Windows modules a 16-bit program calls by declaration: USER, KERNEL, GDI,
// KEYBOARD, SHELL, MMSYSTEM and SOUND, whose exports are the platform's own functions under
// their 16-bit export names, called with the caller's parameter block.

#include "platform/kernel/modules.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zorv {

class Platform;

// Adds the modules to the table; `echo`: also the test module ZVECHO.
void add_windows_modules(Platform& platform, ModuleTable& table, bool echo);

// The test module: ECHOBLOCK takes any parameters and keeps the block it was given, ECHOBYTE
// (index%) gives one of its bytes (-1 beyond it), ECHOSIZE its size.
class EchoModule final : public BuiltinModule {
public:
    std::string_view name() const override { return "ZVECHO"; }
    const void* find_export(std::string_view export_name) const override { return callable_export(export_name); }
    const BuiltinExport* callable_export(std::string_view export_name) const override;
    std::vector<std::uint8_t> last_block;
};

} // namespace zorv
