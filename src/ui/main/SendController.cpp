#include "ui/main/SendController.h"

#include "core/Branding.h"
#include "core/mOptionen.h"
#include "core/mUrls.h"
#include "drop/XmlDrop.h"
#include "gateway/GatewayReply.h"
#include "gateway/SendRequest.h"
#include "net/HttpClient.h"
#include "platform/gui/Prompter.h"

#include <QApplication>
#include <QWidget>

namespace {
int g_timeoutMs = GatewayReply::kTimeoutMs;
} // namespace

void SendController::setTimeoutMsForTests(int ms) {
    g_timeoutMs = ms > 0 ? ms : GatewayReply::kTimeoutMs;
}
int SendController::timeoutMs() {
    return g_timeoutMs;
}

SendController::SendController(QWidget* window, QObject* parent)
    : QObject(parent), m_window(window), m_iNet(new HttpClient(this)) {
    m_iNet->setObjectName(QStringLiteral("iNet"));
    m_timeout.setObjectName(QStringLiteral("tm"));
    connect(m_iNet, &HttpClient::stateChanged, this, &SendController::onStateChanged);
    connect(&m_timeout, &QTimer::timeout, this, &SendController::onTimeout);
}

SendController::~SendController() = default;

void SendController::applyProxy(int accessType, const QString& proxy) {
    m_iNet->setAccessType(accessType);
    m_iNet->setProxy(proxy);
}

void SendController::beginAction(const QString& password, int expectedDrops) {
    if (m_depth > 0)
        m_interrupted.append({m_password, m_job, m_bulkMode, m_privat, m_public, m_dropConfirmation});
    ++m_depth;
    m_password = password;
    m_dropConfirmation.start(expectedDrops);
}

void SendController::endAction() {
    m_password.clear();
    if (m_depth > 0)
        --m_depth;
    if (m_depth > 0 && !m_interrupted.isEmpty()) {
        const ActionState outer = m_interrupted.takeLast();
        m_password = outer.password;
        m_job = outer.job;
        m_bulkMode = outer.bulkMode;
        m_privat = outer.privat;
        m_public = outer.isPublic;
        m_dropConfirmation = outer.dropConfirmation;
    }
}

void SendController::setPhonebookFlags(bool bulkMode, bool privatChecked, bool publicChecked) {
    m_bulkMode = bulkMode;
    m_privat = privatChecked;
    m_public = publicChecked;
}

bool SendController::sendMessage(const QString& number, const QString& text, const QString& name) {
    const SendOptions options = SendOptions::from(mOptionen::instance());
    const QStringList parts = SendRequest::requestTexts(text, options);
    for (const QString& part : parts) {
        if (!postRequest(number, part, name))
            return false;
    }
    return true;
}

bool SendController::postRequest(const QString& number, const QString& text, const QString& name) {
    cOptionen& o = mOptionen::instance();
    if (o.xmlIsServerUsed()) {
        const bool written = writeDrop(number, text);
        setBusyPointer(false);
        return written;
    }

    const SendOptions options = SendOptions::from(o);
    if (SendRequest::needsSenderQuestion(options)) {
        const auto answer = Prompter::instance().message(
            m_window, Prompter::Icon::Question, SendRequest::kSenderQuestionTitle,
            SendRequest::kSenderQuestion, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes) {
            setBusyPointer(false);
            return true;
        }
    }

    SendRequestFields f;
    f.options = options;
    f.password = m_password;
    f.recipientNumber = number;
    f.recipientName = name;
    f.bulkMode = m_bulkMode;
    f.privatChecked = m_privat;
    f.publicChecked = m_public;
    f.version = SendRequest::clientVersionText();
    f.text = text;
    f.productName = Branding::productName();
    f.job = m_job;
    const QByteArray body = SendRequest::body(f);
    const QString url =
        SendRequest::endpoint(mUrls::instance().SendSMS(), mUrls::instance().CronSMS(), m_job.has_value());

    // One request at a time; the window stays usable while an earlier one is under way.
    while (m_iNet->isBusy())
        m_iNet->waitUntilFree();
    m_iNet->post(url, body, QByteArray(SendRequest::kContentTypeHeader));
    return true;
}

void SendController::onStateChanged(int state) {
    if (state != GatewayReply::kStateCompleted)
        return; // an error shows nothing; a single send ends with the time-out notice
    QString body;
    for (;;) {
        const QString chunk = m_iNet->getChunk(1024);
        if (chunk.isEmpty())
            break;
        body += chunk;
        QApplication::processEvents();
    }
    emit replyReceived(GatewayReply::splitMessages(body));
}

void SendController::startTimeout() {
    m_timeout.start(g_timeoutMs);
}

void SendController::stopTimeout() {
    m_timeout.stop();
}

void SendController::onTimeout() {
    // Local-server mode never hears from the gateway; the clock keeps running unheard.
    if (mOptionen::instance().xmlIsServerUsed())
        return;
    setBusyPointer(false);
    m_timeout.stop();
    emit timedOut();
}

void SendController::setBusyPointer(bool busy) {
    m_busyPointer = busy;
    if (!m_window)
        return;
    if (busy)
        m_window->setCursor(Qt::WaitCursor);
    else
        m_window->unsetCursor();
}

bool SendController::writeDrop(const QString& number, const QString& text) {
    const cOptionen& o = mOptionen::instance();
    const DropConfirmation::Variant variant =
        DropConfirmation::variant(o.XmlPfad(), o.xmlSingleUser(), o.xmlGroupUser());
    DropMessage message;
    message.recipientNumber = number;
    message.sender = o.Absenderkennung();
    message.text = text;
    message.productName = Branding::productName();
    message.version = SendRequest::clientVersionText();

    XmlDrop::WriteResult result;
    result.ok = true;
    if (variant == DropConfirmation::Variant::Single)
        result = XmlDrop::writeSingleDrop(o.XmlPfad(), {o.Username(), m_password, o.xmlUser()}, message);
    else if (variant == DropConfirmation::Variant::Group)
        result = XmlDrop::writeGroupDrop(o.XmlPfad(), {o.xmlGroup(), o.xmlUser(), o.xmlSecretKey()}, message);
    if (!result.ok) {
        // A message that never reached the folder must not look sent; the action ends here.
        Prompter::instance().message(m_window, Prompter::Icon::Critical, Branding::productName(),
                                     DropConfirmation::failureText(result.error));
        return false;
    }
    if (m_dropConfirmation.partDone())
        Prompter::instance().message(m_window, Prompter::Icon::NoIcon, Branding::productName(),
                                     DropConfirmation::text(variant));
    return true;
}
