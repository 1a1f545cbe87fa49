#pragma once

#include "core/cOptionen.h"

// Holder of the single options record.
namespace mOptionen {
// The options record; created and loaded from the store on first use.
cOptionen& instance();
// Drops the record so the next instance() loads it afresh.
void resetForTests();
} // namespace mOptionen
