// Start3D and Stop3D over stand-in libraries of the sculpted look that record the calls they
// get: the search for "Ctl3D.DLL", the version and enabled checks, and the unregistering.

#include "app/handler_registry.h"
#include "core/interpreter.h"
#include "platform/platform.h"
#include "platform/user/window_manager.h"
#include "ui/three_d_controls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zorv {
namespace {

// Runs Start3D and Stop3D against made-up modules whose exports answer from one Library and append
// each call to its list. The export lambdas capture nothing, so they reach the running test's
// Library through the global pointer that the fixture sets. start() builds a platform with the
// named modules, then an interpreter on it, and runs Start3D. The tests then compare the call
// list, the modules' usage counts and the ThreeDControls state, before and after Stop3D.
struct Library {
    std::uint32_t registers = 1;
    std::uint32_t version = 0x0231;
    std::uint32_t enabled = 1;
    std::vector<std::string> calls;
};
Library* library = nullptr;

// Only exports whose layout has a parameter pass with_word as true; the others have no word in the
// block to read.
std::uint32_t record(const char* name, std::uint32_t answer, const ParameterBlock& a, bool with_word)
{
    library->calls.push_back(std::string(name) + (with_word ? " " + std::to_string(a.word(1)) : ""));
    return answer;
}

// The second field is the parameter layout, where "%" stands for one 16-bit word. Registering,
// version and enabled take their answers from the Library, so a test can make each of them fail;
// the other two answer 1 every time.
std::vector<BuiltinExport> exports()
{
    return {
        {"CTL3DREGISTER", "%", [](Platform&, const ParameterBlock& a) { return record("register", library->registers, a, true); }},
        {"CTL3DGETVER", "", [](Platform&, const ParameterBlock& a) { return record("version", library->version, a, false); }},
        {"CTL3DENABLED", "", [](Platform&, const ParameterBlock& a) { return record("enabled", library->enabled, a, false); }},
        {"CTL3DAUTOSUBCLASS", "%", [](Platform&, const ParameterBlock& a) { return record("autosubclass", 1, a, true); }},
        {"CTL3DUNREGISTER", "%", [](Platform&, const ParameterBlock& a) { return record("unregister", 1, a, true); }},
    };
}

class ThreeD : public ::testing::Test {
protected:
    ThreeD() { library = &lib; }
    // This body runs before the members are destroyed, so no export may be called while the
    // interpreter and platform are torn down: record would go through a null pointer.
    ~ThreeD() override { library = nullptr; }

    void start(std::vector<std::string> modules)
    {
        PlatformOptions o;
        // Leaves out the platform's own module, so that the search can find only the modules added
        // below.
        o.sculpted_look_module = false;
        // On a second start() the old interpreter goes before the platform it was built on, which
        // the next assignment destroys.
        in.reset();
        platform = std::make_unique<Platform>(o, automation);
        for (const std::string& name : modules)
            platform->modules().add(std::make_unique<ExportTableModule>(name, exports()));
        in = std::make_unique<Interpreter>(*platform, runtime_handler_tables());
        Start3D(*in);
    }
    ThreeDControls& state() { return in->module<ThreeDControls>(); }
    int usage(const char* name)
    {
        return platform->modules().GetModuleUsage(platform->modules().GetModuleHandle(name));
    }

    Library lib;
    // Declaration order matters: members are destroyed from the last to the first, so the
    // interpreter goes before the platform, and the platform before the automation it was given.
    Automation automation;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Interpreter> in;
};

TEST_F(ThreeD, AUsableLibraryStaysRegisteredUntilTheEnd)
{
    start({"CTL3DV2", "CTL3D"});
    EXPECT_TRUE(state().active);
    EXPECT_EQ(usage("CTL3DV2"), 1);
    EXPECT_EQ(usage("CTL3D"), 0); // the newer one is taken first
    const std::string task = std::to_string(platform->GetCurrentTask());
    // The order is part of the check: registration comes first, the two questions follow, and
    // subclassing is asked for only once both answers are good.
    EXPECT_EQ(lib.calls, (std::vector<std::string>{"register " + task, "version", "enabled", "autosubclass 1024"}));
    Stop3D(*in);
    EXPECT_EQ(lib.calls.back(), "unregister " + task);
    EXPECT_EQ(usage("CTL3DV2"), 0);
    EXPECT_FALSE(state().active);
}

TEST_F(ThreeD, AnUnusableLibraryIsUnregisteredAndFreed)
{
    struct Case {
        const char* what;
        std::uint32_t registers, version, enabled;
        // The exact list expected. After a failed version or enabled check the registration is
        // taken back, while a refused registration leaves nothing to unregister, although the
        // module is still freed.
        std::vector<std::string> calls;
    } cases[] = {
        {"version 8", 1, 8, 1, {"register 816", "version", "enabled", "unregister 816"}},
        {"not enabled", 1, 0x0231, 0, {"register 816", "version", "enabled", "unregister 816"}},
        {"registration refused", 0, 0x0231, 1, {"register 816"}},
    };
    for (const Case& c : cases) {
        // Replaces the answers and empties the call list in place, so the global pointer stays
        // valid.
        lib = Library{c.registers, c.version, c.enabled, {}};
        start({"CTL3DV2", "CTL3D"});
        EXPECT_FALSE(state().active) << c.what;
        EXPECT_EQ(state().library, 0) << c.what;
        EXPECT_EQ(usage("CTL3DV2"), 0) << c.what;
        EXPECT_EQ(lib.calls, c.calls) << c.what;
        Stop3D(*in);
        EXPECT_EQ(lib.calls, c.calls) << c.what; // nothing more at the end
    }
}

TEST_F(ThreeD, OnlyTheNewerLibraryIsNotEnough)
{
    // The search asks for Ctl3D.DLL whichever library is then loaded.
    start({"CTL3DV2"});
    // Not even a registration was tried, and the usage count of 0 shows that the newer module is
    // not held either.
    EXPECT_TRUE(lib.calls.empty());
    EXPECT_EQ(usage("CTL3DV2"), 0);
    // With only the older one, that one is taken.
    start({"CTL3D"});
    EXPECT_TRUE(state().active);
    EXPECT_EQ(usage("CTL3D"), 1);
}

TEST_F(ThreeD, TheBuiltInLibrarySculptsTheDialogsMadeFromThenOn)
{
    PlatformOptions o;
    // Built here and not through start(), because start() switches the built-in module off.
    platform = std::make_unique<Platform>(o, automation);
    in = std::make_unique<Interpreter>(*platform, runtime_handler_tables());
    Start3D(*in);
    EXPECT_TRUE(state().active);
    EXPECT_TRUE(state().auto_subclassing);
    EXPECT_EQ(state().version, 0x0231);
    EXPECT_TRUE(platform->user().sculpt_dialogs);
    Stop3D(*in);
    EXPECT_FALSE(platform->user().sculpt_dialogs);
}

} // namespace
} // namespace zorv
