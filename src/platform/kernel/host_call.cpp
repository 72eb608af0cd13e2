/*
 * A call whose signature is known only at run time is built with libffi: arguments are copied into
 * typed storage, described to the library, and the result is narrowed and sign-extended.
 */
#include "platform/kernel/host_call.h"

#include <ffi.h>

namespace zorv {

bool CallHostFunction(const void* function, const std::vector<HostArgument>& arguments, char result_type,
    std::int32_t& result)
{
    result = 0;
    const std::size_t n = arguments.size();
    std::vector<ffi_type*> types(n);
    std::vector<std::int16_t> shorts(n);
    std::vector<std::int32_t> longs(n);
    // Sized up front and not grown later, since values holds addresses of elements in these
    // vectors until the call is done.
    std::vector<void*> pointers(n);
    std::vector<void*> values(n);
    for (std::size_t i = 0; i < n; ++i) {
        const HostArgument& a = arguments[i];
        if (a.type == '%') {
            types[i] = &ffi_type_sint16;
            // Keeps the low 16 bits: 40000 is passed as -25536.
            shorts[i] = static_cast<std::int16_t>(a.number);
            values[i] = &shorts[i];
        } else if (a.type == '#') {
            types[i] = &ffi_type_pointer;
            pointers[i] = a.pointer;
            values[i] = &pointers[i];
        } else {
            types[i] = &ffi_type_sint32;
            longs[i] = a.number;
            values[i] = &longs[i];
        }
    }
    ffi_cif cif;
    ffi_type* return_type = result_type == '%' ? &ffi_type_sint16 : &ffi_type_sint32;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(n), return_type, types.data()) != FFI_OK)
        return false;
    // Small integer results come back widened to a full register.
    ffi_arg value = 0;
    ffi_call(&cif, FFI_FN(function), &value, values.data());
    // The cast drops the upper register bits before the sign is extended, so 0xFFFF as "%" gives
    // -1.
    result = result_type == '%' ? static_cast<std::int16_t>(value) : static_cast<std::int32_t>(value);
    return true;
}

} // namespace zorv
