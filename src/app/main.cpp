/*
 * Passes the command line on and returns the runtime's exit code.
 */
#include "app/runtime.h"

#include <cstdlib>

int main(int argc, char** argv) { return zorv::run_runtime(argc, argv); }
