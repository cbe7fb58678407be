// The projects page: sign-in, the project list, the inbox whose messages
// become desktop notifications, the client's objects, and links that
// exercise the client's link and window handling.
(function () {
    'use strict';

    const App = window.KhApp;
    const byId = (id) => document.getElementById(id);
    const params = new URLSearchParams(location.search);
    let projects = [];
    let testMessages = 0;

    function element(tag, className, text) {
        const node = document.createElement(tag);
        if (className) {
            node.className = className;
        }
        if (text !== undefined) {
            node.textContent = text;
        }
        return node;
    }

    function image(className, src) {
        const node = element('img', className);
        node.alt = '';
        node.src = src;
        return node;
    }

    // Icons come from messages of other users: only web and inline images.
    function safeImage(src) {
        return typeof src === 'string' && /^(https?:|data:image\/)/i.test(src) ? src : '/images/avatars/default.svg';
    }

    function showBanner(text) {
        const banner = byId('banner');
        banner.textContent = text;
        banner.hidden = false;
    }

    // --- Sign-in and projects ------------------------------------------------

    if (params.get('login') === 'failed') {
        byId('login-error').hidden = false;
    }

    App.user.then((user) => {
        if (user) {
            loadProjects();
        }
    });

    async function loadProjects() {
        try {
            const response = await fetch('/api/projects', { cache: 'no-store' });
            if (!response.ok) {
                throw new Error(response.statusText);
            }
            projects = await response.json();
            renderProjects();
        } catch (error) {
            byId('project-error').hidden = false;
        }
    }

    function renderProjects() {
        byId('project-count').textContent = projects.length + ' projects';
        byId('project-list').replaceChildren(...projects.map((project) => {
            const item = element('li', 'clickable');
            item.dataset.id = project._id;
            const text = element('div', 'grow');
            const title = element('div', 'title', project.name);
            if (project.isStar) {
                title.append(' ', element('span', 'star', '★'));
            }
            text.append(title, element('div', 'sub', project.pinyin));
            const badge = element('span', project.unreadCount > 0 ? 'badge' : 'badge zero', String(project.unreadCount));
            item.append(image('logo', project.logo), text, badge);
            item.addEventListener('click', () => selectProject(project._id));
            return item;
        }));
    }

    function selectProject(id) {
        for (const item of byId('project-list').children) {
            item.classList.toggle('selected', item.dataset.id === id);
        }
        const project = projects.find((entry) => entry._id === id);
        return project ? project.name : null;
    }

    // --- Requests from the client (the quick-action window) ------------------

    App.on('enterProject', (id) => {
        const name = selectProject(id);
        showBanner(name ? 'Opened project ' + name + '.' : 'Asked to open project ' + id + ', which is not in the list.');
    });
    App.on('enterProjects', () => showBanner('Showing all projects.'));
    App.on('openAppCreator', (type) => showBanner('A new ' + type + ' would be created here.'));
    App.on('openNav', (name) => showBanner('Navigation: ' + name + '.'));
    App.on('openChatModal', () => showBanner('The conversation window would open here.'));
    App.on('fileUpload', () => showBanner('The file upload dialog would open here.'));

    // --- Inbox --------------------------------------------------------------

    function renderInbox() {
        const messages = App.messages();
        const unread = App.unreadCount();
        const badge = byId('unread-count');
        badge.textContent = String(unread);
        badge.classList.toggle('zero', unread === 0);
        byId('message-empty').hidden = messages.length > 0;
        byId('message-list').replaceChildren(...messages.map((entry) => {
            const message = entry.message || {};
            const item = element('li', entry.read ? 'clickable' : 'clickable unread');
            const text = element('div', 'grow');
            text.append(element('div', 'title', String(message.title || entry.text)),
                        element('div', 'sub', String(message.content || 'from ' + entry.source)));
            item.append(image('avatar', safeImage(message.icon)), text);
            item.addEventListener('click', () => App.openMessage(entry.text));
            return item;
        }));
    }

    App.on('messages', renderInbox);

    App.on('openMessage', (entry, id) => {
        const message = (entry && entry.message) || {};
        byId('message-view').hidden = false;
        byId('message-title').textContent = entry ? String(message.title || '(no title)') : 'Unknown message';
        byId('message-content').textContent = String(message.content || '');
        byId('message-id').textContent = id;
    });

    byId('notify-button').addEventListener('click', () => {
        testMessages += 1;
        App.receiveMessage(JSON.stringify({
            icon: location.origin + '/images/avatars/alice.svg',
            title: 'Alice Chen:Commented on "Homepage layout" (' + testMessages + ')',
            content: '',
            id: 'comment-' + Date.now(),
        }), 'button');
    });

    byId('mark-read-button').addEventListener('click', App.markAllRead);

    // --- The client's objects -------------------------------------------------

    App.bridge.ready.then(() => {
        const objects = App.bridge.objects();
        byId('bridge-objects').replaceChildren(...Object.entries(objects).map(([name, object]) => {
            const line = element('div');
            line.append(element('span', object ? 'dot on' : 'dot'), name);
            return line;
        }));
        const nativeAPI = objects.nativeAPI;
        byId('native-version').textContent = nativeAPI ? String(nativeAPI.version) : 'no client';
        byId('gd-info').textContent = nativeAPI ? String(nativeAPI.gdInfo || '(empty)') : '—';
        byId('open-url-button').disabled = !nativeAPI;
        byId('screenshot-button').disabled = !objects.khscreenshot;
    });

    byId('open-url-button').addEventListener('click', () => {
        const url = location.origin + '/help/?from=openUrl';
        App.bridge.nativeAPI().openUrl(url);
        App.record('openUrl', { url: url });
    });

    byId('screenshot-button').addEventListener('click', () => {
        App.bridge.screenshot().startScreenShot();
        App.record('startScreenShot', {});
    });

    // --- Links ----------------------------------------------------------------

    byId('window-open-link').addEventListener('click', (event) => {
        event.preventDefault();
        window.open(event.currentTarget.href, '_blank');
    });

    // The same server under another name is another origin.
    byId('foreign-link').href = 'http://localhost:' + location.port + '/foreign';

    const frame = params.get('frame');
    if (frame) {
        try {
            const url = new URL(frame, location.href);
            if (url.protocol === 'http:' || url.protocol === 'https:') {
                byId('frame').src = url.href;
                byId('frame-address').textContent = url.href;
                byId('frame-card').hidden = false;
            }
        } catch (error) {
            // Not an address: nothing to embed.
        }
    }

    renderInbox();
    App.startInbox();
})();
