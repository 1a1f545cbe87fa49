/*
 * Keeps one lazily created cOptionen; resetForTests destroys it, so references returned earlier
 * dangle.
 */
#include "core/mOptionen.h"

#include <memory>

namespace {
std::unique_ptr<cOptionen>& holder() {
    static std::unique_ptr<cOptionen> record;
    return record;
}
} // namespace

cOptionen& mOptionen::instance() {
    if (!holder())
        holder() = std::make_unique<cOptionen>();
    return *holder();
}

void mOptionen::resetForTests() {
    holder().reset();
}
