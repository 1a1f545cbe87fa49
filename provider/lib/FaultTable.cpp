/*
 * Keeps one fault mode per endpoint name, checks mode strings, hands them out per request and
 * turns a mode into changes to an HTTP reply. set stores a mode with a use count, take consumes
 * one use, and apply edits the reply built for the request.
 */
#include "FaultTable.h"

#include "HttpReply.h"

namespace {
bool startsWith(const QString& mode, const char* prefix) {
    return mode.startsWith(QLatin1String(prefix));
}
} // namespace

bool FaultTable::isValid(const QString& mode) {
    if (mode == QLatin1String("noanswer") || mode == QLatin1String("reset") || startsWith(mode, "reply:") ||
        mode == QLatin1String("closeafter") || mode == QLatin1String("resetafter") ||
        mode == QLatin1String("garbage"))
        return true;
    // huge allows 1 byte up to 256 MiB, delay 0 up to one hour, status 100 to 599.
    bool ok = false;
    if (startsWith(mode, "huge:")) {
        const qint64 bytes = mode.mid(5).toLongLong(&ok);
        return ok && bytes > 0 && bytes <= qint64(256) * 1024 * 1024;
    }
    if (startsWith(mode, "delay:")) {
        const int ms = mode.mid(6).toInt(&ok);
        return ok && ms >= 0 && ms <= 3600 * 1000;
    }
    if (startsWith(mode, "status:")) {
        const int code = mode.mid(7).toInt(&ok);
        return ok && code >= 100 && code <= 599;
    }
    return false;
}

bool FaultTable::set(const QString& endpoint, const QString& mode, int count) {
    // "none" or an empty mode removes the fault; count 0 is refused, and any negative count means
    // unlimited (-1).
    if (mode == QLatin1String("none") || mode.isEmpty()) {
        m_faults.remove(endpoint);
        return true;
    }
    if (!isValid(mode) || count == 0)
        return false;
    m_faults.insert(endpoint, {mode, count < 0 ? -1 : count});
    return true;
}

QString FaultTable::take(const QString& endpoint) {
    auto it = m_faults.find(endpoint);
    if (it == m_faults.end())
        return {};
    const QString mode = it->mode;
    // Example: count 2 serves the mode twice, removing it on the second take; the third take gives
    // empty. -1 never counts down.
    if (it->remaining > 0 && --it->remaining == 0)
        m_faults.erase(it);
    return mode;
}

bool FaultTable::processesRequest(const QString& mode) {
    // True for delay, closeafter, resetafter, huge and garbage; false for noanswer, reset, status
    // and reply.
    return startsWith(mode, "delay:") || mode == QLatin1String("closeafter") ||
           mode == QLatin1String("resetafter") || startsWith(mode, "huge:") ||
           mode == QLatin1String("garbage");
}

void FaultTable::apply(const QString& mode, HttpReply* reply) {
    if (mode == QLatin1String("noanswer")) {
        reply->action = HttpReply::Action::NoAnswer;
    } else if (mode == QLatin1String("reset") || mode == QLatin1String("resetafter")) {
        // reset and resetafter differ only in processesRequest; here both set Reset.
        reply->action = HttpReply::Action::Reset;
    } else if (mode == QLatin1String("closeafter")) {
        // closeafter and delay keep the reply's status and body and change only its action or
        // delay.
        reply->action = HttpReply::Action::Close;
    } else if (startsWith(mode, "huge:")) {
        *reply = HttpReply::bytes(200, QByteArray(mode.mid(5).toLongLong(), 'x'),
                                  "text/plain; charset=windows-1252");
    } else if (mode == QLatin1String("garbage")) {
        // garbage replaces the reply with this fixed byte string, without its terminating NUL.
        static const char raw[] = "Ihre SMS\x07 wurde erfolgreich an das Gateway \xfc"
                                  "bermittelt.\x00\x01\x7f;Fehler\x0c\x08 im\x1a Text\x1b[2J";
        *reply =
            HttpReply::bytes(200, QByteArray(raw, int(sizeof raw) - 1), "text/plain; charset=windows-1252");
    } else if (startsWith(mode, "delay:")) {
        reply->delayMs = mode.mid(6).toInt();
    } else if (startsWith(mode, "status:")) {
        const int code = mode.mid(7).toInt();
        *reply = HttpReply::text(
            code, QStringLiteral("Fehler %1: Der Dienst steht vorübergehend nicht zur Verfügung.").arg(code));
    } else if (startsWith(mode, "reply:")) {
        *reply = HttpReply::text(200, mode.mid(6));
    }
}
