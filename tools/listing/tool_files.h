#pragma once
// File helpers of the tools: whole-file reads, and writes that never leave a half-written
// target behind.

#include <optional>
#include <string>

namespace zorv::tools {

// The whole file, or nothing with `error` set.
std::optional<std::string> read_file(const std::string& path, std::string& error);

// Writes `contents` to a temporary file in the target's folder and renames it over the
// target, so the target is either the old file or the complete new one. `executable` sets the
// execute bits. False with `error` set when anything fails (the temporary file is removed).
bool write_file_atomically(const std::string& path, const std::string& contents, bool executable,
    std::string& error);

} // namespace zorv::tools
