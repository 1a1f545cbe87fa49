#pragma once

#include <QString>

// Small shared helpers of both programs. Opening an address in the browser needs the GUI
// and lives in platform/gui/Browser.h.
namespace tools {

// True only for an ordinary file; a folder of that name, or any error while asking, is false.
bool fileExists(const QString& path);

// A check box state of 1 (checked) is true, anything else false.
bool checkBoxToFlag(int value);
int flagToCheckBox(bool flag);
// "true" or "false", the form the request body and the store use.
QString flagToText(bool flag);
// The larger of the two; b when equal.
qint16 maxOf(qint16 a, qint16 b);
// The text without blanks at either end; unlike QString::trimmed, tabs and line ends stay.
QString trimBlanks(const QString& text);

// Whether the text reads as a number in the user's locale: blanks around it, a sign, a
// decimal separator, digit grouping and an exponent are tolerated; an empty text is not.
bool isNumeric(const QString& text);
// The value of a numeric text (see isNumeric); ok is false when it is not numeric.
double numericValue(const QString& text, bool* ok);
// A numeric text rounded to a 16-bit integer (halves to even); 0 when the text is not
// numeric or out of range.
qint16 toInt16(const QString& text);

// Folder of the running executable, without a trailing separator.
QString programDir();
// Tests point the program folder elsewhere; an empty text restores the real one.
void setProgramDirForTests(const QString& dir);
// The reseller's oem.inf for programDir() (see ProgramFolder::oemInfPath).
QString oemInfPath();

} // namespace tools
