#pragma once

#include <QString>

namespace mUrlEncode {

// Percent-encoding for values put into an address's query: letters A-Z, a-z and digits stay,
// a blank becomes "+" (switch on) or "%20", everything else "%" and its Windows-1252 code in
// upper-case hex ("?" for characters the code page lacks, so %3F).
QString urlEncode(const QString& text, bool blankAsPlus = false);

// For values the provider takes as typed (e-mail addresses, passwords of some pages): every
// character that is legal in a query value and cannot change its meaning stays as it is
// (letters, digits, "@", ".", "-", "_", "~", "!", "$", "'", "(", ")", "*", ",", ":", "/", "?"),
// so the address equals the plain one wherever that is safe. "&", "#", "+", "%", "=", ";",
// blanks (as "%20"), other characters, non-ASCII and control characters are encoded as
// urlEncode does.
QString queryValue(const QString& text);

} // namespace mUrlEncode
