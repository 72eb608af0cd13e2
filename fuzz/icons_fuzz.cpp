// Fuzz target of the icon readers: the input is a file handed to @ICONCOUNT or to the icon
// statements. Counting and reading the icons must end in "none" at worst.

#include "platform/user/icons.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    (void)zorv::icon_count_of_file(bytes);
    (void)zorv::icon_from_file(bytes, 0);
    (void)zorv::icon_from_file(bytes, 1);
    return 0;
}
