/* A small host library that the tests call through declarations with DLL bodies: every
   parameter kind and both result kinds. */
#include <stdint.h>
#include <string.h>

int16_t zv_add16(int16_t a, int16_t b) { return (int16_t)(a + b); }

/* 16-bit, 32-bit and pointer parameters in the order of the declaration. */
int32_t zv_mix(int16_t small, int32_t large, char* text)
{
    if (text)
        strcpy(text, "host");
    return (int32_t)small * 100000 + large;
}

int16_t zv_minus_one(void) { return -1; }
int32_t zv_high_and_low(void) { return 0x00010002; }

/* Found by a declaration that spells it in another case. */
int32_t ZvLength(const char* text) { return text ? (int32_t)strlen(text) : -1; }

/* Two names that differ only in case: a lookup without regard to case finds neither. */
int32_t zv_twin(void) { return 1; }
int32_t ZV_TWIN(void) { return 2; }
