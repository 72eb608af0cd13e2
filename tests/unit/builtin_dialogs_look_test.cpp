// The look of the runtime's own dialogs as their templates make them: the input dialog, the
// edit boxes, the list dialogs, and the file and directory dialogs of both template sets over
// a drive of a few files. Compared with reference PNGs in golden/ (a missing one is written as
// a candidate, to be looked at before it is committed).

#include "platform/dos/host_drive.h"
#include "platform/gdi/bitmap.h"
#include "platform/host/automation.h"
#include "platform/platform.h"
#include "platform/user/dialogs/dialog_manager.h"
#include "ui/dialogs/dialog_templates.h"
#include "ui/dialogs/file_dialog_session.h"
#include "support/golden_picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <fstream>

namespace zorv {
namespace {

// Drives the built-in dialogs through a real window manager and hands the painted window to the
// picture comparison. SetUp builds a temporary directory tree and mounts it as drive C, so the
// file dialogs have known content. Each test makes a session holding the content and passes it to
// expect_dialog, which creates the window, lets the session fill it, pumps messages, compares and
// destroys it. The platform and the directory are new for each test.
class BuiltinDialogsLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformOptions o;
        o.screen_width = 640;
        o.screen_height = 480;
        platform_ = std::make_unique<Platform>(o, automation_);
        // The process id keeps test processes running side by side out of each other's files.
        root_ = std::filesystem::temp_directory_path() / ("zorv-dialogs-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "Briefe 2024");
        std::filesystem::create_directories(root_ / "alt");
        // Names on the host are UTF-8, unlike the single-byte dialog texts below. The last literal
        // is split because "\x9Fe" would be read as one longer hex escape.
        for (const char* name : {"KUNDEN.ZVC", "Rechnungen des Jahres.txt", "notiz.txt", "Gr\xC3\xB6\xC3\x9F" "e.zvc"})
            std::ofstream(root_ / name) << "x";
        platform_->dos().mount(dos::drive_c, std::make_unique<dos::HostDrive>(root_.string(), platform_->oem()));
    }
    void TearDown() override
    {
        // The platform goes first because its drive C is mounted on the directory removed next.
        platform_.reset();
        std::filesystem::remove_all(root_);
    }

    // Shows the dialog of `name` with `session` filling it, and compares its window.
    void expect_dialog(const std::string& name, const std::string& caption, DialogSession& session,
        bool sculpted = false, const std::string& variant = "")
    {
        WindowManager& user = platform_->user();
        DialogTemplate t;
        for (const DialogTemplate& each : builtin_dialog_templates())
            if (each.name == name)
                t = each;
        // Without a match t keeps its default name and the helper stops here. The assertion
        // returns from this helper only, so the calling test goes on.
        ASSERT_EQ(t.name, name);
        t.caption = caption;
        // The callback works with its own d, since `dialog` has no value until the creation
        // returns. It holds references to locals and the session, so the window must not outlive
        // this call.
        const std::uint16_t dialog = CreateDialogIndirect(user, 0, t,
            [&](std::uint16_t d, std::uint16_t message, std::uint16_t, std::int32_t) {
                if (message == wm::initdialog)
                    session.show(user, d);
                return message == wm::initdialog;
            });
        ASSERT_NE(dialog, 0);
        if (sculpted)
            sculpt_dialog(user, dialog);
        user.ShowWindow(dialog, sw::show);
        user.UpdateWindow(dialog);
        Message m;
        // At most 200 messages are dispatched, so a dialog that keeps posting to itself cannot
        // hang the test.
        for (int round = 0; round < 200 && user.PeekMessage(m, true); ++round)
            user.DispatchMessage(m);
        Rect r;
        user.GetWindowRect(dialog, r);
        // INPUT with sculpted set is compared with dialog_INPUT_sculpted.png; variant separates
        // pictures that share a template.
        expect_picture(user.screen(), r, std::string("dialog_") + name + (sculpted ? "_sculpted" : "") + variant + ".png");
        user.DestroyWindow(dialog);
    }

    Automation automation_;
    std::unique_ptr<Platform> platform_;
    std::filesystem::path root_;
};

TEST_F(BuiltinDialogsLook, TextDialogs)
{
    TextFieldSession input("Meier", 254, "Name des Kunden:");
    expect_dialog("INPUT", "Kunde suchen", input);
    TextFieldSession edit("Apfel\r\nBirne\r\nK\xE4se\r\n", 65535, {}, true);
    expect_dialog("EDITBOX1", "Einkauf", edit);
    TextFieldSession edit_fixed("Nr.  Name\r\n1    Meier\r\n", 65535, {}, true);
    expect_dialog("EDITBOX2", "Liste", edit_fixed);
}

TEST_F(BuiltinDialogsLook, ListDialogs)
{
    // The entries are out of alphabetical order, so the picture tells a sorted list from an
    // unsorted one.
    const std::vector<std::string> entries{"Zebra", "Apfel", "M\xFChle", "Birne"};
    for (const char* name : {"LISTBOX1", "LISTBOX4", "LISTBOX7"}) {
        ListSession list(entries);
        expect_dialog(name, "Auswahl", list);
    }
}

TEST_F(BuiltinDialogsLook, FileDialogs)
{
    // In the captions "\xF6" stands apart from "ffnen" because f is a hex digit and would extend
    // the escape.
    const struct {
        FileDialogKind kind;
        bool long_names;
        const char* caption;
        const char* initial;
    } cases[] = {
        {FileDialogKind::open, true, "Datei \xF6" "ffnen", "*.ZVC"},
        {FileDialogKind::open, false, "Datei \xF6" "ffnen", "*.ZVC"},
        {FileDialogKind::save, true, "Speichern unter", "*.TXT"},
        {FileDialogKind::save, false, "Speichern unter", "*.TXT"},
        {FileDialogKind::directory, true, "Verzeichnis", ""},
        {FileDialogKind::directory, false, "Verzeichnis", ""},
    };
    for (const auto& c : cases) {
        FileDialogSession session(*platform_, c.kind, c.long_names, c.initial);
        expect_dialog(session.template_name(), c.caption, session);
    }
}

// The long-name file list shows its files in columns: the second one too.
TEST_F(BuiltinDialogsLook, TheLongNameFileListFillsItsColumns)
{
    // With the two .txt files from SetUp this makes eleven.
    for (const char* name : {"Angebot.txt", "Bericht.txt", "Chronik.txt", "Dokument.txt", "Entwurf.txt",
             "Fahrplan.txt", "Gutachten.txt", "Handbuch.txt", "Inventur.txt"})
        std::ofstream(root_ / name) << "x";
    FileDialogSession session(*platform_, FileDialogKind::open, true, "*.TXT");
    expect_dialog(session.template_name(), "Datei \xF6" "ffnen", session, false, "_columns");
}

TEST_F(BuiltinDialogsLook, SculptedFileDialogs)
{
    for (bool long_names : {true, false}) {
        FileDialogSession session(*platform_, FileDialogKind::open, long_names, "*.*");
        expect_dialog(session.template_name(), "Datei \xF6" "ffnen", session, true);
    }
    // Same text and caption as in TextDialogs, so only the sculpting sets the two pictures apart.
    TextFieldSession input("Meier", 254, "Name des Kunden:");
    expect_dialog("INPUT", "Kunde suchen", input, true);
}

} // namespace
} // namespace zorv
