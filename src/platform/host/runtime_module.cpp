/*
 * Finds and opens shared libraries at run time through the dynamic loader. Modules are looked up
 * by path in a short list of folders, and a failure goes back to the caller as text. Deferred host
 * libraries are opened by soname on the first symbol request, and a failure there ends the
 * process.
 */
#include "platform/host/runtime_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <vector>

namespace zorv {

namespace {

std::string folder_of_executable()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminating zero, so the string is built from the returned length.
    std::string path(buf, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

void* open_runtime_module(const std::string& file_name, std::string& error)
{
    std::vector<std::string> folders;
    if (std::string own = folder_of_executable(); !own.empty())
        folders.push_back(own);
#ifdef ZORV_MODULE_DIR
    // A bound program copied elsewhere still finds the installed runtime's modules.
    if (folders.empty() || folders.front() != ZORV_MODULE_DIR)
        folders.emplace_back(ZORV_MODULE_DIR);
#endif
    std::string first_failure;
    for (const std::string& folder : folders) {
        const std::string path = folder + "/" + file_name;
        // A file that is absent is passed over without a message, so the error can tell "not
        // installed" from "does not load".
        if (::access(path.c_str(), F_OK) != 0)
            continue;
        // Its own symbols stay its own: the module carries private copies of a few helpers.
        if (void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
            return module;
        // The first failure is kept, so a later folder cannot hide why the module beside the
        // executable was refused.
        if (first_failure.empty()) {
            const char* why = ::dlerror();
            first_failure = path + " does not load: " + (why ? why : "unknown error");
        }
    }
    error = first_failure.empty() ? file_name + " is not installed beside the runtime" : first_failure;
    return nullptr;
}

void* runtime_module_entry(void* module, const char* name)
{
    return module ? ::dlsym(module, name) : nullptr;
}

void* DeferredLibrary::symbol(const char* name)
{
    // One lock shared by all DeferredLibrary objects keeps two threads from both opening a handle.
    static std::mutex opening;
    void* found = nullptr;
    {
        std::lock_guard<std::mutex> lock(opening);
        if (!m_handle)
            m_handle = ::dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
        if (m_handle)
            found = ::dlsym(m_handle, name);
    }
    if (!found) {
        const char* why = ::dlerror();
        std::fprintf(stderr, "zorvrun: error while loading shared libraries: %s\n",
            why ? why : m_soname);
        // _exit does not flush stdio buffers, so pending output is written out first.
        std::fflush(nullptr);
        ::_exit(127);
    }
    return found;
}

} // namespace zorv
