#include "app/runtime.h"

#include "app/handler_registry.h"
#include "app/options.h"
#include "app/settings_file.h"
#include "core/loader.h"
#include "core/program_exit.h"
#include "core/run_loop.h"
#include "media/printing.h"
#include "platform/host/backend.h"
#include "platform/host/scripted_input.h"
#include "platform/host/terminal_input.h"
#include "platform/dos/drive_mapping.h"
#include "platform/platform.h"
#include "ui/ui_handlers.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace zorv {

namespace {

volatile std::sig_atomic_t interrupted = 0;

void on_interrupt(int) { interrupted = 1; }

void catch_interrupts()
{
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool display_reachable()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

// The host path of the program a settings file may lie beside, by the loader's rule: a first
// argument from "1" on names the program; otherwise a bound executable runs its own.
std::string program_path_for_settings(const RuntimeOptions& o)
{
    const bool names_program = o.program_arguments.size() > 1 && !o.program_arguments[1].empty()
        && static_cast<unsigned char>(o.program_arguments[1][0]) >= '1';
    if (names_program)
        return program_name_for_argument(o.program_arguments[1]);
    if (bound_program_size_of_self() != 0) {
        char buf[4096];
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : o.program_arguments.front();
    }
    return {};
}

// The command line over the settings files: what the user gives now wins.
std::optional<RuntimeOptions> options_with_settings(int argc, const char* const* argv,
    std::string& error)
{
    auto given = parse_runtime_options(argc, argv, error);
    if (!given || given->help || given->version)
        return given;
    RuntimeOptions o;
    for (const std::string& path : settings_file_paths(program_path_for_settings(*given)))
        if (!apply_settings_file(path, o, error)) {
            error = "settings file " + error;
            return std::nullopt;
        }
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!apply_runtime_options(o, args, error))
        return std::nullopt;
    o.program_arguments = given->program_arguments;
    return o;
}

} // namespace

int run_runtime(int argc, const char* const* argv)
{
    std::string error;
    auto options = options_with_settings(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "zorvrun: %s\n", error.c_str());
        std::fprintf(stderr, "usage: zorvrun [runtime options] [program [arguments...]]"
                             " (zorvrun --help lists the options)\n");
        return exit_program_not_found;
    }
    if (options->help) {
        std::fputs(runtime_usage_text(), stdout);
        return exit_normal;
    }
    if (options->version) {
        std::printf("zorvrun %s\n", ZORV_VERSION);
        return exit_normal;
    }

    Automation automation;
    if (!options->log_file.empty() && !automation.open_log(options->log_file)) {
        std::fprintf(stderr, "zorvrun: cannot write the log %s\n", options->log_file.c_str());
        return exit_program_not_found;
    }
    automation.set_answers(options->answers);

    PlatformOptions platform_options;
    platform_options.headless = options->headless || !display_reachable();
    platform_options.screen_width = options->screen_width;
    platform_options.screen_height = options->screen_height;
    // The console on a terminal: asked for, or --stdio on a terminal, or a terminal and no
    // display to show a window on (a program run over ssh).
    const bool terminal = ::isatty(STDOUT_FILENO) && ::isatty(STDIN_FILENO);
    const bool ansi = options->stdio_mode == "ansi"
        || (options->stdio && options->stdio_mode.empty() && ::isatty(STDOUT_FILENO))
        || (!options->stdio && !options->headless && !display_reachable() && terminal);
    platform_options.stdin_input = options->stdio || ansi;
    platform_options.terminal_keys = ansi;
    platform_options.windows_dir = options->windows_dir;
    platform_options.printer_dir = options->printer_dir;
    platform_options.no_printer = options->printer == "none";
    platform_options.com_ports = options->com_ports;
    platform_options.no_exec = options->no_exec;
    platform_options.sculpted_look_module = !options->no_3d;
    platform_options.help_viewer = options->help_viewer;
    platform_options.dll_mappings = options->dlls;
    Platform platform(platform_options, automation);
    if (!options->headless && !display_reachable())
        automation.tell("no display (DISPLAY and WAYLAND_DISPLAY are not set): running headless");
    if (!platform_options.headless) {
        // A reachable display gives the window, opened when the program first needs it; when
        // the window backend is missing or the window cannot be opened, headless it is.
        platform.set_window_opener([&automation, width = platform_options.screen_width,
                                       height = platform_options.screen_height, scale = options->scale,
                                       fullscreen = options->fullscreen]() -> std::unique_ptr<HostBackend> {
            std::string missing;
            if (!load_window_backend(missing)) {
                automation.tell("no display (" + missing + "): running headless");
                return nullptr;
            }
            auto window = make_sdl_backend(width, height, "zorvrun", scale, fullscreen);
            if (!window)
                automation.tell("the window cannot be opened on the display: running headless");
            return window;
        });
    }
    platform.scripted().add_typed(options->type_text);
    if (!options->events_file.empty()) {
        std::string events_error;
        if (!platform.scripted().load_events(options->events_file, events_error)) {
            automation.tell(events_error);
            return exit_program_not_found;
        }
    }
    if (!dos::mount_host_folders(platform.dos(), options->drives, error, options->drives_without_outside_links)) {
        automation.tell(error);
        return exit_program_not_found;
    }
    EnsureDefaultPrinterProfile(platform.profile());
    if (options->windows_version == "3.10")
        platform.set_windows_version(WindowsVersion{3, 10, 6, 22});

    int code = exit_normal;
    // The terminal's keys one by one while the program runs; its settings come back after.
    std::optional<RawTerminal> raw;
    if (ansi)
        raw.emplace(STDIN_FILENO);
    {
        Interpreter in(platform, runtime_handler_tables());
        in.arguments = options->program_arguments;
        in.statement_limit = options->max_statements;
        configure_ui(in, UiOptions{options->console_dump, options->screenshot, options->stdio || ansi, ansi});
        in.interrupt_flag = &interrupted;
        platform.set_interrupt_flag(&interrupted);
        // ZORV_NO_CACHES=1 runs every statement from its text: no decoded lines, no
        // remembered scans, plans or call-site records (to check that both ways behave
        // alike; the program tests run both ways).
        const char* no_caches = std::getenv("ZORV_NO_CACHES");
        if (no_caches && *no_caches && std::string_view(no_caches) != "0")
            in.use_caches = false;
        catch_interrupts();
        try {
            LoadProgram(in);
            Run(in);
        } catch (const ProgramExit& end) {
            code = end.code;
        }
        // An output asked for on the command line that could not be written is a failed run.
        if (in.end_output_failed && code == exit_normal)
            code = exit_program_not_found;
    }
    automation.log("{\"event\":\"exit\",\"code\":" + std::to_string(code) + "}");
    return code;
}

} // namespace zorv
