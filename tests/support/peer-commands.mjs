// What the test peers (realtime-peer, media-peer) share with NodePeer: one JSON object per line
// each way. Events go out on standard output ({"event":…}); commands come in on standard input
// ({"cmd":…}), and each is answered by a "result" event carrying its name and what it returned,
// or its error.
import readline from 'node:readline';

export const print = (event) => process.stdout.write(JSON.stringify(event) + '\n');

// Runs each command through run(command), a promise of the result's fields; describeError
// turns a failure into the result's "error" field.
export const serveCommands = (run, describeError = String) => {
    readline.createInterface({ input: process.stdin }).on('line', (line) => {
        const command = JSON.parse(line);
        run(command).then(
            (result) => print({ event: 'result', cmd: command.cmd, ...result }),
            (error) => print({ event: 'result', cmd: command.cmd, error: describeError(error) }),
        );
    });
};
