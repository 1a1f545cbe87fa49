#pragma once

#include "core/CUrlStore.h"

// Holder of the single endpoint table of the process.
namespace mUrls {
// The table; built from the program folder's oem.inf on first use.
CUrlStore& instance();
// Drops the table so the next instance() builds it afresh.
void resetForTests();
} // namespace mUrls
