// A plain sign-in page, served on either address of the stand-in so that it
// is the service's page (127.0.0.1) or another site's (localhost). It reports
// what its fields hold as they change, so a test sees what the client filled
// in; the password only as its SHA-256.
//
// Query items: plant=<url> reports a made-up login for that address to the
// client's autofill object, as a page that tries to plant credentials for
// another site would; "plantDone" follows once the client has answered.
(function () {
    'use strict';

    const record = window.khRecord;
    const params = new URLSearchParams(location.search);
    const WatchMs = 20000;
    const WatchStepMs = 100;
    const BridgeWaitMs = 3000;
    const ChannelWaitMs = 3000;

    const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

    async function sha256(text) {
        if (!text) {
            return '';
        }
        const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text));
        return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');
    }

    async function fields() {
        const form = document.getElementById('login-form').elements;
        return {
            origin: location.origin,
            username: form.username.value,
            email: form.email.value,
            passwordSha256: await sha256(form.password.value),
        };
    }

    // The client fills the form after the load; report every change.
    async function watch() {
        let last = null;
        for (let waited = 0; waited < WatchMs; waited += WatchStepMs) {
            const now = await fields();
            const text = JSON.stringify(now);
            if (text !== last) {
                last = text;
                record('signinFields', now);
            }
            await sleep(WatchStepMs);
        }
    }

    // The bridge's global where the client binds it, else a channel of the
    // page's own, which any page can open.
    async function autoFillObject() {
        for (let waited = 0; waited < BridgeWaitMs; waited += 100) {
            if (window.KhAutoFill && typeof window.KhAutoFill.formSubmitted === 'function') {
                return window.KhAutoFill;
            }
            await sleep(100);
        }
        if (!(window.qt && window.qt.webChannelTransport)) {
            throw new Error('no web channel transport');
        }
        await window.khLoadChannelClient();
        return new Promise((resolve, reject) => {
            setTimeout(() => reject(new Error('the channel did not answer')), ChannelWaitMs);
            new window.QWebChannel(window.qt.webChannelTransport, (channel) => resolve(channel.objects.khautoFill));
        });
    }

    async function plant(target) {
        try {
            const object = await autoFillObject();
            if (!object) {
                throw new Error('no autofill object');
            }
            await new Promise((resolve) => {
                object.formSubmitted(target, 'planted-user', 'planted-password',
                    'username=planted-user&password=planted-password', resolve);
            });
            record('plantDone', { origin: location.origin, target: target, ok: true });
        } catch (error) {
            record('plantDone', { origin: location.origin, target: target, ok: false, error: String(error) });
        }
    }

    document.getElementById('signin-origin').textContent = location.origin;
    window.addEventListener('load', () => {
        watch();
        if (params.get('plant')) {
            plant(params.get('plant'));
        }
    });
    window.KhApp.startInbox();
})();
