#pragma once

#include <QString>

// What a WebView reports back to its owner.
class WebViewEvents {
public:
    // Asked before any address is opened, link clicks and our own schemes included; the
    // address is raw (escapes as sent). False stops the navigation.
    virtual bool navigationAllowed(const QString& url) = 0;
    // A navigation has ended; succeeded says the page loaded.
    virtual void loadEnded(const QString& url, bool succeeded) = 0;

protected:
    ~WebViewEvents() = default;
};
