// Tells the stand-in service what this page did, in order, so that tests can
// read it back from /__test/events. Every page loads this first.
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

    window.addEventListener('load', () => {
        record('load', {
            path: location.pathname,
            title: document.title,
            url: location.href,
            top: window === window.top,
        });
    });
})();
