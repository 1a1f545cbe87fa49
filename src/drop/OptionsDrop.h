#pragma once

#include "drop/XmlDrop.h"

class cOptionen;

// Local-server mode as the options set it up: one message written as a drop file for the
// single-user or the group account. ok with no file when neither account is chosen.
namespace OptionsDrop {

XmlDrop::WriteResult write(const cOptionen& options, const QString& password, const QString& number,
                           const QString& text, const QString& productName, const QString& version);

} // namespace OptionsDrop
