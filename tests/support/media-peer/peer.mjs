// The media room service's official Node client as a test peer of the media stand-in.
//   node peer.mjs <url> <token>
// Prints one JSON object per line: room state, participants (kind and attributes), subscribed
// and unsubscribed tracks, the level of each subscribed track's audio (RMS in dBFS, every
// 100 ms), and the results of commands. Reads commands, one JSON object per line:
//   {"cmd":"publish"}  (a 440 Hz tone)  {"cmd":"dtmf","code":…,"digit":…}
//   {"cmd":"subscribe","sid":…,"on":true|false}  {"cmd":"leave"}
import {
    AudioFrame,
    AudioSource,
    AudioStream,
    LocalAudioTrack,
    Room,
    TrackKind,
    TrackPublishOptions,
    TrackSource,
} from '@livekit/rtc-node';
import { print, serveCommands } from '../peer-commands.mjs';

const [url, token] = process.argv.slice(2);
const rate = 48000;
const windowSamples = rate / 10;

const room = new Room();
const participantEvent = (event, participant) =>
    print({
        event,
        sid: participant.sid,
        identity: participant.identity,
        kind: participant.kind,
        attributes: participant.attributes,
    });

// Reads a subscribed track's audio until the stream ends, reporting its level.
const measure = async (track, sid) => {
    let sum = 0;
    let count = 0;
    for await (const frame of new AudioStream(track, rate, 1)) {
        for (const sample of frame.data) {
            sum += (sample / 32768) ** 2;
            if (++count === windowSamples) {
                print({ event: 'level', sid, db: 10 * Math.log10(sum / count + 1e-20) });
                sum = 0;
                count = 0;
            }
        }
    }
};

room.on('participantConnected', (participant) => participantEvent('participant', participant))
    .on('participantDisconnected', (participant) => participantEvent('participant-left', participant))
    .on('participantAttributesChanged', (_changed, participant) => participantEvent('attributes', participant))
    .on('trackSubscribed', (track, publication, participant) => {
        print({ event: 'subscribed', sid: publication.sid, participant: participant.identity });
        if (track.kind === TrackKind.KIND_AUDIO) measure(track, publication.sid).catch(() => {});
    })
    .on('trackUnsubscribed', (_track, publication) => print({ event: 'unsubscribed', sid: publication.sid }))
    .on('disconnected', (reason) => print({ event: 'disconnected', reason }));

// A continuous tone, fed in 10 ms frames at the pace of the clock.
const playTone = (source) => {
    const samples = rate / 100;
    let phase = 0;
    const next = () => {
        const data = new Int16Array(samples);
        for (let i = 0; i < samples; ++i) data[i] = Math.round(0.4 * 32767 * Math.sin((2 * Math.PI * 440 * phase++) / rate));
        source.captureFrame(new AudioFrame(data, rate, 1, samples)).then(next, () => {});
    };
    next();
};

const run = async (command) => {
    switch (command.cmd) {
        case 'publish': {
            const source = new AudioSource(rate, 1);
            const track = LocalAudioTrack.createAudioTrack('microphone', source);
            const options = new TrackPublishOptions({ source: TrackSource.SOURCE_MICROPHONE });
            const publication = await room.localParticipant.publishTrack(track, options);
            playTone(source);
            return { sid: publication.sid };
        }
        case 'dtmf':
            await room.localParticipant.publishDtmf(command.code, command.digit);
            return {};
        case 'subscribe': {
            for (const participant of room.remoteParticipants.values()) {
                const publication = participant.trackPublications.get(command.sid);
                if (publication) publication.setSubscribed(command.on);
            }
            return {};
        }
        case 'leave':
            await room.disconnect();
            return {};
        default:
            throw new Error(`unknown command ${command.cmd}`);
    }
};

serveCommands(run);

// The engine gives its signal connection a few seconds by default; a loaded test machine, with
// the stand-in under AddressSanitizer, may need more, and the test bounds the wait itself.
const connectTimeoutMs = 30000n;

try {
    await room.connect(url, token, {
        autoSubscribe: true,
        dynacast: false,
        singlePeerConnection: false,
        connectTimeoutMs,
    });
    print({ event: 'connected', sid: room.localParticipant.sid, identity: room.localParticipant.identity });
    for (const participant of room.remoteParticipants.values()) participantEvent('participant', participant);
} catch (error) {
    print({ event: 'connect-failed', error: String(error) });
}
