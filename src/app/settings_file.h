#pragma once
// zorvrun.ini: the runtime options a user sets every time (drive mappings, the Windows
// directory, ...). Each line of the section [zorvrun] (or before any section) is an option
// without its "--": `drive=D=/home/me/daten`, `windows-dir=~/win`, `headless`. Read from the
// user's config folder first, then beside the program; the command line goes on top of both.

#include "app/options.h"

#include <optional>
#include <string>
#include <vector>

namespace zorv {

// The settings files that apply to a run, in the order they are applied: the user's config
// folder ($XDG_CONFIG_HOME/zorvrun, else ~/.config/zorvrun), then the folder of the program
// (`program_path`, a host path; empty when none is named). Only files that exist are listed.
std::vector<std::string> settings_file_paths(const std::string& program_path);

// Applies the runtime options of a settings file to `o` (over what it holds); false with
// `error` set ("FILE:LINE: ...") on a line that is not a runtime option. Relative folders of
// `drive`, `windows-dir`, `printer-dir` and `events` are taken from the file's own folder;
// "~/" is the home folder.
bool apply_settings_file(const std::string& path, RuntimeOptions& o, std::string& error);

} // namespace zorv
