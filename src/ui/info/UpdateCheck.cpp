#include "ui/info/UpdateCheck.h"

#include "core/Branding.h"
#include "core/VersionNumber.h"
#include "core/mUrls.h"
#include "core/tools.h"
#include "net/HttpClient.h"
#include "platform/base/LogCategories.h"
#include "platform/base/ProgramFolder.h"
#include "platform/gui/Prompter.h"
#include "ui/info/frmNoInternet.h"

#include <QDir>
#include <QProcess>
#include <cstdlib>

UpdateCheck::UpdateCheck(HttpClient* client, QWidget* mainWindow)
    : m_client(client), m_main(mainWindow), m_own(VersionNumber::ownNumber()),
      m_url(mUrls::instance().CheckVersion()), m_exit([] { std::_Exit(0); }) {}

bool UpdateCheck::holdInConnectionWindow() {
    ++m_windowsShown;
    frmNoInternet window(m_main);
    window.setSettingsAction(m_settings);
    if (Prompter::instance().execDialog(&window) != frmNoInternet::Exit)
        return true;
    m_exitChosen = true;
    m_exit();
    return false;
}

bool UpdateCheck::run() {
    const qint32 own = m_own;
    QString answer;
    for (;;) {
        const HttpClient::FetchResult result = m_client->fetch(m_url);
        if (!result.ok && result.status > 0) {
            // The server is there but refused the question: no answer will come by waiting.
            holdInConnectionWindow();
            return false;
        }
        answer = result.ok ? result.text().trimmed() : QString();
        if (!answer.isEmpty())
            break;
        if (!holdInConnectionWindow())
            return false;
    }

    qint32 remote = 0;
    if (!VersionNumber::parseServerText(answer, &remote)) {
        holdInConnectionWindow();
        return false;
    }
    const bool newer = own < remote;
    qCDebug(lcUpdate).noquote() << "Versionsnummer eigene" << own << "des Dienstes" << remote
                                << "- Update-Hinweis:" << (newer ? "ja" : "nein");
    return newer;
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
