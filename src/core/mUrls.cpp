/*
 * Keeps one CUrlStore built for tools::programDir() on first call; resetForTests destroys it,
 * leaving earlier references dangling.
 */
#include "core/mUrls.h"

#include "core/tools.h"

#include <memory>

namespace {
std::unique_ptr<CUrlStore>& holder() {
    static std::unique_ptr<CUrlStore> store;
    return store;
}
} // namespace

CUrlStore& mUrls::instance() {
    if (!holder())
        holder() = std::make_unique<CUrlStore>(tools::programDir());
    return *holder();
}

void mUrls::resetForTests() {
    holder().reset();
}
