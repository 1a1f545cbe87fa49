#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Each target defines this; libFuzzer or the replay main calls it once per input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// The application object the program-folder and settings code asks for; made on first use.
void ensureApp();
// A folder of this run for the files a parser reads; removed when the run ends.
QString workDir();
// Writes the bytes to workDir()/name, replacing what was there; returns the path.
QString writeFile(const QString& name, const QByteArray& bytes);
// Ends the run with the broken property, so the fuzzer keeps the input that broke it.
[[noreturn]] void fail(const char* property, const QString& detail = QString());

// Splits one input into the values a target needs: small numbers and length-prefixed pieces.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(reinterpret_cast<const char*>(data)), m_size(size) {}

    bool atEnd() const { return m_pos >= m_size; }
    quint8 byte();
    bool flag() { return byte() & 1; }
    // A number from lo to hi.
    int number(int lo, int hi);
    // Up to the next length byte's worth of bytes (0-255).
    QByteArray piece();
    QByteArray rest();
    // A piece read as UTF-8, so that any character can reach the parser.
    QString text() { return QString::fromUtf8(piece()); }

private:
    const char* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace fuzz

#define FUZZ_CHECK(condition, detail)                                                                        \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::fuzz::fail(#condition, detail);                                                                \
    } while (0)
