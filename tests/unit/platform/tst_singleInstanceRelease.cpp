#include "platform/base/SingleInstance.h"

#include <QTemporaryDir>
#include <QtTest>

// A client that gives up its claim while it lingers (a request still on the wire after its last
// window closed) must not keep a new start from opening.
class tst_singleInstanceRelease : public QObject {
    Q_OBJECT
private slots:
    void newStartIsFirstOnceReleased();
};

void tst_singleInstanceRelease::newStartIsFirstOnceReleased() {
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString key = runtime.filePath(QStringLiteral("settings"));
    SingleInstance lingering(key);
    QCOMPARE(lingering.claim(), SingleInstance::Claim::First);
    QVERIFY(QFile::exists(lingering.socketPath()));

    lingering.release();
    QVERIFY(!QFile::exists(lingering.socketPath()));
    SingleInstance next(key);
    QCOMPARE(next.claim(), SingleInstance::Claim::First);
    lingering.release(); // again: nothing of the new start's is touched
    QVERIFY(QFile::exists(next.socketPath()));
}

QTEST_GUILESS_MAIN(tst_singleInstanceRelease)
#include "tst_singleInstanceRelease.moc"
