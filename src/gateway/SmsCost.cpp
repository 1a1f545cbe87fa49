/*
 * Works out credits per SMS from the send options and checks a balance against the credits needed.
 */
#include "gateway/SmsCost.h"

#include "gateway/PrefixTable.h"

namespace SmsCost {

int updateCostPerSms(const SendOptions& options, const QString& chosenKey, const QString& number) {
    // Sender ID, replies and status report give 14 + 1 + 1 = 16. "W" with a "0049…" number
    // overrides this with 19.
    int cost = options.isAbsenderkennung ? kSenderIdCost : kBaseCost;
    if (options.isAntwortEnabled)
        cost += 1;
    if (options.isStatusberichtEnabled)
        cost += 1;
    if (chosenKey == QLatin1String(PrefixTable::kWorldKey) && number.startsWith(QLatin1String("0049")))
        cost = kWorldToGermanyCost;
    return cost;
}

int balanceCheckCost(const SendOptions& options) {
    // Unlike updateCostPerSms, a status report adds nothing here.
    int cost = options.isAbsenderkennung ? kSenderIdCost : kBaseCost;
    if (options.isAntwortEnabled)
        cost += 1;
    return cost;
}

bool balanceTooLow(qint32 balance, qint64 creditsNeeded) {
    // -1 stands for an unknown balance and never blocks; a balance of 500 against 500 needed
    // passes.
    return balance != -1 && balance < creditsNeeded;
}

CostLine settingsCostLine(bool senderIdChecked, bool repliesChecked, bool longSmsChecked) {
    int cost = senderIdChecked ? kSenderIdCost : kBaseCost;
    if (repliesChecked)
        cost += 1;
    CostLine line;
    // Only the caption reacts to the long-SMS box, and only together with a sender ID; the cost
    // ignores it.
    line.caption = senderIdChecked && longSmsChecked
                       ? QStringLiteral("Kosten je 153 Zeichen:")
                       : QStringLiteral("Kosten der SMS mit den gewählten Optionen:");
    line.text = QString::number(cost) + QStringLiteral(" Credits");
    return line;
}

} // namespace SmsCost
