#pragma once
// The file-open, file-save and directory dialogs: the listing of a directory through the DOS
// file system, the navigation by typed names, list entries and the "[..]" and "[\]" buttons,
// and the name that OK returns. One behaviour for all six templates: the long-name set lists
// long names, the short-name set 8.3 names.

#include "platform/platform.h"
#include "ui/dialogs/dialog_session.h"

#include <array>
#include <string>
#include <vector>

namespace zorv {

enum class FileDialogKind { open, save, directory };

class FileDialogSession : public DialogSession {
public:
    // `initial`: the initial file name or pattern (Windows-1252), as the caller's buffer holds it.
    FileDialogSession(Platform& platform, FileDialogKind kind, bool long_names, std::string initial);

    static const char* template_name(FileDialogKind kind, bool long_names);
    const char* template_name() const { return template_name(m_kind, m_long_names); }

    // What the controls show: the file-name field (100), the current directory (101), the
    // file list (102) and the directory list (103), as the sorted lists show them.
    bool has_name_field() const { return m_kind != FileDialogKind::directory; }
    bool has_file_list() const { return m_kind == FileDialogKind::open || (m_kind == FileDialogKind::save && m_long_names); }
    const std::string& name_field() const { return m_edit; }
    const std::string& directory_text() const { return m_directory; }
    const std::vector<std::string>& files() const { return m_files; }
    const std::vector<std::string>& directories() const { return m_directories; }
    const std::string& default_extension() const { return m_default_extension; }
    // The chosen name after OK.
    const std::string& result() const { return m_result; }
    int beeps() const { return m_beeps; }

    // The buttons and lists.
    void set_name_field(std::string text) { m_edit = std::move(text); }
    DialogStep press_ok();
    void go_up();
    void go_to_root();
    // An entry of the file list chosen by a double click: a file presses OK with its name, a
    // directory or drive changes there.
    DialogStep open_file_entry(std::size_t index);
    // An entry of the directory list: changes there.
    void open_directory_entry(std::size_t index);
    // The text of an entry as the list's selection gives it: "name\" for a directory, "X:"
    // for a drive, the name of a file.
    static std::string selected_name(const std::string& entry);

    DialogStep answer(const DialogAnswer& answer, bool& refused) override;
    DialogStep press_default() override;
    void cancelled() override;
    std::string result_json(DialogStep end) const override;
    void show(WindowManager& user, std::uint16_t dialog) override;
    DialogStep command(WindowManager& user, std::uint16_t dialog, std::uint16_t id, std::uint16_t code) override;

private:
    bool update_lists();
    bool change_to(const std::string& directory);
    std::string current_directory_text() const;
    void list_directories();
    void navigate(const std::string& path);
    void beep();
    // The full name of a typed name, as DOS resolves it; empty when its drive does not exist.
    std::string resolve(const std::string& name) const;
    std::string to_oem(std::string_view ansi) const { return m_platform.oem().AnsiToOem(ansi); }
    std::string to_ansi(std::string_view oem) const { return m_platform.oem().OemToAnsi(oem); }
    dos::NameMode mode() const { return m_long_names ? dos::NameMode::long_names : dos::NameMode::short_names; }

    Platform& m_platform;
    FileDialogKind m_kind;
    bool m_long_names;
    std::string m_path;       // the path and pattern being listed
    std::string m_file_spec;  // its name part, kept while the directory changes
    std::string m_default_extension;
    std::string m_edit;
    std::string m_directory;  // the static's text: the current directory
    std::vector<std::string> m_files;
    std::vector<std::string> m_directories;
    std::string m_result;
    int m_beeps = 0;
    // Where the dialog started: the current drive and every drive's current directory.
    int m_start_drive = 0;
    std::array<std::string, dos::drive_count> m_start_directories;
};

// The characters DOS takes in a name: none below 32, none of < > | " and, for 8.3 names,
// none of + , ; = [ ] and no blank. Wildcards and separators are the caller's.
bool name_characters_allowed(std::string_view name, bool long_names);

} // namespace zorv
