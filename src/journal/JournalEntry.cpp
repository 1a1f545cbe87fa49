/*
 * Fills a JournalEntry for a request about to go out, copying the job's start, rule and end only
 * when a job is given.
 */
#include "journal/JournalEntry.h"

#include "schedule/CCronjob.h"

JournalEntry JournalEntry::request(const QString& name, const QString& number, const QString& text, int part,
                                   int parts, int costPerSms, const QString& endpoint,
                                   const std::optional<CCronjob>& job) {
    // id, time, runId and entryIndex keep their defaults (0, invalid, empty, -1), and the outcome
    // stays Pending.
    JournalEntry e;
    e.recipientName = name;
    e.recipientNumber = number;
    e.text = text;
    e.part = part;
    e.parts = parts;
    e.costPerSms = costPerSms;
    e.endpoint = endpoint;
    if (job) {
        e.jobStart = job->StartTime();
        e.jobRule = job->CronString();
        e.jobEnd = job->EndTime();
    }
    return e;
}
