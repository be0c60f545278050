/*
 * Checks how the user's audio choice survives storage and how a ringtone id is looked up. The
 * storage tests put raw values or a saved AudioChoice into QSettings under the key for the
 * namespace and read them back; unusable content has to load as an empty choice. The lookup tests
 * read the built-in catalogue and touch no settings.
 */
#include "calling/audio/AudioChoice.h"
#include "calling/audio/Ringtone.h"
#include "support/TestRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace ostrane;

namespace {
const QString ns = QStringLiteral("app.ostrane.test");
}

class TestAudioChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The settings outlast a test, so without this a value saved in one row would be loaded by the
    // next, and "nothing stored" would depend on the order of the rows.
    void init() { QSettings().clear(); }
    void load_data();
    void load();
    void saveWritesOnlyPresentFields();
    void ringtoneLookup_data();
    void ringtoneLookup();
    void catalogueIsInOrder();
};

void TestAudioChoice::load_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<AudioChoice>("expected");
    QTest::newRow("nothing stored") << QVariant() << AudioChoice{};
    // Unknown keys such as "extra" are ignored and do not invalidate the rest.
    QTest::newRow("ringtone only") << QVariant(QByteArray(R"({"ringtone":"halo","extra":1})"))
                                   << AudioChoice{{}, {}, {}, u"halo"_qs};
    QTest::newRow("not JSON") << QVariant(QByteArray("halo")) << AudioChoice{};
    // A field of the wrong type discards the whole record, including the ringtone beside it that
    // is valid on its own.
    QTest::newRow("number for input") << QVariant(QByteArray(R"({"input":3,"ringtone":"halo"})")) << AudioChoice{};
    QTest::newRow("a list") << QVariant(QByteArray(R"(["halo"])")) << AudioChoice{};
    QTest::newRow("text, not bytes") << QVariant(u"{}"_qs) << AudioChoice{};
}

void TestAudioChoice::load()
{
    QFETCH(QVariant, stored);
    QFETCH(AudioChoice, expected);
    QSettings settings;
    if (stored.isValid())
        settings.setValue(AudioChoice::settingsKey(ns), stored);
    QCOMPARE(AudioChoice::load(settings, ns), expected);
}

void TestAudioChoice::saveWritesOnlyPresentFields()
{
    QCOMPARE(AudioChoice::settingsKey(ns), u"app.ostrane.test.calling.audio-choice"_qs);
    {
        // The inner scope ends the life of this object before the value is read again through
        // another one below.
        QSettings settings;
        AudioChoice{}.save(settings, ns);
        QCOMPARE(settings.value(AudioChoice::settingsKey(ns)).toByteArray(), QByteArray("{}"));

        // "Same as output" is stored as an absent ring; the same id is stored as itself.
        AudioChoice sameDevice{{}, u"spk"_qs, u"spk"_qs, {}};
        sameDevice.save(settings, ns);
        AudioChoice choice = AudioChoice::load(settings, ns);
        QCOMPARE(choice, sameDevice);
        choice = AudioChoice{{}, {}, u"spk"_qs, {}};
        choice.save(settings, ns);
    }
    QSettings reopened; // written through to the file
    const QByteArray bytes = reopened.value(AudioChoice::settingsKey(ns)).toByteArray();
    // Parsed objects are compared, not bytes, so spacing is free. The whole object has to match,
    // which proves that the three unset fields left no key behind.
    QCOMPARE(QJsonDocument::fromJson(bytes).object(), (QJsonObject{{u"ring"_qs, u"spk"_qs}}));
}

void TestAudioChoice::ringtoneLookup_data()
{
    QTest::addColumn<std::optional<QString>>("id");
    QTest::addColumn<QString>("found");
    // No id and an id that is not in the catalogue both end at front-desk, so find() has a
    // ringtone to return in either case. "Halo" is unknown because the comparison is exact.
    QTest::newRow("none") << std::optional<QString>() << "front-desk";
    QTest::newRow("case matters") << std::optional(u"Halo"_qs) << "front-desk";
    QTest::newRow("halo") << std::optional(u"halo"_qs) << "halo";
    QTest::newRow("last") << std::optional(u"southwinds"_qs) << "southwinds";
}

void TestAudioChoice::ringtoneLookup()
{
    QFETCH(std::optional<QString>, id);
    QFETCH(QString, found);
    QCOMPARE(Ringtone::find(id).id, found);
}

void TestAudioChoice::catalogueIsInOrder()
{
    const auto &all = Ringtone::catalogue();
    // The count, the last entry and the third one are pinned, so adding or moving a ringtone means
    // changing these lines too.
    QCOMPARE(all.size(), 12);
    QCOMPARE(all.last(), (Ringtone{u"southwinds"_qs, u"Southwinds"_qs, Ringtone::Group::melodies}));
    QCOMPARE(all.at(2).name, u"Retro Digital"_qs);
    QStringList names;
    for (const auto group : Ringtone::groups())
        names << Ringtone::groupName(group);
    QCOMPARE(names, (QStringList{u"Rings"_qs, u"Chimes"_qs, u"Melodies"_qs}));
}

OSTRANE_TEST_MAIN(TestAudioChoice)
#include "tst_AudioChoice.moc"
