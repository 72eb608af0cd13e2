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
