#pragma once

#include <QString>
#include <QStringList>

// Message size in SMS characters, SMS counts and the cutting of long texts.
namespace SmsSizing {

constexpr int kSingleSmsChars = 160;
constexpr int kLongSmsPartChars = 153;
constexpr int kMaxMessageSize = 1500;
constexpr int kMaxInputLength = 1500;

inline const QString kTooLongWarning = QStringLiteral("Eine SMS darf maximal 1500 Zeichen groß sein!");

// Number of "€" plus number of '"' in the text.
int countDoubleChars(const QString& text);

// Characters, with "€" and '"' counted twice. Kept wider than 16 bits: personalised bulk
// texts are not bound by the input field's length.
int calcSmsSize(const QString& text);

// Length of the longest beginning of the text whose size is at most 160.
int maxPartLength(const QString& text);

// Characters per SMS when counting parts: 153 with the long-SMS service, else 160.
int partDivisor(bool longSmsApplies);

// SMS of a single message of the given size (1 up to 160).
int singleSmsCount(int size, bool longSmsApplies);

// Estimated size of the longest personalised bulk message: each placeholder (exact case)
// counts as the longest value that can replace it. 64 bits: a data file's field of millions of
// characters times hundreds of placeholders passes any 32-bit count.
qint64 expandedBulkSize(const QString& tmpl, int maxNameSize, int maxFrei1Size, int maxFrei2Size);

// SMS per recipient of a bulk run; no 160 threshold here.
qint64 smsPerBulkMessage(qint64 expandedSize, bool longSmsApplies);

// The separate SMS of a message sent without the long-SMS service.
QStringList cutIntoParts(const QString& text);

// Everything recalcSmsSize shows, from the current text and state.
struct Counters {
    int size = 0;             // txtZeichen; also the basis of the 1500 check in both modes
    bool tooLong = false;     // mark txtSMS, show kTooLongWarning, disable tbSend
    int smsCount = 0;         // txtAnzahlSMS (single mode)
    qint64 expandedSize = 0;  // txtZeichenMultiSMS (bulk mode)
    qint64 smsPerMessage = 0; // txtAnzahlProNachricht
    qint64 bulkSmsTotal = 0;  // txtAnzahlMultiSMS; the largest qint64 where the product would not fit
};
struct BulkFigures {
    int maxNameSize = 0;
    int maxFrei1Size = 0;
    int maxFrei2Size = 0;
    int entryCount = 0;
};
Counters recalcSmsSize(const QString& text, bool longSmsApplies, const BulkFigures& bulk = {});

} // namespace SmsSizing
