#pragma once

#include <QElapsedTimer>

// An optional pace for bulk runs, for gateways and recipients that want no burst: at most so
// many requests a minute. 0, the default, sends each as soon as the one before has ended.
class BulkPace {
public:
    static constexpr int kMaxPerMinute = 6000;

    // The user's choice, kept with the other settings.
    static int storedPerMinute();
    static bool store(int perMinute);

    explicit BulkPace(int perMinute = 0);

    int perMinute() const { return m_perMinute; }
    // Milliseconds until the next request may go out; 0 when it may go now.
    qint64 waitBeforeNext() const;
    // A request went out now.
    void markSent();

private:
    int m_perMinute = 0;
    QElapsedTimer m_sinceLast;
};
