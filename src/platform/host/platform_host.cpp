// The platform object: the window system on its host backend, and where input comes from.

#include "platform/dos/directory_listing.h"
#include "platform/dos/host_names.h"
#include "platform/gdi/printer_dc.h"
#include "platform/host/backend.h"
#include "platform/host/scripted_input.h"
#include "platform/host/terminal_input.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/odbc_module.h"
#include "platform/kernel/profile_files.h"
#include "platform/kernel/windows_modules.h"
#include "platform/platform.h"
#include "platform/user/sculpted_look.h"
#include "platform/user/window_manager.h"

#include <poll.h>
#include <unistd.h>

namespace zorv {

namespace {

void apply_host_event(WindowManager& user, const HostEvent& e)
{
    switch (e.kind) {
    case HostEvent::Kind::key: user.input_key(e.vk, e.down); break;
    case HostEvent::Kind::text:
        for (char c : e.text)
            user.input_char(static_cast<std::uint8_t>(c));
        break;
    case HostEvent::Kind::mouse_move: user.input_mouse_move(e.position); break;
    case HostEvent::Kind::mouse_button:
        user.input_mouse_button(e.position, e.button, e.down, e.double_click);
        break;
    case HostEvent::Kind::close:
    case HostEvent::Kind::resize: break; // handled by the caller
    }
}

} // namespace

Platform::Platform(PlatformOptions options, Automation& automation)
    : m_options(options)
    , m_automation(automation)
    , m_user(std::make_unique<WindowManager>(std::max(options.screen_width, 64),
          std::max(options.screen_height, 64)))
    , m_host(make_headless_backend())
    , m_scripted(std::make_unique<ScriptedInput>())
    , m_terminal_keys(std::make_unique<TerminalKeys>())
{
    // Modal loops of the window system wait like the program does.
    m_user->wait_for_input = [this] { return WaitMessage(m_main_window_hint); };
    // Texts and buffers of window messages live in the far-pointer space of the programs.
    m_user->set_memory(&m_memory);
    // LB_DIR, CB_DIR and the dialog directory helpers list and change the DOS drives.
    m_user->directories.list = [this](std::string_view pattern, std::uint16_t attributes) {
        return dos::list_for_lists(m_dos, pattern, attributes);
    };
    m_user->directories.change_directory = [this](std::string_view path) { return dos::change_to_directory(m_dos, path); };
    m_user->directories.current_directory = [this] { return dos::current_drive_and_directory(m_dos); };
    // Edit fields cut, copy and paste through the platform's clipboard (the host's in the
    // SDL window) and convert ES_OEMCONVERT text through its OEM character set.
    m_user->set_clipboard(&m_clipboard);
    m_user->set_oem_code_page(&m_oem);
    // Profiles named with a path are files of the DOS drives, found with the services of the
    // Windows version reported.
    m_profile.set_files(std::make_unique<DosProfileFiles>(m_dos, [this] {
        return m_version.major >= 4 || m_version.minor >= 95 ? dos::NameMode::long_names
                                                             : dos::NameMode::short_names;
    }));
    m_clipboard.host_text = [this] { return host().clipboard_text(); };
    m_clipboard.set_host_text = [this](const std::string& text) { return host().set_clipboard_text(text); };
    m_ports.on_write = [this](std::uint16_t port, std::uint16_t value, int width) {
        m_automation.log("{\"event\":\"port\",\"port\":" + std::to_string(port) + ",\"value\":"
            + std::to_string(value) + ",\"width\":" + std::to_string(width) + "}");
    };
    m_modules.add(std::make_unique<OdbcModule>(options.odbc_module));
    add_windows_modules(*this, m_modules, options.echo_module);
    if (options.sculpted_look_module)
        add_sculpted_look_modules(m_modules);
    m_modules.set_host_mappings(options.dll_mappings);
    m_modules.set_current_folder([this] { return dos::current_host_folder(m_dos); });
}

Platform::~Platform() { remove_windows_drive_folder(); }

Gdi& Platform::gdi() { return m_user->gdi(); }

PrintSpooler& Platform::printing()
{
    if (!m_printing)
        m_printing = std::make_unique<PrintSpooler>(gdi(), m_automation, m_options.printer_dir);
    return *m_printing;
}

void Platform::set_host(std::unique_ptr<HostBackend> host)
{
    if (host) {
        m_sound.detach_output();
        m_host = std::move(host);
    }
}

void Platform::set_window_opener(std::function<std::unique_ptr<HostBackend>()> opener)
{
    m_window_opener = std::move(opener);
}

void Platform::open_pending_window()
{
    if (!m_window_opener)
        return;
    auto opener = std::move(m_window_opener);
    m_window_opener = nullptr;
    set_host(opener());
}

bool Platform::program_window_shown()
{
    for (std::uint16_t t : m_user->children(0))
        if (m_user->IsWindowVisible(t) && !m_user->GetParent(t))
            return true;
    return false;
}

int Platform::ShowCursor(bool show) { return m_user->ShowCursor(show); }

void Platform::poll_host()
{
    // A release held back behind its press goes into the queue once the press is taken.
    m_user->release_held_input();
    if (m_window_opener && program_window_shown())
        open_pending_window();
    std::vector<HostEvent> events;
    m_host->poll(events);
    for (const HostEvent& e : events) {
        if (e.kind == HostEvent::Kind::close) {
            // The person closes the window that shows the screen: the main window's close.
            std::uint16_t target = m_user->GetActiveWindow();
            for (std::uint16_t t : m_user->children(0))
                if (m_user->IsWindowVisible(t) && !m_user->GetParent(t))
                    target = t;
            if (target)
                m_user->PostMessage(target, wm::syscommand, sc::close, 0);
            else
                m_user->PostQuitMessage(255);
        } else {
            apply_host_event(*m_user, e);
        }
    }
    if (!m_host->frame_due())
        return;
    // The host window is named after the program's window.
    std::uint16_t top = m_main_window_hint;
    if (!m_user->IsWindow(top))
        top = m_user->GetActiveWindow();
    if (top) {
        std::string title = ansi_to_utf8(m_user->GetWindowText(top));
        if (title != m_host_title) {
            m_host_title = title;
            m_host->set_title(title);
        }
    }
    m_host->present(m_user->screen(), m_user->caret_rect(), m_user->current_cursor());
}

bool Platform::WaitMessage(std::uint16_t main_window)
{
    if (main_window)
        m_main_window_hint = main_window;
    if (m_interrupt_flag && *m_interrupt_flag)
        return false;
    // A program that waits for input waits for a person: the window is needed now.
    open_pending_window();
    poll_host();
    if (!m_user->queue_empty() || m_user->input_held())
        return true;
    if (auto e = m_scripted->next()) {
        ScriptedInput::deliver(*e, *m_user, main_window);
        return true;
    }
    if (m_options.stdin_input && m_stdin_open && m_options.terminal_keys) {
        // The terminal's keys, one per wait.
        bool eof = false;
        if (auto e = m_terminal_keys->read(STDIN_FILENO, !m_host->interactive(), eof)) {
            ScriptedInput::deliver(*e, *m_user, main_window);
            return true;
        }
        if (eof)
            m_stdin_open = false;
    } else if (m_options.stdin_input && m_stdin_open) {
        // Standard input types into the focused window, one character per wait.
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        const bool blocking = !m_host->interactive();
        if (blocking || ::poll(&fd, 1, 0) > 0) {
            char c = 0;
            ssize_t n = ::read(STDIN_FILENO, &c, 1);
            if (n <= 0) {
                m_stdin_open = false;
            } else {
                std::string bytes(1, c);
                // A UTF-8 sequence is read whole and typed as its Windows-1252 character.
                auto lead = static_cast<unsigned char>(c);
                int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
                for (int i = 0; i < more && ::read(STDIN_FILENO, &c, 1) == 1; ++i)
                    bytes.push_back(c);
                std::string ansi = utf8_to_ansi(bytes);
                const bool skip = ansi == "\n" && m_stdin_after_cr;
                m_stdin_after_cr = ansi == "\r";
                if (!skip) {
                    ScriptEvent e;
                    e.kind = ScriptEvent::Kind::character;
                    e.code = static_cast<std::uint8_t>(ansi == "\n" ? '\r' : ansi.empty() ? '?' : ansi[0]);
                    ScriptedInput::deliver(e, *m_user, main_window);
                }
                return true;
            }
        }
    }
    if (!m_host->interactive())
        return false;
    m_host->wait(20);
    poll_host();
    return true;
}

} // namespace zorv
