#include "ui/bulk/frmMultiSMSLog.h"

#include "bulk/BulkRun.h"
#include "gateway/GatewayReply.h"
#include "ui/bulk/mAni2.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
constexpr int kAnimationClip = 101;
} // namespace

frmMultiSMSLog::frmMultiSMSLog(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmMultiSMSLog"));
    setWindowTitle(BulkRun::kProgressCaption);
    setModal(false);
    buildUi();
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &frmMultiSMSLog::refreshNow);
}

void frmMultiSMSLog::buildUi() {
    auto* layout = new QVBoxLayout(this);
    ani = new QLabel(this);
    ani->setObjectName(QStringLiteral("ani"));
    ani->setAlignment(Qt::AlignCenter);
    ani->setMinimumHeight(44);
    pBar = new QProgressBar(this);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setTextVisible(false);
    lblSend = new QLabel(this);
    lblSend->setObjectName(QStringLiteral("lblSend"));
    lblLog = new QLabel(QStringLiteral("Nachrichten vom Gateway"), this);
    txtLog = new QPlainTextEdit(this);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setReadOnly(true);
    txtLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Lines are only ever put in front; an undo record of each would grow without bound.
    txtLog->setUndoRedoEnabled(false);
    cmdClose = new QPushButton(BulkRun::kCancelButton, this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdClose, &QPushButton::clicked, this, &frmMultiSMSLog::onCloseClicked);

    layout->addWidget(ani);
    layout->addWidget(pBar);
    layout->addWidget(lblSend);
    layout->addWidget(lblLog);
    layout->addWidget(txtLog, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cmdClose);
    layout->addLayout(row);
    setFixedSize(420, 330);
}

void frmMultiSMSLog::startRun(int entryCount) {
    m_running = true;
    m_refresh.stop();
    m_pending.clear();
    m_pendingLines = 0;
    cmdClose->setText(BulkRun::kCancelButton);
    txtLog->clear();
    m_cancelSend = false;
    m_status.clear();
    lblSend->clear();
    pBar->setMinimum(0);
    pBar->setMaximum(entryCount + 3);
    m_progress = pBar->minimum();
    pBar->setValue(m_progress);
    if (!isVisible()) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    mAni2::startAnimation(ani, kAnimationClip);
}

void frmMultiSMSLog::setProgress(int value) {
    m_progress = qBound(pBar->minimum(), value, pBar->maximum());
    scheduleRefresh();
}

void frmMultiSMSLog::setStatus(const QString& text) {
    m_status = text;
    scheduleRefresh();
    emit statusChanged(text);
}

void frmMultiSMSLog::finishRun() {
    m_progress = pBar->maximum();
    cmdClose->setText(BulkRun::kCloseButton);
    setStatus(BulkRun::kFinished);
    refreshNow();
    mAni2::stopAnimation(ani);
    m_running = false;
}

void frmMultiSMSLog::scheduleRefresh() {
    if (!m_refresh.isActive())
        m_refresh.start();
}

void frmMultiSMSLog::refreshNow() {
    m_refresh.stop();
    if (lblSend->text() != m_status)
        lblSend->setText(m_status);
    pBar->setValue(m_progress);
    if (m_pending.isEmpty())
        return;
    // One insertion at the document's start for all waiting lines: it touches only the new
    // blocks, however long the log already is.
    QString plain = pendingText();
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_pending.clear();
    m_pendingLines = 0;
    QTextCursor cursor(txtLog->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(plain);
    txtLog->verticalScrollBar()->setValue(0);
}

// The waiting texts as they will stand at the top: the newest first.
QString frmMultiSMSLog::pendingText() const {
    QString text;
    for (auto it = m_pending.crbegin(); it != m_pending.crend(); ++it)
        text += *it;
    return text;
}

void frmMultiSMSLog::prependMessage(const QString& message) {
    // Local time and the locale's formats are looked up once a second, not for every line of a
    // fast run: each local-time look-up asks the C library for the time zone again.
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    if (second != m_stampSecond) {
        m_stampSecond = second;
        m_stamp = GatewayReply::logTimestamp(QDateTime::fromSecsSinceEpoch(second));
    }
    prependText(GatewayReply::bulkLogLine(m_stamp, message));
}

void frmMultiSMSLog::prependText(const QString& text) {
    m_pending.append(text);
    m_pendingLines += int(text.count(QLatin1Char('\n')));
    scheduleRefresh();
}

QString frmMultiSMSLog::logText() const {
    QString text = txtLog->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return pendingText() + text;
}

int frmMultiSMSLog::logLineCount() const {
    const int blocks = txtLog->document()->blockCount();
    return m_pendingLines + (txtLog->document()->isEmpty() ? 0 : blocks - 1);
}

void frmMultiSMSLog::onCloseClicked() {
    if (cmdClose->text() == BulkRun::kCancelButton) {
        m_cancelSend = true;
        prependText(BulkRun::kCancelledLogLine);
        emit cancelRequested();
        return;
    }
    dismiss();
}

// Hidden while the main window lives (the next run shows it again); once orphaned it closes
// for good, so the application sees its last window go.
void frmMultiSMSLog::dismiss() {
    if (m_orphaned)
        QDialog::reject();
    else
        hide();
}

void frmMultiSMSLog::orphan() {
    m_orphaned = true;
    setAttribute(Qt::WA_DeleteOnClose);
    if (isHidden())
        deleteLater();
}

// The user cannot close the window while a run is going (it has no close box); a close the
// program asks for (the session ends, the application quits) is never refused.
void frmMultiSMSLog::closeEvent(QCloseEvent* event) {
    if (m_running && event->spontaneous()) {
        event->ignore();
        return;
    }
    event->accept();
}

// Escape is no way out of a running run; afterwards it closes like "Schliessen".
void frmMultiSMSLog::reject() {
    if (!m_running)
        dismiss();
}
