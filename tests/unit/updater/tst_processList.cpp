#include "platform/base/ProcessList.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Ending the running clients by image name: the program's file name, any case.
class TestProcessList : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // A copy of a system program under a name no other process carries.
    QString program(const QString& source, const QString& stem) {
        const QString path =
            m_dir.filePath(QStringLiteral("%1-%2").arg(stem).arg(QCoreApplication::applicationPid()));
        if (!QFile::exists(path) && !QFile::copy(source, path))
            qFatal("cannot copy %s", qPrintable(source));
        return path;
    }

private slots:
    void endsByImageNameIgnoringCase() {
        const QString client = program(QStringLiteral("/bin/sleep"), QStringLiteral("VelmoraFake"));
        const QString other = program(QStringLiteral("/bin/sleep"), QStringLiteral("Bystander"));
        QProcess first, second, bystander;
        first.start(client, {QStringLiteral("60")});
        second.start(client, {QStringLiteral("60")});
        bystander.start(other, {QStringLiteral("60")});
        QVERIFY(first.waitForStarted() && second.waitForStarted() && bystander.waitForStarted());
        const QString name = QFileInfo(client).fileName();

        const QList<qint64> found = ProcessList::findByImageName(name.toLower());
        QCOMPARE(found.size(), 2);
        QVERIFY(found.contains(first.processId()) && found.contains(second.processId()));

        QCOMPARE(ProcessList::endByImageName(name.toUpper()), 2);
        QVERIFY(first.waitForFinished(3000));
        QVERIFY(second.waitForFinished(3000));
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);
        QCOMPARE(bystander.state(), QProcess::Running);
        QVERIFY(ProcessList::findByImageName(name).isEmpty());
        bystander.kill();
        bystander.waitForFinished();
    }

    // A process that ignores the request to end is ended anyway once the wait is over.
    void killsWhatIgnoresTheRequest() {
        const QString shell = program(QStringLiteral("/bin/sh"), QStringLiteral("Stubborn"));
        QProcess stubborn;
        // Waits on its open stdin: a loop around sleep would fork copies of the shell that count too.
        stubborn.start(shell, {QStringLiteral("-c"), QStringLiteral("trap '' TERM; echo ready; read line")});
        QVERIFY(stubborn.waitForReadyRead(5000));

        QCOMPARE(ProcessList::endByImageName(QFileInfo(shell).fileName(), 200), 1);
        QVERIFY(stubborn.waitForFinished(3000));
    }

    void ownProcessIsNeverListed() {
        const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QVERIFY(ProcessList::findByImageName(self).isEmpty());
        for (const ProcessList::Entry& e : ProcessList::ownProcesses())
            QVERIFY(e.pid != QCoreApplication::applicationPid());
    }
};

QTEST_GUILESS_MAIN(TestProcessList)
#include "tst_processList.moc"
