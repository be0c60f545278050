#include "phone/audio/SoundChoices.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

namespace {

const QList<AudioDevice> outputs{{QStringLiteral("desk_speaker"), QStringLiteral("Desk Speakers")},
                                 {QStringLiteral("usb_headset"), QStringLiteral("USB Headset")}};

QStringList rows(const QList<PopUpChoice> &choices)
{
    QStringList list;
    for (const PopUpChoice &choice : choices)
        list << (choice.section ? *choice.section + u": "_qs : QString()) + choice.value.toString() + u'='
                + choice.title;
    return list;
}

} // namespace

/// The audio pop-ups' choices and how their values map to the stored choice.
class TestSoundChoices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deviceLists()
    {
        QCOMPARE(rows(SoundChoices::devices(outputs, QStringLiteral("System default"))),
                 (QStringList{u"=System default"_qs, u"desk_speaker=Desk Speakers"_qs, u"usb_headset=USB Headset"_qs}));
        QCOMPARE(rows(SoundChoices::devices({}, QStringLiteral("System default"))), QStringList{u"=System default"_qs});
        QCOMPARE(rows(SoundChoices::ringOutputs(outputs)),
                 (QStringList{u"same=Same as speaker"_qs, u"=System default"_qs, u"desk_speaker=Desk Speakers"_qs,
                              u"usb_headset=USB Headset"_qs}));
        QCOMPARE(rows(SoundChoices::ringtones()),
                 (QStringList{u"Rings: front-desk=Front Desk"_qs, u"Rings: landline=Landline"_qs,
                              u"Rings: retro-digital=Retro Digital"_qs, u"Rings: rotary=Rotary"_qs,
                              u"Chimes: crystal=Crystal"_qs, u"Chimes: halo=Halo"_qs, u"Chimes: bellhop=Bellhop"_qs,
                              u"Chimes: breeze=Breeze"_qs, u"Melodies: pocket=Pocket"_qs, u"Melodies: aero=Aero"_qs,
                              u"Melodies: neon=Neon"_qs, u"Melodies: southwinds=Southwinds"_qs}));
    }

    void shownValues_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("ring");
        QTest::newRow("nothing chosen") << std::optional<QString>() << QString() << u"same"_qs;
        QTest::newRow("the system default") << std::optional(QString()) << QString() << QString();
        QTest::newRow("a listed device") << std::optional(u"usb_headset"_qs) << u"usb_headset"_qs << u"usb_headset"_qs;
        QTest::newRow("a device not connected now") << std::optional(u"old_dock"_qs) << QString() << QString();
    }

    void shownValues()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, device);
        QFETCH(QString, ring);
        QCOMPARE(SoundChoices::deviceValue(outputs, stored), device);
        QCOMPARE(SoundChoices::ringValue(outputs, stored), ring);
    }

    void chosenValues()
    {
        QCOMPARE(SoundChoices::chosenDevice(QString()), std::nullopt);
        QCOMPARE(SoundChoices::chosenDevice(u"usb_headset"_qs), std::optional(u"usb_headset"_qs));
        // "Same as speaker" is stored as no ring setting, never as the text "same".
        QCOMPARE(SoundChoices::ringSetting(u"same"_qs), std::nullopt);
        QCOMPARE(SoundChoices::ringSetting(QString()), std::optional(QString()));
        QCOMPARE(SoundChoices::ringSetting(u"desk_speaker"_qs), std::optional(u"desk_speaker"_qs));
        QCOMPARE(SoundChoices::ringtoneValue(std::nullopt), u"front-desk"_qs);
        QCOMPARE(SoundChoices::ringtoneValue(u"neon"_qs), u"neon"_qs);
    }
};

OSTRANE_TEST_MAIN(TestSoundChoices)
#include "tst_SoundChoices.moc"
