#pragma once

#include <QString>
#include <functional>

namespace tools {

// Hands the address to the desktop's default browser. When that fails: the product's
// error box naming the Homepage address instead.
void openInBrowser(const QString& url);

// Tests replace the desktop call (answering whether it worked); an empty function restores it.
void setBrowserOpenerForTests(std::function<bool(const QString& url)> opener);

} // namespace tools
