// The listing round trip over any bytes: listing them and assembling the listing gives the
// same bytes. Assembling the input as a listing must not crash either.

#include "listing/listing.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> bytes(data, size);
    std::string text = zorv::listing::list(bytes);
    auto back = zorv::listing::assemble(text);
    if (!back.has_value()) {
        std::fprintf(stderr, "the listing does not assemble: %s\n%s\n",
            zorv::listing::describe(back.error()).c_str(), text.c_str());
        std::abort();
    }
    if (back.value().size() != size
        || !std::equal(back.value().begin(), back.value().end(), data)) {
        std::fprintf(stderr, "the round trip changed the bytes; listing:\n%s\n", text.c_str());
        std::abort();
    }
    // The same bytes read as a listing: any result, but no crash.
    (void)zorv::listing::assemble(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
