// Print jobs against a printer that can refuse each step: a refused start is error 235 with
// print mode off, a refused end is a warning, a page is logged only when the printer took it;
// printer objects go with the job, and a repaint shows the real shadow.

#include "app/handler_registry.h"
#include "core/program_exit.h"
#include "core/run_loop.h"
#include "media/printing.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/printer_dc.h"
#include "platform/platform.h"
#include "platform/user/window_manager.h"
#include "ui/console.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace zorv {
namespace {

// Runs small tokenized programs against a fake printer and checks the exit code, the captured log
// and the printer's counters. The profile's device entry names the driver FAKE, the test registers
// a factory under that name, and starting a print job gets its printer from there. This struct is
// shared by reference between the test and the printer: the test sets the refusals before the run
// and reads the counts after it. The last test executes its lines by hand so it can inspect the
// job while it is still open.
struct Refusals {
    bool start = false;
    bool page = false;
    bool end = false;
    int pages = 0;
    int documents = 0;
};

class FakePrinter final : public PrinterDriver {
public:
    explicit FakePrinter(Refusals& r)
        : m_r(r)
    {
    }
    bool start_doc(std::string_view) override { return !m_r.start; }
    // A refused page stops at the first operand and is not counted. Otherwise the raised counter
    // is at least 1 and makes the result true; end_doc works the same way.
    bool end_page(const Bitmap&, int) override { return !m_r.page && ++m_r.pages; }
    bool end_doc() override { return !m_r.end && ++m_r.documents; }
    void abort_doc() override {}
    // This name turns up as the "file" value in the logged page event.
    std::string output_file() const override { return "/fake"; }

private:
    Refusals& m_r;
};

// A program line starts with one byte that selects the statement, and its arguments follow
// directly. errormode below already carries its argument -1.
const std::string print = std::string(1, char(162));
const std::string startprint(1, char(237));
const std::string endprint(1, char(238));
const std::string errormode = std::string(1, char(239)) + "-1";

class PrintJob : public ::testing::Test {
protected:
    PrintJob()
        : m_dir(std::filesystem::temp_directory_path() / ("zorv_print_" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(m_dir);
        // The second field, FAKE, is the name under which the driver is registered below; the two
        // must match.
        platform.profile().WriteProfileString("windows", "device", "Fake,FAKE,X:");
        // Must come before the run, because logged() reads what was captured.
        automation.capture_log();
        // Builds a new printer on request. The counts outlive it because they sit in the fixture.
        platform.printing().add_driver("FAKE", [this](std::string_view, std::string_view) {
            return std::make_unique<FakePrinter>(refusals);
        });
    }
    ~PrintJob() override { std::filesystem::remove_all(m_dir); }

    // A program ends by throwing ProgramExit, whose code is returned; -1 means that Run came back
    // without it.
    int run(std::initializer_list<std::string> lines)
    {
        for (const auto& l : lines)
            in.program.lines.emplace_back(l);
        try {
            zorv::Run(in);
        } catch (const ProgramExit& end) {
            return end.code;
        }
        return -1;
    }
    // Counts the log lines containing the text, not the occurrences within a line.
    int logged(std::string_view event)
    {
        int n = 0;
        for (const std::string& line : automation.captured_log())
            n += line.find(event) != std::string::npos;
        return n;
    }

    std::filesystem::path m_dir;
    Refusals refusals;
    Automation automation;
    // Members are built in the order they are declared: the platform needs automation, and the
    // interpreter needs the platform. The lambda is called on the spot to fill in the options, and
    // names the same folder as m_dir.
    Platform platform{[] {
        PlatformOptions o;
        o.windows_dir = (std::filesystem::temp_directory_path() / ("zorv_print_" + std::to_string(getpid()))).string();
        return o;
    }(),
        automation};
    Interpreter in{platform, runtime_handler_tables()};
};

TEST_F(PrintJob, RefusedStartIsErrorAndLeavesPrintModeOff)
{
    refusals.start = true;
    // Error mode is set before the start, and the program still ends with code 0 after the error,
    // which shows up in last_number instead.
    EXPECT_EQ(run({print + "\"x\"", errormode, startprint}), 0);
    EXPECT_EQ(in.error.last_number, 235);
    EXPECT_FALSE(ui(in).print_mode);
    EXPECT_EQ(logged("\"page\""), 0);
}

TEST_F(PrintJob, RefusedEndIsWarningAndNoPageIsLogged)
{
    // The start succeeds here and the page is refused, so the failure shows when the job ends. It
    // gives one warning and leaves the exit code at 0.
    refusals.page = true;
    EXPECT_EQ(run({print + "\"x\"", startprint, endprint}), 0);
    EXPECT_EQ(logged("Drucken ist nicht m"), 1);
    EXPECT_EQ(logged("\"page\""), 0);
    EXPECT_FALSE(ui(in).print_mode);
}

TEST_F(PrintJob, TakenPageIsLoggedOnceAtTheEndOfTheProgram)
{
    // There is no end statement: the run loop closes the job when the program ends, and the page
    // and document are still counted once.
    EXPECT_EQ(run({print + "\"x\"", startprint}), 0);
    EXPECT_EQ(refusals.pages, 1);
    EXPECT_EQ(refusals.documents, 1);
    EXPECT_EQ(logged("{\"event\":\"page\",\"document\":\"DruckSeite\",\"file\":\"/fake\",\"page\":1}"), 1);
}

TEST(PrintObjects, MadeDuringTheJobFreedAtItsEnd)
{
    // The process id in the name keeps test processes running at the same time out of each other's
    // folders.
    const auto dir = std::filesystem::temp_directory_path() / ("zorv_print_objects_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Automation automation;
    PlatformOptions o;
    o.windows_dir = dir.string();
    Platform platform(o, automation);
    platform.profile().WriteProfileString("windows", "device", "Fake,FAKE,X:");
    Refusals refusals;
    platform.printing().add_driver("FAKE", [&](std::string_view, std::string_view) {
        return std::make_unique<FakePrinter>(refusals);
    });
    Interpreter in(platform, runtime_handler_tables());
    in.program.lines.emplace_back(print + "\"x\"");
    in.program.lines.emplace_back(startprint);
    try {
        // The two lines by hand: the run loop would end the job with the program.
        for (int i = 1; i <= 2; ++i) {
            in.line_index = i;
            // Removes the statement byte, so the handler sees just its arguments: "x" in quotes
            // for the first line, nothing for the second.
            in.args.assign(in.program.line(i).view().substr(1));
            in.handled = false;
            // The statement byte is the index into the handler table, as it is for the run loop.
            runtime_handler_tables().statements[in.program.token(i)](in);
        }
    } catch (const ProgramExit&) {
        FAIL() << "the program ended";
    }
    UiState& u = ui(in);
    ASSERT_TRUE(u.print_mode);
    Gdi& g = platform.gdi();
    const std::uint16_t screen_pen = g.CreatePen(0, 1, 0x0000FF);
    // While printing, the window's own device context is kept in saved_window_dc. The pen selected
    // here must be back in window_dc once the job ends.
    g.SelectObject(u.saved_window_dc, screen_pen);
    const std::uint16_t first = g.CreatePen(0, 50, 0x00FF00);
    const std::uint16_t second = g.CreatePen(0, 50, 0xFF0000);
    ASSERT_TRUE(SelectPrinterObject(in, PrinterObject::pen, first));
    // Selecting a second pen gives up the first, which is deleted at once instead of at the end of
    // the job.
    ASSERT_TRUE(SelectPrinterObject(in, PrinterObject::pen, second));
    EXPECT_FALSE(g.is_object(first)) << "the replaced printer pen is deleted";

    // A repaint while printing shows the real shadow, not the page.
    Bitmap* shadow = g.bitmap_pixels(u.shadow_bitmap);
    ASSERT_NE(shadow, nullptr);
    // GDI colours hold red in the lowest byte, while the screen pixel read below holds it in the
    // highest, so 0x0000FF drawn here is expected as 0xFF0000.
    g.SetPixel(u.saved_shadow_dc, 5, 5, 0x0000FF);
    RepaintMainWindow(in);
    Point origin;
    Region visible;
    // Gives the window's position on the screen, which turns the shadow's point 5,5 into a screen
    // point.
    ASSERT_TRUE(platform.user().window_surface(u.main_window, false, origin, visible));
    EXPECT_EQ(platform.user().screen().pixel(origin.x + 5, origin.y + 5), 0xFF0000u);

    // Kept before the job ends, so the check below can ask whether this handle is still a device
    // context.
    const std::uint16_t printer = print_state(in).printer_dc;
    EndPrintJob(in);
    EXPECT_FALSE(u.print_mode);
    EXPECT_FALSE(g.is_object(second)) << "the printer pen goes with the job";
    EXPECT_FALSE(g.is_dc(printer));
    // Ending the job deletes the printer's objects but not a pen the screen is using.
    EXPECT_TRUE(g.is_object(screen_pen));
    EXPECT_EQ(g.dc_of(u.window_dc)->state.pen, screen_pen);
    EXPECT_EQ(refusals.pages, 1);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace zorv
