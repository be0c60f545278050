/*
 * Checks how update verdicts and service notices are read from reply headers, and how they are
 * held afterwards. Reading is a plain function of the headers, while AppUpdate keeps the current
 * verdict, signals changes and stores the verdict in the settings together with the build it was
 * given for. The storage tests share one settings file and run in the order of their declaration,
 * so what one test writes is still there for the next.
 */
#include "foundation/api/AppBuild.h"
#include "foundation/api/AppUpdate.h"
#include "foundation/api/ServiceStatus.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ostrane;
using Strength = AppUpdate::Strength;
using Verdict = AppUpdate::Verdict;

class TestAppUpdate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void appBuildRule_data();
    void appBuildRule();
    void readVerdict_data();
    void readVerdict();
    void readNotice_data();
    void readNotice();
    void applyStoresOncePerChange();
    void keptVerdictBelongsToItsBuild();
    void laterHidesOnlyRecommended();
    void serviceWordsNotifyOnChange();

private:
    // Each call opens a new QSettings on the same file and hands it to the caller, which lets a
    // second AppUpdate stand in for a restarted app. The INI file in a temporary directory keeps
    // the tests out of the user's own settings.
    std::unique_ptr<QSettings> settings() const
    {
        return std::make_unique<QSettings>(m_dir.filePath(u"defaults.ini"_qs), QSettings::IniFormat);
    }
    QTemporaryDir m_dir;
};

void TestAppUpdate::appBuildRule_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<std::optional<QString>>("build");
    QTest::newRow("1") << u"1"_qs << std::optional<QString>(u"mac/1"_qs);
    // This is 2 to the power of 32, one more than an unsigned 32-bit integer holds, and it must
    // come through unchanged. One digit more, as in the eleven-digit row, is refused.
    QTest::newRow("ten digits") << u"4294967296"_qs << std::optional<QString>(u"mac/4294967296"_qs);
    QTest::newRow("0") << u"0"_qs << std::optional<QString>();
    QTest::newRow("leading zero") << u"012"_qs << std::optional<QString>();
    QTest::newRow("eleven digits") << u"12345678901"_qs << std::optional<QString>();
    QTest::newRow("dotted") << u"1.2"_qs << std::optional<QString>();
    // A regular expression ending in a plain $ would accept this, since $ also matches before a
    // final line break.
    QTest::newRow("trailing line break") << u"12\n"_qs << std::optional<QString>();
    QTest::newRow("none") << QString() << std::optional<QString>();
}

void TestAppUpdate::appBuildRule()
{
    QFETCH(QString, version);
    QFETCH(std::optional<QString>, build);
    QCOMPARE(appBuildFrom(version), build);
}

void TestAppUpdate::readVerdict_data()
{
    QTest::addColumn<ReplyHeaders>("headers");
    // An empty optional means the reply says nothing usable about updates. Verdict{} means it says
    // there is none.
    QTest::addColumn<std::optional<Verdict>>("verdict");
    using H = ReplyHeaders::Pairs;

    QTest::newRow("absent") << ReplyHeaders(H{{"X-Service-Status", "Down"}}) << std::optional<Verdict>();
    QTest::newRow("unknown value") << ReplyHeaders(H{{"X-App-Update", "soon"}}) << std::optional<Verdict>();
    QTest::newRow("letter case counts") << ReplyHeaders(H{{"X-App-Update", "Required"}}) << std::optional<Verdict>();
    QTest::newRow("not trimmed") << ReplyHeaders(H{{"X-App-Update", " required"}}) << std::optional<Verdict>();
    // Header names match in any case, although the values do not.
    QTest::newRow("none") << ReplyHeaders(H{{"x-app-update", "none"}}) << std::optional<Verdict>(Verdict{});
    // The note is percent-decoded and trimmed: the leading %20 and the line break go, and the
    // bytes E2 80 A6 become the ellipsis.
    QTest::newRow("note and link") << ReplyHeaders(H{{"X-App-Update", "recommended"},
                                                     {"X-App-Update-Note", "%20Update%20today%E2%80%A6\n"},
                                                     {"x-app-update-link", "https://get.example.com/app?v=2"}})
                                   << std::optional<Verdict>(Verdict{Strength::recommended, u"Update today…"_qs,
                                                                     QUrl(u"https://get.example.com/app?v=2"_qs)});
    // The percent sign is not followed by two hex digits, so the note is dropped, but the strength
    // still counts.
    QTest::newRow("bad escape gives no note")
        << ReplyHeaders(H{{"X-App-Update", "required"}, {"X-App-Update-Note", "100% sure"}})
        << std::optional<Verdict>(Verdict{Strength::required});
    // The escapes are well formed, but the bytes FF FE are not UTF-8.
    QTest::newRow("invalid UTF-8 gives no note")
        << ReplyHeaders(H{{"X-App-Update", "required"}, {"X-App-Update-Note", "%FF%FE"}})
        << std::optional<Verdict>(Verdict{Strength::required});
    // This decodes to two blanks, which count as no note.
    QTest::newRow("blank note") << ReplyHeaders(H{{"X-App-Update", "required"}, {"X-App-Update-Note", "%20 "}})
                                << std::optional<Verdict>(Verdict{Strength::required});
    QTest::newRow("http link dropped") << ReplyHeaders(
        H{{"X-App-Update", "required"}, {"X-App-Update-Link", "http://get.example.com/"}})
                                       << std::optional<Verdict>(Verdict{Strength::required});
    // The scheme is right, but three slashes leave the host empty.
    QTest::newRow("link without host dropped")
        << ReplyHeaders(H{{"X-App-Update", "required"}, {"X-App-Update-Link", "https:///app"}})
        << std::optional<Verdict>(Verdict{Strength::required});
    QTest::newRow("script link dropped") << ReplyHeaders(
        H{{"X-App-Update", "required"}, {"X-App-Update-Link", "javascript:alert(1)"}})
                                         << std::optional<Verdict>(Verdict{Strength::required});
}

void TestAppUpdate::readVerdict()
{
    QFETCH(ReplyHeaders, headers);
    QFETCH(std::optional<Verdict>, verdict);
    QCOMPARE(AppUpdate::readVerdict(headers), verdict);
}

void TestAppUpdate::readNotice_data()
{
    QTest::addColumn<ReplyHeaders>("headers");
    QTest::addColumn<bool>("informs");
    QTest::addColumn<std::optional<QString>>("words");
    using H = ReplyHeaders::Pairs;

    // Without the update header the service header is not considered, so "Down" is not reported.
    QTest::newRow("no update header") << ReplyHeaders(H{{"X-Service-Status", "Down"}}) << false
                                      << std::optional<QString>();
    // The presence of the update header is what counts here: "soon" is no valid verdict, yet the
    // reply still informs.
    QTest::newRow("notice") << ReplyHeaders(H{{"X-App-Update", "soon"}, {"x-service-status", "Maintenance%20at%209"}})
                            << true << std::optional<QString>(u"Maintenance at 9"_qs);
    // Informing without words says that there is no notice, which differs from a reply that says
    // nothing about it.
    QTest::newRow("no notice") << ReplyHeaders(H{{"X-App-Update", "none"}}) << true << std::optional<QString>();
    QTest::newRow("bad escape") << ReplyHeaders(H{{"X-App-Update", "none"}, {"X-Service-Status", "%zz"}}) << true
                                << std::optional<QString>();
}

void TestAppUpdate::readNotice()
{
    QFETCH(ReplyHeaders, headers);
    QFETCH(bool, informs);
    QFETCH(std::optional<QString>, words);
    const ServiceStatus::Reading reading = ServiceStatus::readNotice(headers);
    QCOMPARE(reading.informs, informs);
    QCOMPARE(reading.words, words);
}

void TestAppUpdate::applyStoresOncePerChange()
{
    auto defaults = settings();
    // The pointer is taken before ownership moves into the AppUpdate, and it is valid no longer
    // than the object that owns the settings.
    QSettings *kept = defaults.get();
    AppUpdate update(u"mac/100"_qs, std::move(defaults));
    QSignalSpy changed(&update, &AppUpdate::verdictChanged);

    update.apply(Verdict{});
    QCOMPARE(changed.size(), 0);
    // This relies on no earlier test having written the key to the shared file.
    QVERIFY(!kept->contains(u"appUpdate"_qs)); // equal to the starting verdict: nothing written

    const Verdict recommended{Strength::recommended, u"Update today"_qs, QUrl(u"https://get.example.com/"_qs)};
    update.apply(recommended);
    // Applying an equal verdict again must not signal, hence one change in total.
    update.apply(recommended);
    QCOMPARE(changed.size(), 1);
    // The stored bytes are compared exactly: compact JSON with sorted keys, and the build next to
    // the verdict.
    QCOMPARE(kept->value(u"appUpdate"_qs).toByteArray(),
             QByteArray("{\"build\":\"mac/100\",\"verdict\":{\"link\":\"https://get.example.com/\",\"note\":\"Update "
                        "today\",\"strength\":\"recommended\"}}"));

    update.apply(Verdict{});
    QCOMPARE(update.strength(), Strength::none);
    // Going back to none is a change, so it overwrites the stored verdict. The absent note and
    // link are left out.
    QCOMPARE(kept->value(u"appUpdate"_qs).toByteArray(),
             QByteArray("{\"build\":\"mac/100\",\"verdict\":{\"strength\":\"none\"}}"));
}

void TestAppUpdate::keptVerdictBelongsToItsBuild()
{
    const Verdict required{Strength::required, u"Please update"_qs, std::nullopt};
    {
        // The inner scope destroys this object and its QSettings, which writes pending changes
        // before the next line reads the file.
        AppUpdate first(u"mac/100"_qs, settings());
        first.apply(required);
    }
    QCOMPARE(AppUpdate(u"mac/100"_qs, settings()).verdict(), required);

    // The stored verdict was given for mac/100, so build 101 starts with none.
    AppUpdate newer(u"mac/101"_qs, settings());
    QCOMPARE(newer.verdict(), Verdict{});
    newer.apply(Verdict{});
    QCOMPARE(AppUpdate(u"mac/100"_qs, settings()).verdict(), required); // untouched until a change

    AppUpdate unbuilt(std::nullopt, settings());
    QCOMPARE(unbuilt.verdict(), Verdict{});
    unbuilt.apply(Verdict{Strength::recommended});
    QCOMPARE(unbuilt.strength(), Strength::recommended);
    QCOMPARE(AppUpdate(u"mac/100"_qs, settings()).verdict(), required); // never stored without a build

    // The closing brace is missing. Unreadable stored data must give the starting verdict, and
    // sync() writes it out before the file is opened again.
    auto garbage = settings();
    garbage->setValue(u"appUpdate"_qs, QByteArray("{\"build\":\"mac/100\""));
    garbage->sync();
    QCOMPARE(AppUpdate(u"mac/100"_qs, settings()).verdict(), Verdict{});
}

void TestAppUpdate::laterHidesOnlyRecommended()
{
    // Without a build no stored verdict is taken over, so whatever earlier tests left in the file
    // doesn't matter.
    AppUpdate update(std::nullopt, settings());
    QSignalSpy banner(&update, &AppUpdate::showsBannerChanged);
    update.apply(Verdict{Strength::recommended, u"A"_qs});
    QVERIFY(update.showsBanner());
    update.setLater(true);
    QVERIFY(!update.showsBanner());
    // Later stays in force when another recommended verdict with a new note arrives.
    update.apply(Verdict{Strength::recommended, u"B"_qs});
    QVERIFY(!update.showsBanner());
    update.apply(Verdict{Strength::required});
    QCOMPARE(update.strength(), Strength::required);
    // The banner changed twice: on with "A" and off with setLater. Neither "B" nor the required
    // verdict adds a third signal.
    QCOMPARE(banner.size(), 2);
}

void TestAppUpdate::serviceWordsNotifyOnChange()
{
    ServiceStatus status;
    QSignalSpy changed(&status, &ServiceStatus::wordsChanged);
    status.setWords(u"Down"_qs);
    status.setWords(u"Down"_qs);
    status.setWords(std::nullopt);
    status.setWords(std::nullopt);
    // Four calls make two changes, since repeating the same words or the same absence is silent.
    QCOMPARE(changed.size(), 2);
}

OSTRANE_TEST_MAIN(TestAppUpdate)
#include "tst_AppUpdate.moc"
