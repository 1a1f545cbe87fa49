/*
 * Checks clsMRU, the recently used list, both in memory and in its stored form under the MRU key
 * of ToolRegistry. Entries are kept newest first, duplicates are found without regard to case, and
 * Max caps the length at 4 unless setMax changes it. ReadSettings and StoreSettings move the list
 * to and from values named "1" to "10". init deletes the settings file before each test so that
 * stored values never carry over.
 */
#include "core/ToolRegistry.h"
#include "core/clsMRU.h"

#include <QFile>
#include <QtTest>

using Values = QMap<QString, QString>;

// The recently used list and its stored form.
class tst_mru : public QObject {
    Q_OBJECT
private:
    // Taken from ToolRegistry::kMruKey, so these tests address the same group as clsMRU itself.
    const QString kKey = QString::fromLatin1(ToolRegistry::kMruKey);

    // Add puts each entry in front, so adding {"a","b","c"} with this helper yields c b a.
    static clsMRU listOf(const QStringList& oldestFirst, int max = 10) {
        clsMRU m;
        m.setMax(max);
        for (const QString& e : oldestFirst)
            m.Add(e);
        return m;
    }

private slots:
    void init() { QFile::remove(ToolRegistry::settingsFilePath()); }

    void add_data() {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<int>("max");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("newest first") << QStringList{"a", "b", "c"} << 10 << QStringList{"c", "b", "a"};
        // Adding an entry again moves it to the front instead of storing it twice.
        QTest::newRow("same twice") << QStringList{"Anna;G170-1", "Bert;G171-2", "Anna;G170-1"} << 10
                                    << QStringList{"Anna;G170-1", "Bert;G171-2"};
        // A duplicate that differs only in case moves the existing entry to the front and keeps
        // its first spelling.
        QTest::newRow("case differs, old spelling kept")
            << QStringList{"Anna;G170-1", "Bert;G171-2", "ANNA;g170-1"} << 10
            << QStringList{"Anna;G170-1", "Bert;G171-2"};
        // The eleventh add with max 10 drops "1", the oldest entry.
        QTest::newRow("oldest dropped at max")
            << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"} << 10
            << QStringList{"11", "10", "9", "8", "7", "6", "5", "4", "3", "2"};
        // A max of 0 means setMax is never called, so the default of 4 applies.
        QTest::newRow("default max is four")
            << QStringList{"a", "b", "c", "d", "e"} << 0 << QStringList{"e", "d", "c", "b"};
        QTest::newRow("empty name") << QStringList{";G170-1"} << 10 << QStringList{";G170-1"};
    }
    void add() {
        QFETCH(QStringList, added);
        QFETCH(int, max);
        QFETCH(QStringList, expected);
        clsMRU m;
        QCOMPARE(m.Max(), 4);
        if (max > 0)
            m.setMax(max);
        for (const QString& e : added)
            m.Add(e);
        QCOMPARE(m.entries(), expected);
        QCOMPARE(m.Count(), expected.size());
    }

    // Item, SelectItem and Remove take either a 1-based position, where 1 is the newest, or a name
    // matched without regard to case. Position 0, position 4, an unknown name or position 9 give
    // "" or do nothing.
    void itemRemoveSelect() {
        clsMRU m = listOf({"a", "b", "c"}); // c b a
        QCOMPARE(m.Item(1), QString("c"));
        QCOMPARE(m.Item("B"), QString("b"));
        QCOMPARE(m.Item(4), QString(""));
        QCOMPARE(m.Item(0), QString(""));
        QCOMPARE(m.Item("x"), QString(""));
        // SelectItem(3) moves the third entry, a, to the front: c b a becomes a c b.
        m.SelectItem(3);
        QCOMPARE(m.entries(), (QStringList{"a", "c", "b"}));
        m.SelectItem("B");
        QCOMPARE(m.entries(), (QStringList{"b", "a", "c"}));
        m.Remove("x");
        m.Remove(9);
        QCOMPARE(m.Count(), 3);
        m.Remove(2);
        QCOMPARE(m.entries(), (QStringList{"b", "c"}));
        m.Remove("C");
        QCOMPARE(m.entries(), (QStringList{"b"}));
        m.Clear();
        QCOMPARE(m.Count(), 0);
    }

    // setMax returns false for 0 and for negatives and keeps the old max of 10; lowering it to 2
    // keeps only the two newest entries.
    void setMax() {
        clsMRU m = listOf({"a", "b", "c", "d", "e"}); // e d c b a
        QCOMPARE(m.setMax(0), false);
        QCOMPARE(m.setMax(-3), false);
        QCOMPARE(m.Max(), 10);
        QCOMPARE(m.Count(), 5);
        QCOMPARE(m.setMax(2), true);
        QCOMPARE(m.entries(), (QStringList{"e", "d"}));
    }

    void readSettings_data() {
        QTest::addColumn<Values>("stored");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("gaps") << Values{{"1", "a"}, {"2", "b"}, {"5", "e"}} << QStringList{"a", "b", "e"};
        QTest::newRow("repeated value")
            << Values{{"1", "a"}, {"2", "b"}, {"3", "A"}} << QStringList{"a", "b"};
        QTest::newRow("only 1 to 10") << Values{{"10", "j"}, {"11", "k"}, {"0", "z"}} << QStringList{"j"};
        QTest::newRow("empty store") << Values{} << QStringList{};
    }
    // ReadSettings replaces the list, so "vorher" is gone afterwards. It reads names 1 to 10 in
    // order, skips gaps, drops repeats that differ only in case and ignores names outside that
    // range.
    void readSettings() {
        QFETCH(Values, stored);
        QFETCH(QStringList, expected);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            ToolRegistry::setValue(kKey, it.key(), it.value());
        clsMRU m;
        m.Add("vorher");
        m.ReadSettings();
        QCOMPARE(m.entries(), expected);
    }

    // All six stored values load even though a fresh list has a max of 4.
    void readSettingsIgnoresMax() {
        for (int i = 1; i <= 6; ++i)
            ToolRegistry::setValue(kKey, QString::number(i), QString("e%1").arg(i));
        clsMRU m;
        m.ReadSettings();
        QCOMPARE(m.Count(), 6);
    }

    // StoreSettings writes the entries to names 1..Count with the newest at 1, and leaves stored
    // names beyond Count, such as "3", untouched.
    void storeSettings() {
        ToolRegistry::setValue(kKey, "1", "alt1");
        ToolRegistry::setValue(kKey, "2", "alt2");
        ToolRegistry::setValue(kKey, "3", "alt3");
        clsMRU m = listOf({"x", "y"});
        m.StoreSettings();
        QCOMPARE(ToolRegistry::getValue(kKey, "1"), QString("y"));
        QCOMPARE(ToolRegistry::getValue(kKey, "2"), QString("x"));
        QCOMPARE(ToolRegistry::getValue(kKey, "3"), QString("alt3"));
    }

    // After storing at every one of eleven adds, exactly ten names remain, with "1" newest and
    // "10" the second entry added. Reading them back restores the same order.
    void elevenRecipientsRoundTrip() {
        clsMRU m;
        m.setMax(10);
        for (int i = 1; i <= 11; ++i) {
            m.Add(QString("Name%1;G170-%1").arg(i));
            m.StoreSettings();
        }
        QCOMPARE(ToolRegistry::getValue(kKey, "1"), QString("Name11;G170-11"));
        QCOMPARE(ToolRegistry::getValue(kKey, "10"), QString("Name2;G170-2"));
        QCOMPARE(ToolRegistry::valueNames(kKey).size(), 10);
        clsMRU back;
        back.setMax(10);
        back.ReadSettings();
        QCOMPARE(back.entries(), m.entries());
    }
};

QTEST_GUILESS_MAIN(tst_mru)
#include "tst_mru.moc"
