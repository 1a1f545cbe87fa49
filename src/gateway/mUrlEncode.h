#pragma once

#include <QString>

namespace mUrlEncode {

// Percent-encoding for values put into an address's query: letters A-Z, a-z and digits stay,
// a blank becomes "+" (switch on) or "%20", everything else "%" and its Windows-1252 code in
// upper-case hex ("?" for characters the code page lacks, so %3F).
QString urlEncode(const QString& text, bool blankAsPlus = false);

} // namespace mUrlEncode
