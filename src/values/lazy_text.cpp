/*
 * Turns a pending long or floating number into its text, then clears the pending mark so the
 * stored text stands.
 */
#include "core/lazy_text.h"

#include "values/conversions.h"

namespace zorv {

void LazyText::form() const
{
    m_text = m_pending == Pending::long_int ? LongToText(m_long, m_width)
                                            : FloatToText(m_float, m_decimals, m_width);
    m_pending = Pending::none;
}

} // namespace zorv
