// The runtime's command line and its settings file: what is accepted, what is refused with
// a command-line error, and how the settings file and the command line layer.

#include "app/options.h"
#include "app/settings_file.h"
#include "platform/host/scripted_input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zorv {
namespace {

namespace fs = std::filesystem;

// Runs the option parser on word lists and on settings files written to a temporary folder.
// Command-line tests go through a helper that builds an argument array; settings tests apply a
// file to a RuntimeOptions object and then look at its fields or at the error text. Layering
// depends on call order: the file is applied first, and the command line then changes the same
// object.
std::optional<RuntimeOptions> parse(std::vector<std::string> words, std::string& error)
{
    // The program name takes the place of argv[0]. It must go in before the pointers are
    // collected, because inserting moves the strings they point into.
    words.insert(words.begin(), "zorvrun");
    std::vector<const char*> argv;
    for (const auto& w : words)
        argv.push_back(w.c_str());
    return parse_runtime_options(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(RuntimeOptions, AnswersAreCheckedWordByWord)
{
    struct Case {
        const char* value;
        bool accepted;
        std::vector<std::string> answers;
    };
    // A comma separates answers and a backslash keeps it as text, so "text:Meier\, Anna,pick:3"
    // gives two answers, not three. An empty value means no answers, but an empty word between two
    // commas is an error. Words are case-sensitive, and pick: needs a number while text: may stay
    // empty.
    const Case cases[] = {
        {"ok,cancel,abort,retry,ignore,yes,no", true,
            {"ok", "cancel", "abort", "retry", "ignore", "yes", "no"}},
        {"text:Meier\\, Anna,pick:3", true, {"text:Meier, Anna", "pick:3"}},
        {"text:", true, {"text:"}},
        {"", true, {}},
        {"OK", false, {}},
        {"ok,,no", false, {}},
        {"pick:x", false, {}},
        {"pick:", false, {}},
        {"vielleicht", false, {}},
    };
    for (const Case& c : cases) {
        std::string error;
        auto o = parse({"--answers", c.value, "P"}, error);
        EXPECT_EQ(o.has_value(), c.accepted) << c.value << ": " << error;
        if (o)
            EXPECT_EQ(o->answers, c.answers) << c.value;
        else
            EXPECT_NE(error.find("--answers"), std::string::npos) << c.value;
    }
}

TEST(RuntimeOptions, TypeEscapesOutsideTheListAreRefused)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    // The backslashes are doubled for C++, so the parser sees a single one. \x takes two hex
    // digits, which is why \x4 and \xZZ fail; \N fails because case counts, and a backslash at the
    // end has nothing to escape.
    const Case cases[] = {
        {"Otto\\n", true}, {"\\e\\b\\t\\\\", true}, {"\\x03\\x7f", true}, {"ohne", true},
        {"\\q", false}, {"\\x4", false}, {"\\xZZ", false}, {"am Ende \\", false}, {"\\N", false},
    };
    for (const Case& c : cases) {
        std::string error;
        auto o = parse({"--type", c.text, "P"}, error);
        EXPECT_EQ(o.has_value(), c.accepted) << c.text << ": " << error;
        // The events file's "type" lines take the same escapes.
        ScriptedInput input;
        std::string line_error;
        EXPECT_EQ(input.parse_line(std::string("type ") + c.text, line_error), c.accepted) << c.text;
    }
}

// Gives each test a new folder of its own and removes it afterwards, even when a check in the test
// failed.
class SettingsFile : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "zorv-settings-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters, so it needs a writable string
        // rather than a constant.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string write(const std::string& text)
    {
        const std::string path = (m_dir / "zorvrun.ini").string();
        // The stream is a temporary: it closes at the end of this statement, so the text is on
        // disk before the path is returned. A second call replaces the file.
        std::ofstream(path) << text;
        return path;
    }
    fs::path m_dir;
};

TEST_F(SettingsFile, KeysAreOptionsAndFoldersLieBesideTheFile)
{
    // Lines above the first heading count as the runtime's own. Blanks around key and value are
    // dropped, a leading "--" is allowed, and the first "=" ends the key: "--drive=E=/abs" is the
    // option drive with the value E=/abs. A switch such as stdio needs no value.
    const std::string path = write("; comment\n"
                                   "max-statements=99\n"
                                   "[Fenster]\n"
                                   "headless=yes\n"
                                   "[ZORVRUN]\n"
                                   "  drive = d=daten  \n"
                                   "--drive=E=/abs\n"
                                   "windows-dir=~/win\n"
                                   "headless=no\n"
                                   "stdio\n"
                                   "screen=800x600\n");
    RuntimeOptions o;
    std::string error;
    ASSERT_TRUE(apply_settings_file(path, o, error)) << error;
    EXPECT_EQ(o.max_statements, 99u);
    EXPECT_FALSE(o.headless); // the [Fenster] line is not the runtime's, "no" leaves it off
    EXPECT_TRUE(o.stdio);
    // The drive letter was written in lower case but is stored under the capital. A relative
    // folder is joined to the folder of the settings file, an absolute one stays as it is.
    EXPECT_EQ(o.drives['D'], (m_dir / "daten").string());
    EXPECT_EQ(o.drives['E'], "/abs");
    // getenv returns null when HOME is not set, and a std::string must not be built from null.
    const char* home = std::getenv("HOME");
    EXPECT_EQ(o.windows_dir, std::string(home ? home : "") + "/win");
    EXPECT_EQ(o.screen_width, 800);
}

TEST_F(SettingsFile, TheCommandLineGoesOverIt)
{
    RuntimeOptions o;
    std::string error;
    ASSERT_TRUE(apply_settings_file(write("drive=C=alt\ndrive=D=daten\ntype=abc\nscreen=800x600\n"), o, error));
    // Two --type options in one command line add up, "x" and "y" giving "xy", while the "abc" from
    // the file is dropped.
    ASSERT_TRUE(apply_runtime_options(o, {"--drive", "C=/neu", "--type", "x", "--type", "y"}, error));
    EXPECT_EQ(o.drives['C'], "/neu");
    EXPECT_EQ(o.drives['D'], (m_dir / "daten").string()); // letter by letter
    EXPECT_EQ(o.type_text, "xy");                         // the command line's text replaces
    EXPECT_EQ(o.screen_width, 800);
}

TEST_F(SettingsFile, LinesThatAreNoOptionsNameFileAndLine)
{
    // In order: an unknown key, a malformed size, a missing value, an option that a settings file
    // may not hold, a heading without its closing bracket, and a switch value that is neither yes
    // nor no.
    const char* bad[] = {"farbe=blau\n", "screen=gross\n", "max-statements\n", "help\n",
        "[zorvrun\n", "headless=vielleicht\n"};
    for (const char* text : bad) {
        RuntimeOptions o;
        std::string error;
        const std::string path = write(std::string("; first\n") + text);
        EXPECT_FALSE(apply_settings_file(path, o, error)) << text;
        // Position 0 means the message starts with the path and line. The number is 2 because a
        // comment line was put in front of the bad one.
        EXPECT_EQ(error.rfind(path + ":2: ", 0), 0u) << text << ": " << error;
    }
}

} // namespace
} // namespace zorv
