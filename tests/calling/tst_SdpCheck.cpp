// The test every remote session description passes before webrtcbin sees it, and the direction
// rewrite that stands in for the direction changes webrtcbin cannot make.

#include "calling/mediaroom/peer/SdpCheck.h"
#include "calling/mediaroom/peer/SdpMedia.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

namespace {

/// An offer as our publisher makes it: bundled audio with Opus and a data section.
const QString checkOffer = u"v=0\r\n"
                           "o=- 1 0 IN IP4 0.0.0.0\r\n"
                           "s=-\r\n"
                           "t=0 0\r\n"
                           "a=group:BUNDLE audio0 application1\r\n"
                           "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\n"
                           "a=mid:audio0\r\n"
                           "a=sendonly\r\n"
                           "a=rtpmap:111 opus/48000/2\r\n"
                           "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n"
                           "a=mid:application1\r\n"_qs;

// Works on its own copy, since QString::replace edits in place. It changes each occurrence, and a
// pattern that is not found leaves the text as it was without notice, so the patterns below must
// match checkOffer to the letter.
QString replaced(QString text, const QString &from, const QString &to)
{
    return text.replace(from, to);
}

} // namespace

// The cases start from checkOffer and change it by text replacement, so a result can be traced to
// the detail that was changed. The data-driven slots cover the refusals and the extension id; the
// last two slots compare rewritten descriptions with the expected text, or parse them again to
// read a single section.
class TestSdpCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusal_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("sdp");
        QTest::addColumn<QString>("refusal"); // empty: taken
        // The offer only sends, so the matching answer only receives. The answer rows below are
        // built from this text.
        const QString answer = replaced(checkOffer, u"a=sendonly"_qs, u"a=recvonly"_qs);
        QTest::newRow("answer") << u"answer"_qs << answer << QString();
        QTest::newRow("offer") << u"offer"_qs << checkOffer << QString();
        QTest::newRow("upper-case Opus, no channels")
            << u"offer"_qs << replaced(checkOffer, u"opus/48000/2"_qs, u"OPUS/48000"_qs) << QString();
        // Port 0 is how SDP refuses a media section. For audio that makes the whole answer
        // unusable; the next row shows that the data section may be refused.
        QTest::newRow("answer refuses audio") << u"answer"_qs << replaced(answer, u"m=audio 9"_qs, u"m=audio 0"_qs)
                                              << u"an answer that refuses our audio"_qs;
        QTest::newRow("answer refuses data")
            << u"answer"_qs << replaced(answer, u"m=application 9"_qs, u"m=application 0"_qs) << QString();
        // Cuts the text where the data section begins, leaving one media section against the
        // offer's two.
        QTest::newRow("answer drops a section") << u"answer"_qs << answer.left(answer.indexOf(u"m=application"_qs))
                                                << u"an answer with other media sections than the offer"_qs;
        // The pattern includes "mid:", so the BUNDLE line keeps its audio0 and only the section's
        // own id changes.
        QTest::newRow("answer renames a section") << u"answer"_qs << replaced(answer, u"mid:audio0"_qs, u"mid:x"_qs)
                                                  << u"an answer with other media sections than the offer"_qs;
        // Payload type 111 stays on the media line; only its mapping names another codec, so the
        // codec has to be found through the rtpmap line.
        QTest::newRow("audio without Opus") << u"offer"_qs << replaced(checkOffer, u"opus/48000/2"_qs, u"PCMU/8000"_qs)
                                            << u"audio without the Opus codec"_qs;
        QTest::newRow("Opus at another rate")
            << u"offer"_qs << replaced(checkOffer, u"opus/48000/2"_qs, u"opus/16000"_qs)
            << u"audio without the Opus codec"_qs;
        // Keeps the session lines up to the first media line, so the text is still a description
        // but has no sections.
        QTest::newRow("no media") << u"offer"_qs << checkOffer.left(checkOffer.indexOf(u"m=audio"_qs))
                                  << u"a session description without media"_qs;
        QTest::newRow("not a description") << u"offer"_qs << u"hello"_qs << u"not a session description"_qs;
        QTest::newRow("port not a number")
            << u"offer"_qs << replaced(checkOffer, u"m=audio 9"_qs, u"m=audio x"_qs) << u"a malformed media line"_qs;
        // The port is valid here, but the protocol and the formats after it are gone.
        QTest::newRow("short media line")
            << u"offer"_qs << replaced(checkOffer, u"m=audio 9 UDP/TLS/RTP/SAVPF 111"_qs, u"m=audio 9"_qs)
            << u"a malformed media line"_qs;
        QTest::newRow("no mid") << u"offer"_qs << replaced(checkOffer, u"a=mid:audio0\r\n"_qs, QString())
                                << u"a media section without an id"_qs;
        // The text itself is the one accepted as an answer above; the type alone causes the
        // refusal.
        QTest::newRow("unknown type") << u"pranswer"_qs << answer << u"a session description of unknown type"_qs;
    }

    void refusal()
    {
        QFETCH(QString, type);
        QFETCH(QString, sdp);
        QFETCH(QString, refusal);
        // The offer is passed for offers too, though it is the answer rows that are measured
        // against it. An accepted description gives no value, which becomes the empty string the
        // table uses for "taken".
        QCOMPARE(SdpCheck::refusal(type, sdp, checkOffer).value_or(QString()), refusal);
    }

    void audioLevelExtensionId_data()
    {
        QTest::addColumn<QString>("extmap");
        QTest::addColumn<int>("id");
        const QString level = u" urn:ietf:params:rtp-hdrext:ssrc-audio-level"_qs;
        // An id of 0 stands for no usable extension: absent, of another kind, or not a number.
        QTest::newRow("none") << QString() << 0;
        QTest::newRow("plain") << u"a=extmap:1"_qs + level << 1;
        // The id ends at the slash, so "3/sendonly" gives 3, and the text after the URI must not
        // hide the match.
        QTest::newRow("direction and attributes") << u"a=extmap:3/sendonly"_qs + level + u" vad=on"_qs << 3;
        QTest::newRow("another extension") << u"a=extmap:4 urn:ietf:params:rtp-hdrext:sdes:mid"_qs << 0;
        QTest::newRow("id not a number") << u"a=extmap:x"_qs + level << 0;
    }

    void audioLevelExtensionId()
    {
        QFETCH(QString, extmap);
        QFETCH(int, id);
        // The extmap line goes right after the rtpmap line and so belongs to the audio section,
        // which is section 0 below. The empty row adds no line at all, not even a blank one.
        const QString sdp =
            replaced(checkOffer, u"a=rtpmap:111 opus/48000/2\r\n"_qs,
                     u"a=rtpmap:111 opus/48000/2\r\n"_qs + (extmap.isEmpty() ? QString() : extmap + u"\r\n"_qs));
        QCOMPARE(SdpMedia::parse(sdp).at(0).audioLevelId, id);
    }

    void directionsAreRewrittenPerSection()
    {
        const QString inactive = SdpMedia::withDirections(checkOffer, {{u"audio0"_qs, u"inactive"_qs}});
        // Comparing the whole text also shows that the data section, the order of lines and the
        // line endings were left alone.
        QCOMPARE(inactive, replaced(checkOffer, u"a=sendonly"_qs, u"a=inactive"_qs));
        // A section without a direction gets one; an unknown mid changes nothing.
        const QString data = SdpMedia::withDirections(checkOffer, {{u"application1"_qs, u"inactive"_qs}});
        QCOMPARE(SdpMedia::parse(data).at(1).direction, u"inactive"_qs);
        QCOMPARE(SdpMedia::parse(data).at(0).direction, u"sendonly"_qs);
        // The data section is the last one, so its added direction must be the final line of the
        // text, with its own line ending.
        QVERIFY(data.endsWith(u"a=inactive\r\n"_qs));
        QCOMPARE(SdpMedia::withDirections(checkOffer, {{u"x"_qs, u"inactive"_qs}}), checkOffer);
    }

    void dataSectionsAreDeclinedAndRefused()
    {
        // What webrtcbin is given: the data section in a format it refuses, out of the bundle.
        const QSet<QString> data{u"application1"_qs};
        const QString declined = SdpMedia::withDataDeclined(checkOffer, data);
        // The inner pattern starts with a space, so it takes application1 out of the BUNDLE line
        // but does not touch "a=mid:application1", which the section still needs.
        QCOMPARE(declined,
                 replaced(replaced(checkOffer, u" application1\r\n"_qs, u"\r\n"_qs), u"SCTP webrtc-datachannel"_qs,
                          u"SCTP declined"_qs));
        QCOMPARE(SdpMedia::withDataDeclined(checkOffer, {}), checkOffer);

        // What the answer says on the wire: the offered line with port 0 and the mid, nothing else.
        const QHash<QString, QString> offered = SdpMedia::mediaLines(checkOffer, data);
        QCOMPARE(offered.value(u"application1"_qs), u"m=application 9 UDP/DTLS/SCTP webrtc-datachannel"_qs);
        // These lines are put only in the audio section of the answer built below, so finding them
        // in the refused data section shows that they were copied there.
        const QString transport =
            u"a=ice-ufrag:u1\r\na=ice-pwd:p1\r\na=setup:active\r\na=fingerprint:sha-256 AB\r\n"_qs;
        // Models an answer to the declined offer: the data section has port 0, the declined
        // format, and an sctp-port and a fingerprint of its own that differ from the audio
        // section's.
        const QString webrtcbinAnswer = replaced(
            replaced(declined, u"m=application 9 UDP/DTLS/SCTP declined\r\n"_qs,
                     u"m=application 0 UDP/DTLS/SCTP declined\r\na=sctp-port:5000\r\na=fingerprint:sha-256 CD\r\n"_qs),
            u"a=mid:audio0\r\n"_qs, u"a=mid:audio0\r\n"_qs + transport);
        const QString refused = SdpMedia::withSectionsRefused(webrtcbinAnswer, offered);
        // The section's tail is compared as a whole. The offered format is back, the transport
        // lines are those of the audio section, and the section's own sctp-port and CD fingerprint
        // are gone; a leftover line would break the match.
        QVERIFY2(refused.endsWith(u"a=rtpmap:111 opus/48000/2\r\n"
                                  "m=application 0 UDP/DTLS/SCTP webrtc-datachannel\r\n"
                                  "c=IN IP4 0.0.0.0\r\n"_qs
                                  + transport + u"a=mid:application1\r\n"_qs),
                 qPrintable(refused));
        QVERIFY(refused.startsWith(u"v=0\r\n"_qs) && refused.contains(u"a=group:BUNDLE audio0\r\n"_qs));
        // Ties the two halves together: the rewritten answer must pass the check for an answer to
        // the original offer, with both sections present and the data section at port 0.
        QVERIFY(!SdpCheck::refusal(u"answer"_qs, refused, checkOffer));
    }
};

OSTRANE_TEST_MAIN(TestSdpCheck)
#include "tst_SdpCheck.moc"
