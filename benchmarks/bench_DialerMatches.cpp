// Budget: one keystroke's match list over a 10,000-entry directory well under 16 ms (a frame),
// so the list filters as the user types. Each case is the store's pool, searched without a
// limit where the limit would stop the scan early (the keypad slot's list of every match), and
// checked for the matches its directory holds (500 of each first name, one number a digit run).
#include "dialer/match/MatchList.h"

#include <QTest>

using namespace ostrane;

class BenchDialerMatches : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keystroke_data();
    void keystroke();

private:
    QList<Dialer::Entry> m_directory;
    QList<Dialer::Entry> m_recents;
    QList<Dialer::Entry> m_groups;
};

void BenchDialerMatches::initTestCase()
{
    static const QStringList first{u"Ann"_qs,   u"Bo"_qs,    u"Cyrus"_qs, u"Dana"_qs,  u"Élodie"_qs,
                                   u"Farah"_qs, u"Greta"_qs, u"Hiro"_qs,  u"Ines"_qs,  u"Jonas"_qs,
                                   u"Kofi"_qs,  u"Lena"_qs,  u"Mateo"_qs, u"Nadia"_qs, u"O'Neil"_qs,
                                   u"Priya"_qs, u"Quinn"_qs, u"Rosa"_qs,  u"Søren"_qs, u"Tomás"_qs};
    static const QStringList last{u"Lee"_qs,    u"Park"_qs, u"Okafor"_qs, u"Müller"_qs,   u"Smith-Jones"_qs,
                                  u"Nguyen"_qs, u"Ray"_qs,  u"Haddad"_qs, u"Kowalski"_qs, u"Silva"_qs};
    for (int i = 0; i < 10000; ++i) {
        const QString name =
            first.at(i % first.size()) + u' ' + last.at((i / first.size()) % last.size()) + u' ' + QString::number(i);
        const QString number = u"+1480"_qs + QString::number(5000000 + i);
        m_directory << Dialer::Entry{.key = u"contact:"_qs + QString::number(i),
                                     .kind = Dialer::Entry::Kind::person,
                                     .number = number,
                                     .name = name,
                                     .title = name,
                                     .detail = u"(480) "_qs + number.mid(5, 3) + u'-' + number.mid(8),
                                     .source = u"Shared"_qs};
    }
    for (int i = 0; i < 50; ++i) {
        const QString number = u"+1602555"_qs + QString::number(1000 + i);
        m_recents << Dialer::Entry{.key = u"recent:"_qs + number.mid(2),
                                   .kind = Dialer::Entry::Kind::recent,
                                   .number = number,
                                   .title = number};
    }
    for (int i = 0; i < 20; ++i) {
        const QString name = u"Group "_qs + QString::number(i);
        m_groups << Dialer::Entry{.key = u"group:6"_qs + QString::number(i),
                                  .kind = Dialer::Entry::Kind::group,
                                  .number = u"6"_qs + QString::number(i),
                                  .name = name,
                                  .title = name};
    }
}

void BenchDialerMatches::keystroke_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("limit");
    QTest::addColumn<qsizetype>("matches");
    const qsizetype all = std::numeric_limits<qsizetype>::max();
    QTest::newRow("one letter, every match") << u"a"_qs << all << qsizetype(500);
    QTest::newRow("a name, every match") << u"nadia"_qs << all << qsizetype(500);
    QTest::newRow("no such name") << u"zzz"_qs << all << qsizetype(0);
    QTest::newRow("keypad digits") << u"6234"_qs << all << qsizetype(501);
    QTest::newRow("digits inside numbers") << u"5001"_qs << all << qsizetype(1001);
    QTest::newRow("one letter, six rows") << u"a"_qs << qsizetype(6) << qsizetype(6);
    // No number holds five ones in a row, so the limit never stops the scan.
    QTest::newRow("no such number, six rows") << u"11111"_qs << qsizetype(6) << qsizetype(0);
}

void BenchDialerMatches::keystroke()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, limit);
    QFETCH(qsizetype, matches);
    QList<Dialer::Entry> found;
    QBENCHMARK {
        found = Dialer::matchEntries(text, m_directory, m_recents, m_groups, limit);
    }
    QCOMPARE(found.size(), matches);
}

QTEST_MAIN(BenchDialerMatches)
#include "bench_DialerMatches.moc"
