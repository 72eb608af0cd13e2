#pragma once
// The three-dimensional controls: at start-up the runtime registers with the platform's
// library of the sculpted look (CTL3DV2.DLL, or the older CTL3D.DLL) when it is there and the
// environment variable ZOR3D does not say "NEIN" or "NO"; at the end it unregisters.

#include "core/interpreter.h"

#include <cstdint>
#include <map>
#include <string>

namespace zorv {

struct ThreeDControls : Module {
    bool enabled = true;       // ZOR3D did not switch them off
    bool old_windows = false;  // Windows 3.0x
    std::uint16_t library = 0; // the loaded library, 0 for none
    std::uint16_t version = 0; // what CTL3DGETVER answered
    bool registered = false;
    bool active = false;       // registered, enabled, version 9 or more
    bool auto_subclassing = false;
    // The library's entry points by export name (0 for one it lacks).
    std::map<std::string, const void*> entries;
    void on_end(Interpreter& in, int exit_code) override;
};

void Start3D(Interpreter& in);
void Stop3D(Interpreter& in);

} // namespace zorv
