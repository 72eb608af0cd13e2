/*
 * Maps the table engine's error codes to script message numbers by a plain lookup; a code without
 * its own case, such as 157 or 630, gives 600.
 */
#include "data/db_error.h"

namespace zorv {

int db_message_number(int code)
{
    switch (code) {
    case db_code::file_missing: return 607;
    // Codes 100 and 501 share 608, so the number alone does not tell them apart.
    case db_code::record_range:
    case db_code::key_value: return 608;
    case db_code::key_expression: return 611;
    case db_code::field_get_name: return 612;
    case db_code::field_get_number: return 613;
    case db_code::field_put_name: return 614;
    case db_code::field_put_number: return 615;
    case db_code::index_damaged: return 605;
    case db_code::structure_missing: return 601;
    case db_code::duplicate_field: return 602;
    case db_code::field_length: return 603;
    case db_code::field_decimals: return 604;
    default: return 600; // "dB-Fehler: " is the general text of database failures
    }
}

} // namespace zorv
