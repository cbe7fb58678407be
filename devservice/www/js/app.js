// The web app's side of the client contract, shared by every page of the
// service: the handlers the client calls (khClientHandlers and
// window.clientEvents.trigger), the client's objects once its bridge script
// has bound them, the message inbox with its unread count, the signed-in
// user, and the test inbox through which tests drive the page.
(function () {
    'use strict';

    const record = window.khRecord;
    const BridgeWaitMs = 15000;
    const OwnChannelWaitMs = 3000;
    const InboxPollMs = 500;
    const ActivityLength = 50;

    // --- A tiny event hub for the page scripts ------------------------------

    const listeners = {};

    function on(name, listener) {
        (listeners[name] = listeners[name] || []).push(listener);
    }

    function emit(name, ...args) {
        for (const listener of listeners[name] || []) {
            listener(...args);
        }
    }

    // --- The client's objects -----------------------------------------------

    // Objects of a web channel of the page's own (see connectOwnChannel).
    let ownObjects = {};

    // Before its web channel is up, the bridge script offers a placeholder
    // WebExtensionWin10 with only showNotification; the real object has openFile.
    const bridge = {
        extension() {
            const object = window.WebExtensionWin10;
            return object && typeof object.openFile === 'function' ? object : null;
        },
        nativeAPI() {
            return window.nativeAPI || null;
        },
        autoFill() {
            return window.KhAutoFill || window.khautoFill || ownObjects.khautoFill || null;
        },
        screenshot() {
            return window.khscreenshot || window.KhScreenshot || ownObjects.khscreenshot || null;
        },
        objects() {
            return {
                WebExtensionWin10: this.extension(),
                nativeAPI: this.nativeAPI(),
                khautoFill: this.autoFill(),
                khscreenshot: this.screenshot(),
            };
        },
    };


    // The bridge script binds no global for the screenshot object, so the page
    // opens a channel of its own on the same transport to reach it. The
    // transport has one message handler; both channels get every message.
    async function connectOwnChannel() {
        const transport = window.qt && window.qt.webChannelTransport;
        if (!transport) {
            return {};
        }
        await window.khLoadChannelClient();
        return new Promise((resolve) => {
            const previous = transport.onmessage;
            setTimeout(() => resolve({}), OwnChannelWaitMs);
            new window.QWebChannel(transport, (channel) => resolve(channel.objects));
            const own = transport.onmessage;
            transport.onmessage = (message) => {
                for (const handler of [previous, own]) {
                    try {
                        handler(message);
                    } catch (error) {
                        // An answer meant for the other channel.
                    }
                }
            };
        });
    }

    // Resolves with true once the client's objects are there, or with false
    // when the page runs in a plain browser.
    bridge.ready = new Promise((resolve) => {
        const started = Date.now();
        (function poll() {
            if (bridge.extension()) {
                resolve(true);
            } else if (Date.now() - started > BridgeWaitMs) {
                resolve(false);
            } else {
                setTimeout(poll, 100);
            }
        })();
    }).then(async (ready) => {
        if (ready && (!bridge.screenshot() || !bridge.autoFill())) {
            try {
                ownObjects = await connectOwnChannel();
            } catch (error) {
                ownObjects = {};
            }
        }
        return ready;
    }).then((ready) => {
        const found = {};
        for (const [name, object] of Object.entries(bridge.objects())) {
            found[name] = Boolean(object);
        }
        record('bridge', { ready: ready, objects: found });
        emit('bridge', ready);
        return ready;
    });

    // --- What the client asks of the page ------------------------------------

    const activity = [];

    function noteCall(type, data, args) {
        record(type, data);
        activity.unshift({ time: new Date(), type: type, args: args });
        activity.length = Math.min(activity.length, ActivityLength);
        renderActivity();
    }

    function renderActivity() {
        const list = document.getElementById('activity');
        if (!list) {
            return;
        }
        list.replaceChildren(...activity.map((entry) => {
            const item = document.createElement('li');
            const time = document.createElement('time');
            time.textContent = entry.time.toLocaleTimeString();
            const name = document.createElement('strong');
            name.textContent = entry.type;
            const call = document.createElement('code');
            const text = '(' + entry.args.map((arg) => JSON.stringify(arg)).join(', ') + ')';
            call.textContent = text.length > 400 ? text.slice(0, 400) + '…' : text;
            item.append(time, name, call);
            return item;
        }));
        const empty = document.getElementById('activity-empty');
        if (empty) {
            empty.hidden = activity.length > 0;
        }
    }

    function handler(type, describe) {
        return function (...args) {
            noteCall(type, Object.assign(describe ? describe(...args) : {}, { args: args }), args);
            emit(type, ...args);
        };
    }

    window.khClientHandlers = {
        gotoMessage: handler('gotoMessage', (id) => ({ id: id })),
        enterProject: handler('enterProject', (id) => ({ id: id })),
        openAppCreator: handler('openAppCreator', (type) => ({ type: type })),
        openNav: handler('openNav', (name) => ({ name: name })),
        openChatModal: handler('openChatModal'),
        enterProjects: handler('enterProjects'),
        fileUpload: handler('fileUpload'),
    };

    window.clientEvents = {
        trigger(name, ...args) {
            noteCall('clientEvents.trigger', { name: name, args: args }, [name, ...args]);
            emit('clientEvent', name, ...args);
        },
    };

    // --- Messages and the unread count ---------------------------------------

    const messages = []; // newest first: { text, message, read, source, time }
    let reportedUnread = 0;

    function unreadCount() {
        return messages.filter((entry) => !entry.read).length;
    }

    function messagesChanged() {
        emit('messages');
        const count = unreadCount();
        if (count === reportedUnread) {
            return;
        }
        reportedUnread = count;
        bridge.ready.then(() => {
            const extension = bridge.extension();
            if (extension) {
                extension.messageCount(String(count));
            }
            record('messageCount', { count: String(count), delivered: Boolean(extension) });
        });
    }

    // A message arrived (another user's comment): show it in the page and hand
    // the text, unchanged, to the client's notification.
    function receiveMessage(text, source) {
        let message = null;
        try {
            const parsed = JSON.parse(text);
            if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) {
                message = parsed;
            }
        } catch (error) {
            // Not JSON: the page lists it as it is.
        }
        messages.unshift({ text: text, message: message, read: false, source: source, time: new Date() });
        bridge.ready.then(() => {
            const extension = bridge.extension();
            if (extension) {
                extension.showNotification(text);
            }
            record('notificationShown', { text: text, source: source, delivered: Boolean(extension) });
        });
        messagesChanged();
    }

    // The client's go-to-message id is the whole notification text.
    function findMessage(id) {
        const exact = messages.find((entry) => entry.text === id);
        if (exact) {
            return exact;
        }
        try {
            const wanted = JSON.parse(id).id;
            return messages.find((entry) => entry.message && entry.message.id === wanted) || null;
        } catch (error) {
            return null;
        }
    }

    function openMessage(id) {
        const entry = findMessage(id);
        if (entry && !entry.read) {
            entry.read = true;
            messagesChanged();
        }
        emit('openMessage', entry, id);
    }

    function markAllRead() {
        messages.forEach((entry) => {
            entry.read = true;
        });
        messagesChanged();
    }

    on('gotoMessage', openMessage);

    // Whether the user can see the page at all (the client's window shown,
    // or hidden to the tray).
    document.addEventListener('visibilitychange', () => {
        record('visibility', { state: document.visibilityState });
    });

    // --- The signed-in user --------------------------------------------------

    const user = fetch('/api/me', { cache: 'no-store' })
        .then((response) => (response.ok ? response.json() : null))
        .catch(() => null);

    function renderUser(current) {
        document.querySelectorAll('[data-signed-in]').forEach((node) => {
            node.hidden = !current;
        });
        document.querySelectorAll('[data-signed-out]').forEach((node) => {
            node.hidden = Boolean(current);
        });
        document.querySelectorAll('[data-user-name]').forEach((node) => {
            node.textContent = current ? current.username : '';
        });
    }

    // --- Test inbox: queued messages and page actions ------------------------

    function isLocalPath(path) {
        return typeof path === 'string' && path.startsWith('/') && !path.startsWith('//') && !path.includes('\\');
    }

    const actions = {
        click(action) {
            const target = document.querySelector(action.selector);
            if (!target) {
                throw new Error('no element matches ' + action.selector);
            }
            target.click();
        },
        login(action) {
            const form = document.getElementById('login-form');
            if (!form) {
                throw new Error('this page has no login form');
            }
            for (const field of ['username', 'password', 'email']) {
                form.elements[field].value = action[field] || '';
            }
            form.elements.remember.checked = Boolean(action.remember);
            form.requestSubmit();
        },
        // Reads the page's local storage under `key`, after storing `value` there if given.
        storage(action) {
            if (typeof action.value === 'string') {
                localStorage.setItem(action.key, action.value);
            }
            return localStorage.getItem(action.key);
        },
        navigate(action) {
            if (!isLocalPath(action.path)) {
                throw new Error('only paths of this site');
            }
            // After the result is on its way.
            setTimeout(() => location.assign(action.path), 50);
        },
        windowOpen(action) {
            const url = new URL(action.url, location.href);
            if (url.protocol !== 'http:' && url.protocol !== 'https:') {
                throw new Error('only http and https addresses');
            }
            window.open(url.href, action.name || '_blank');
        },
        // Calls a method of one of the client's objects, or reads a property.
        async call(action) {
            await bridge.ready;
            const object = bridge.objects()[action.object];
            if (!object) {
                throw new Error(action.object + ' is not available');
            }
            const member = object[action.method];
            if (typeof member !== 'function') {
                return member === undefined ? null : member;
            }
            const returned = member.apply(object, Array.isArray(action.args) ? action.args : []);
            return returned === undefined ? null : returned;
        },
    };

    async function runAction(action) {
        try {
            if (!Object.prototype.hasOwnProperty.call(actions, action.action)) {
                throw new Error('unknown action');
            }
            const result = await actions[action.action](action);
            record('actionDone', { action: action.action, ok: true, result: result === undefined ? null : result });
        } catch (error) {
            record('actionDone', { action: action.action, ok: false, error: String((error && error.message) || error) });
        }
    }

    function startInbox() {
        if (window !== window.top) {
            return;
        }
        const url = '/__test/inbox?page=' + encodeURIComponent(location.pathname);
        (async function poll() {
            try {
                const response = await fetch(url, { cache: 'no-store' });
                if (response.ok) {
                    const batch = await response.json();
                    for (const text of batch.messages || []) {
                        receiveMessage(text, 'queue');
                    }
                    for (const action of batch.actions || []) {
                        await runAction(action);
                    }
                }
            } catch (error) {
                // The service may be restarting; try again.
            }
            setTimeout(poll, InboxPollMs);
        })();
    }

    document.addEventListener('DOMContentLoaded', () => {
        renderActivity();
        user.then(renderUser);
    });

    window.KhApp = {
        record: record,
        on: on,
        bridge: bridge,
        user: user,
        messages: () => messages.slice(),
        unreadCount: unreadCount,
        receiveMessage: receiveMessage,
        openMessage: openMessage,
        markAllRead: markAllRead,
        startInbox: startInbox,
    };
})();
