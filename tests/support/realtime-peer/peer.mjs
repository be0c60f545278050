// The service's official JavaScript client as a test peer of the realtime stand-in.
//   node peer.mjs <port> <channel>
// Prints one JSON object per line for everything the client reports: connection and channel
// state changes, received messages, token requests ("token-1", "token-2", … in turn), and the
// results of commands. Reads commands, one JSON object per line, on standard input:
//   {"cmd":"attach"}  {"cmd":"publish","name":…,"data":…}  {"cmd":"close"}
import * as Ably from 'ably';
import { print, serveCommands } from '../peer-commands.mjs';

const [port, channelName] = process.argv.slice(2);
const reasonOf = (reason) => (reason ? { code: reason.code, statusCode: reason.statusCode } : null);

let tokens = 0;
const client = new Ably.Realtime({
    endpoint: '127.0.0.1',
    port: Number(port),
    tls: false,
    useBinaryProtocol: false,
    echoMessages: false,
    disableConnectivityCheck: true,
    realtimeRequestTimeout: 10000,
    disconnectedRetryTimeout: 500,
    suspendedRetryTimeout: 1000,
    channelRetryTimeout: 500,
    logLevel: 0,
    authCallback: (_params, callback) => {
        const token = `token-${++tokens}`;
        print({ event: 'token', token });
        callback(null, token);
    },
});

client.connection.on((change) => {
    print({
        event: 'connection',
        current: change.current,
        previous: change.previous,
        reason: reasonOf(change.reason),
        connectionId: client.connection.id ?? null,
    });
});

const channel = client.channels.get(channelName);
channel.on((change) => {
    print({ event: 'channel', current: change.current, resumed: change.resumed, reason: reasonOf(change.reason) });
});
channel.subscribe((message) => {
    print({ event: 'message', name: message.name, data: message.data ?? null });
});

const run = async (command) => {
    switch (command.cmd) {
        case 'attach':
            await channel.attach();
            return { attached: true };
        case 'publish':
            await channel.publish(command.name, command.data);
            return { published: true };
        case 'close':
            client.close();
            return { closing: true };
        default:
            throw new Error(`unknown command ${command.cmd}`);
    }
};

serveCommands(run, reasonOf);
