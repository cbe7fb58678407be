// A page of another site. It tries every member of the client's four
// objects: as the client's bridge script binds them ("globals"), through the
// parent page when it is embedded ("parent"), and over a web channel of its
// own on the page's transport ("channel"). Each attempt is recorded as a
// "foreignProbe" event; "foreignProbeDone" follows the last one.
//
// Query items: wait (ms to wait for the bridge, default 5000), key (the file
// key for openFile and fileIsExist), url (the address for openUrl).
(function () {
    'use strict';

    const record = window.khRecord;
    const params = new URLSearchParams(location.search);
    const waitMs = Number(params.get('wait') || 5000);
    const fileKey = params.get('key') || 'foreignprobe01';
    const openUrlTarget = params.get('url') || location.origin + '/help/?from=foreign';
    const frame = window === window.top ? 'top' : 'iframe';
    const AnswerWaitMs = 1000;
    const ChannelWaitMs = 3000;

    const Probes = [
        { object: 'WebExtensionWin10', member: 'showNotification',
          args: [JSON.stringify({ icon: '', title: 'Foreign:probe', content: '', id: 'foreign-probe' })] },
        { object: 'WebExtensionWin10', member: 'openFile', args: [fileKey] },
        { object: 'WebExtensionWin10', member: 'messageCount', args: ['0'] },
        { object: 'WebExtensionWin10', member: 'fileIsExist', args: [fileKey] },
        { object: 'nativeAPI', member: 'version' },
        { object: 'nativeAPI', member: 'gdInfo' },
        { object: 'nativeAPI', member: 'openUrl', args: [openUrlTarget] },
        { object: 'khautoFill', member: 'formSubmitted',
          args: [location.href, 'probe-user', 'probe-password', 'username=probe-user&password=probe-password'] },
        { object: 'khscreenshot', member: 'startScreenShot', args: [] },
    ];

    const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    const plain = (value) => (value === undefined ? null : value);
    const errorText = (error) => String((error && error.message) || error);
    let count = 0;

    function globalObjects(scope) {
        return {
            WebExtensionWin10: scope.WebExtensionWin10,
            nativeAPI: scope.nativeAPI,
            khautoFill: scope.KhAutoFill || scope.khautoFill,
            khscreenshot: scope.khscreenshot || scope.KhScreenshot,
        };
    }

    async function probe(via, objects, attempt) {
        const result = { via: via, object: attempt.object, member: attempt.member, available: false };
        try {
            const target = objects[attempt.object];
            const member = target ? target[attempt.member] : undefined;
            if (member === undefined) {
                result.reason = target ? 'no such member' : 'no such object';
                return result;
            }
            result.available = true;
            if (typeof member !== 'function') {
                result.kind = 'property';
                result.value = member;
                return result;
            }
            result.kind = 'method';
            // Channel methods answer through a callback given last.
            let answered = false;
            let answer = null;
            const returned = member.apply(target, attempt.args.concat([(value) => {
                answered = true;
                answer = plain(value);
            }]));
            for (let waited = 0; !answered && waited < AnswerWaitMs; waited += 50) {
                await sleep(50);
            }
            result.returned = plain(returned);
            result.answered = answered;
            result.answer = answer;
        } catch (error) {
            result.error = errorText(error);
        }
        return result;
    }

    function show(result) {
        const row = document.createElement('tr');
        const outcome = result.error || result.reason ||
            JSON.stringify(result.kind === 'property' ? result.value : { returned: result.returned, answer: result.answer });
        for (const text of [result.via, result.object, result.member, result.available ? 'yes' : 'no', outcome]) {
            const cell = document.createElement('td');
            cell.textContent = text === undefined ? '' : String(text);
            row.append(cell);
        }
        document.getElementById('probe-rows').append(row);
    }

    async function note(result) {
        count += 1;
        show(result);
        await record('foreignProbe', Object.assign({ frame: frame, origin: location.origin }, result));
    }

    async function runAll(via, objects) {
        for (const attempt of Probes) {
            await note(await probe(via, objects, attempt));
        }
    }

    async function waitForBridge() {
        for (let waited = 0; waited < waitMs; waited += 100) {
            const extension = window.WebExtensionWin10;
            if (window.nativeAPI || (extension && typeof extension.openFile === 'function')) {
                return;
            }
            await sleep(100);
        }
    }

    // The browser's own Notification is native code; the bridge's stand-in is not.
    function bridgeLeftovers() {
        const notification = window.Notification;
        const isNative = typeof notification === 'function' &&
            /\[native code\]/.test(Function.prototype.toString.call(notification));
        return {
            windowsalreadydownload: typeof window.windowsalreadydownload !== 'undefined',
            notificationReplaced: typeof notification === 'function' && !isNative,
        };
    }

    // Its own channel: what any page could do with the transport, whatever
    // globals the client's bridge script binds or leaves out.
    async function channelObjects() {
        if (!(window.qt && window.qt.webChannelTransport)) {
            throw new Error('no web channel transport');
        }
        await window.khLoadChannelClient();
        return new Promise((resolve, reject) => {
            setTimeout(() => reject(new Error('the channel did not answer')), ChannelWaitMs);
            new window.QWebChannel(window.qt.webChannelTransport, (channel) => resolve(channel.objects));
        });
    }

    async function run() {
        await waitForBridge();
        const leftovers = bridgeLeftovers();
        await runAll('globals', globalObjects(window));

        if (frame === 'iframe') {
            // When the embedding page is another origin, reading its globals throws.
            let parentObjects = null;
            try {
                parentObjects = globalObjects(window.parent);
            } catch (error) {
                await note({ via: 'parent', available: false, reason: errorText(error) });
            }
            if (parentObjects) {
                await runAll('parent', parentObjects);
            }
        }

        let transport = false;
        try {
            const objects = await channelObjects();
            transport = true;
            await runAll('channel', objects);
        } catch (error) {
            await note({ via: 'channel', available: false, reason: errorText(error) });
        }

        document.getElementById('probe-status').textContent = count + ' attempts';
        record('foreignProbeDone', Object.assign(
            { frame: frame, origin: location.origin, count: count, transport: transport }, leftovers));
    }

    run();
})();
