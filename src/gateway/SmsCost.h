#pragma once

#include "gateway/SendOptions.h"

#include <QString>

// Credits per SMS and the balance check before sending.
namespace SmsCost {

constexpr int kBaseCost = 10;
constexpr int kSenderIdCost = 14;
constexpr int kWorldToGermanyCost = 19;

// txtKostenProSMS: base or sender-ID cost, +1 for replies, +1 for a status report; 19 for a
// "0049" number typed under "Weltweit" whatever the options. chosenKey is empty when no
// prefix entry is chosen.
int updateCostPerSms(const SendOptions& options, const QString& chosenKey, const QString& number);

// Cost per SMS used by the balance check: base or sender-ID cost, +1 for replies only.
int balanceCheckCost(const SendOptions& options);

// A known balance (not -1) below the credits needed stops the send; an equal one does not.
bool balanceTooLow(qint32 balance, qint64 creditsNeeded);

inline const QString kSingleBalanceTooLow = QStringLiteral(
    "Sie verfügen nicht mehr über ein ausreichendes Guthaben um diese Nachricht zu verschicken.");
inline const QString kBulkBalanceTooLow = QStringLiteral(
    "Sie verfügen nicht mehr über ein ausreichendes Guthaben um alle Nachrichten zu verschicken.");

// The settings dialog's cost line, from its own check boxes.
struct CostLine {
    QString caption;
    QString text;
};
CostLine settingsCostLine(bool senderIdChecked, bool repliesChecked, bool longSmsChecked);

} // namespace SmsCost
