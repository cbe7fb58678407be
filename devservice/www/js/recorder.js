// Tells the stand-in service what this page did, in order, so that tests can
// read it back from /__test/events, and loads the web channel client for the
// pages that need one. Every page loads this first.
(function () {
    'use strict';

    // Browsers refuse keep-alive requests with bodies above 64 KiB.
    const KeepAliveLimit = 60000;
    let queue = Promise.resolve();

    // Records one event; the returned promise settles once the service has it.
    function record(type, data) {
        const body = JSON.stringify({ type: type, data: data === undefined ? null : data });
        const send = () => fetch('/__test/record', {
            method: 'POST',
            headers: { 'Content-Type': 'application/json' },
            body: body,
            keepalive: body.length < KeepAliveLimit,
        }).catch(() => {});
        // One at a time, so events arrive in the order they happened.
        queue = queue.then(send);
        return queue;
    }

    window.khRecord = record;

    // Qt's web channel client, for pages that open a channel of their own
    // on the client's transport; loaded once, when first asked for.
    let channelClient = null;
    window.khLoadChannelClient = function () {
        if (typeof window.QWebChannel === 'function') {
            return Promise.resolve();
        }
        if (!channelClient) {
            channelClient = new Promise((resolve, reject) => {
                const script = document.createElement('script');
                script.src = '/vendor/qwebchannel.js';
                script.onload = resolve;
                script.onerror = () => reject(new Error('cannot load the web channel client'));
                document.head.append(script);
            });
        }
        return channelClient;
    };

    window.addEventListener('load', () => {
        record('load', {
            path: location.pathname,
            title: document.title,
            url: location.href,
            top: window === window.top,
        });
    });
})();
