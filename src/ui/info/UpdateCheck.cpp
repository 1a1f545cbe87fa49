/*
 * Asks the version service once at start-up and compares its answer with the client's own number,
 * emitting finished() with the result. Every failure shows the connection window first. A retry
 * after an empty or failed answer asks again, while a refusal by the server or an unreadable
 * answer ends with finished(false). Choosing to exit runs the exit action and no finished()
 * follows, nor does one when the program is already terminating. The static helpers start the
 * updater from the program folder and choose notice texts by how that folder is managed.
 */
#include "ui/info/UpdateCheck.h"

#include "core/Branding.h"
#include "core/QuitGate.h"
#include "core/VersionNumber.h"
#include "core/mUrls.h"
#include "core/tools.h"
#include "net/FetchRequest.h"
#include "net/HttpClient.h"
#include "platform/base/LogCategories.h"
#include "platform/base/ProgramFolder.h"
#include "platform/gui/Prompter.h"
#include "ui/info/frmNoInternet.h"

#include <QDir>
#include <QProcess>
#include <cstdlib>

UpdateCheck::UpdateCheck(HttpClient* client, QWidget* mainWindow, QObject* parent)
    : QObject(parent), m_client(client), m_main(mainWindow), m_own(VersionNumber::ownNumber()),
      m_url(mUrls::instance().CheckVersion()), m_exit([] { std::_Exit(0); }) {}

bool UpdateCheck::holdInConnectionWindow() {
    // While the program is terminating, no window is shown and the caller emits nothing.
    if (QuitGate::terminating())
        return false;
    // Counted before the dialog opens, so each window shown is counted even when the user exits.
    ++m_windowsShown;
    frmNoInternet window(m_main);
    window.setSettingsAction(m_settings);
    const QPointer<UpdateCheck> self(this);
    const int choice = Prompter::instance().execDialog(&window);
    // The window that owns this check may have gone while the dialog was open.
    if (!self)
        return false;
    // Any choice other than Exit lets the caller go on.
    if (choice != frmNoInternet::Exit)
        return true;
    m_exitChosen = true;
    m_exit();
    return false;
}

void UpdateCheck::start() {
    ask();
}

void UpdateCheck::ask() {
    FetchRequest* request = m_client->get(m_url);
    connect(request, &FetchRequest::finished, this, &UpdateCheck::onAnswer);
}

void UpdateCheck::onAnswer(const FetchResult& result) {
    if (!result.ok && result.status > 0) {
        // The server is there but refused the question: no answer will come by waiting.
        if (holdInConnectionWindow())
            emit finished(false);
        return;
    }
    // A failure without an HTTP status also ends up here as an empty answer, so it leads to
    // another question after the window.
    const QString answer = result.ok ? result.text().trimmed() : QString();
    if (answer.isEmpty()) {
        if (holdInConnectionWindow())
            ask();
        return;
    }
    qint32 remote = 0;
    if (!VersionNumber::parseServerText(answer, &remote)) {
        if (holdInConnectionWindow())
            emit finished(false);
        return;
    }
    // For example, own 300 and remote 301 give true, while equal numbers give false.
    const bool newer = m_own < remote;
    qCDebug(lcUpdate).noquote() << "Versionsnummer eigene" << m_own << "des Dienstes" << remote
                                << "- Update-Hinweis:" << (newer ? "ja" : "nein");
    emit finished(newer);
}

QString UpdateCheck::updaterPath() {
    return QDir(tools::programDir()).filePath(mUrls::instance().UpdaterName());
}

bool UpdateCheck::startUpdater(QWidget* parent) {
    const QString path = updaterPath();
    const QString product = Branding::productName();
    // Where the user may not write, the updater could only fail at the swap; say so at once.
    switch (ProgramFolder::check(tools::programDir())) {
    case ProgramFolder::Access::Writable:
        break;
    case ProgramFolder::Access::PackageManaged:
        Prompter::instance().message(parent, Prompter::Icon::Information, product,
                                     ProgramFolder::packageManagerText(), QMessageBox::Ok);
        return false;
    case ProgramFolder::Access::ReadOnly:
        Prompter::instance().message(parent, Prompter::Icon::Information, product,
                                     ProgramFolder::readOnlyText(tools::programDir()), QMessageBox::Ok);
        return false;
    }
    if (!tools::fileExists(path)) {
        Prompter::instance().message(parent, Prompter::Icon::Critical, product,
                                     QStringLiteral("Das Updateprogramm wurde nicht gefunden:") +
                                         QStringLiteral("\r\n") + QDir::toNativeSeparators(path) +
                                         QStringLiteral("\r\n\r\nBitte installieren Sie ") + product +
                                         QStringLiteral(" neu, um das Update zu erhalten."),
                                     QMessageBox::Ok);
        return false;
    }
    // Started with no arguments and the program folder as working directory, detached from this
    // process.
    if (!QProcess::startDetached(path, {}, tools::programDir())) {
        Prompter::instance().message(parent, Prompter::Icon::Critical, product,
                                     QStringLiteral("Das Updateprogramm konnte nicht gestartet werden:") +
                                         QStringLiteral("\r\n") + QDir::toNativeSeparators(path),
                                     QMessageBox::Ok);
        return false;
    }
    return true;
}

QString UpdateCheck::noticeText() {
    // Package-managed installs are pointed to their package manager instead of the updater.
    if (ProgramFolder::check(tools::programDir()) == ProgramFolder::Access::PackageManaged)
        return QStringLiteral("Es gibt eine neue Version. Sie erhalten sie über die Paketverwaltung.");
    return QStringLiteral("Es gibt eine neue Version. Zum Update bitte hier klicken.");
}

QString UpdateCheck::tipTitle() {
    return QStringLiteral("Neues Update verfügbar");
}

QString UpdateCheck::tipText() {
    if (ProgramFolder::check(tools::programDir()) == ProgramFolder::Access::PackageManaged)
        return QStringLiteral("Die neue Version erhalten Sie über die Paketverwaltung Ihres Systems.");
    return QStringLiteral("Klicken Sie hier um das neuste Update aus dem Internet herunterzuladen.");
}
