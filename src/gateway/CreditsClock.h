#pragma once

// Counts the ticks of the one-minute balance clock; every eleventh tick refreshes.
class CreditsClock {
public:
    // When the main window has finished loading.
    void reset() { m_ticks = 0; }
    // True when this tick is due to refresh the balance.
    bool tick() {
        if (m_ticks == 10) {
            m_ticks = 0;
            return true;
        }
        ++m_ticks;
        return false;
    }

private:
    int m_ticks = 0;
};
