#pragma once

#include "drop/DropConfirmation.h"
#include "drop/XmlDrop.h"

class cOptionen;

// Local-server mode as the options set it up: one message written as a drop file for the
// single-user or the group account. Not ok, with DropConfirmation's text as the error, when
// the folder or the account is missing: no file was written.
namespace OptionsDrop {

// Whether the options of this variant lead to a file at all.
bool isWriting(DropConfirmation::Variant variant);

XmlDrop::WriteResult write(const cOptionen& options, const QString& password, const QString& number,
                           const QString& text, const QString& productName, const QString& version);

} // namespace OptionsDrop
