#pragma once

namespace zorv {

// The whole runtime: options, start-up, loading, running, ending. Returns the exit code.
int run_runtime(int argc, const char* const* argv);

} // namespace zorv
