#pragma once
// Profile files named with a path live on the DOS drives: a name is resolved the way DOS
// resolves it (relative to the current drive and directory, ".." stopping at a drive's
// root), and a name that does not resolve is a failed read or write, never a host path.

#include "platform/dos/dos_file_system.h"
#include "platform/kernel/profile.h"

#include <functional>

namespace zorv {

class DosProfileFiles final : public ProfileFiles {
public:
    // `mode`: the DOS services the kernel uses, asked at every call (the Windows version
    // may change before the program runs).
    using NameModeSource = std::function<dos::NameMode()>;
    DosProfileFiles(dos::DosFileSystem& system, NameModeSource mode);

    Read read(std::string_view name, std::string& content) override;
    // Writes a temporary file in the target's directory and puts it in the target's place.
    bool write(std::string_view name, const std::string& content) override;

private:
    dos::DosFileSystem& m_system;
    NameModeSource m_mode;
};

} // namespace zorv
