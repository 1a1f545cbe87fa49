/*
 * Loads Qt's German translation from Qt's translations folder and installs it on the application;
 * on failure a debug line names the folder.
 */
#include "platform/base/QtGermanTexts.h"

#include "platform/base/LogCategories.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool QtGermanTexts::install(QCoreApplication& app) {
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt_de" bundles qtbase_de and the other modules' German files.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qt"),
                          QStringLiteral("_"), dir)) {
        qCDebug(lcStart).noquote() << "Keine deutsche Qt-Übersetzung in" << dir;
        // Deleted at once on failure; on success the application, its parent, keeps it.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}
