#pragma once
// The runtime's own shared modules (the window backend, the printing back end): loaded on
// first need, so that a run that never needs them does not load the libraries they pull in.

#include <string>

namespace zorv {

// Opens the module `file_name` (e.g. "libzorvsdl.so"): beside the running executable first,
// then in the folder the runtime is installed to. Null and `error` when it is not there or does
// not load. A module stays loaded for the rest of the process.
void* open_runtime_module(const std::string& file_name, std::string& error);

// The entry `name` of an opened module; null when it has none.
void* runtime_module_entry(void* module, const char* name);

} // namespace zorv

namespace zorv {

// A host library that only some runs call into (fonts, PNG files), opened by its soname on the
// first call instead of at start. When it is missing the process ends as the dynamic loader
// would have ended it at start: its message on standard error, exit code 127.
class DeferredLibrary {
public:
    explicit DeferredLibrary(const char* soname) : m_soname(soname) {}
    // The address of `name` in the library; never null.
    void* symbol(const char* name);

private:
    const char* m_soname;
    void* m_handle = nullptr;
};

// The forwarder of one function of a deferred library: defined with the function's own name
// and parameters (the header's declaration checks them), it finds the real one on first use.
template <class F>
struct ForwardedResult;
template <class R, class... A>
struct ForwardedResult<R (*)(A...)> {
    using type = R;
};
#define ZORV_FORWARD(library, name, params, args)                                                  \
    ::zorv::ForwardedResult<decltype(&name)>::type name params                                     \
    {                                                                                              \
        static const auto real = reinterpret_cast<decltype(&name)>(library().symbol(#name));      \
        return real args;                                                                          \
    }

} // namespace zorv
