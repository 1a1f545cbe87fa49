#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTest>

// The control a test reaches by its object name. Every caller goes on to use it, so a missing one
// fails the case by name and ends the run rather than crashing on a null pointer.
template <typename T> T* child(const QObject* parent, const QString& name) {
    T* found = parent->findChild<T*>(name);
    if (!found) {
        const QByteArray what =
            QStringLiteral("no %1 named \"%2\" in %3 \"%4\"")
                .arg(QLatin1String(T::staticMetaObject.className()), name,
                     QLatin1String(parent->metaObject()->className()), parent->objectName())
                .toUtf8();
        QTest::qFail(what.constData(), __FILE__, __LINE__);
        qFatal("%s", what.constData());
    }
    return found;
}
