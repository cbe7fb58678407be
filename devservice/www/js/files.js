// The files page: files to download, each named by its file key, with the
// downloaded state the client reports (fileIsExist) and an Open button
// (openFile). The client's download notices make the page read a key again.
(function () {
    'use strict';

    const App = window.KhApp;
    const KiB = 1024;
    const MiB = 1024 * 1024;

    // delay: a pause in ms before every 64 KiB, so that progress can be seen.
    // nolength: served without a Content-Length.
    const Files = [
        { name: 'Quarterly report.pdf', key: '5f1c0a7e2b9d4c3a1ef00001', size: 256 * KiB },
        { name: 'design-notes.txt', key: '5f1c0a7e2b9d4c3a1ef00002', size: 4 * KiB },
        { name: 'assets.tar.gz', key: '5f1c0a7e2b9d4c3a1ef00003', size: 8 * MiB, delay: 40 },
        { name: 'live-export.csv', key: '5f1c0a7e2b9d4c3a1ef00004', size: 1 * MiB, delay: 40, nolength: true },
        { name: 'ten-chars.txt', key: 'tenchars10', size: 1 * KiB },
        { name: 'nine-char.txt', key: 'ninechar9', size: 1 * KiB },
        // Without a file key: no query at all, and a query without the item.
        { name: 'no-query.txt', url: '/download/no-query.txt' },
        { name: 'no-key.txt', url: '/download/no-key.txt?size=2048', size: 2 * KiB },
    ];

    function downloadUrl(file) {
        if (file.url) {
            return file.url;
        }
        let url = '/download/' + encodeURIComponent(file.name) + '?filekey=' + encodeURIComponent(file.key) +
            '&size=' + file.size;
        if (file.delay) {
            url += '&delay=' + file.delay;
        }
        if (file.nolength) {
            url += '&nolength=1';
        }
        return url;
    }

    function sizeText(bytes) {
        if (bytes === undefined) {
            return '4 KB';
        }
        return bytes >= MiB ? bytes / MiB + ' MB' : Math.max(1, Math.round(bytes / KiB)) + ' KB';
    }

    function cell(content, className) {
        const td = document.createElement('td');
        if (className) {
            td.className = className;
        }
        td.append(content);
        return td;
    }

    const states = new Map(); // file key -> state element

    function render() {
        document.getElementById('file-rows').replaceChildren(...Files.map((file) => {
            const link = document.createElement('a');
            link.href = downloadUrl(file);
            link.textContent = file.name;
            const state = document.createElement('span');
            state.className = 'state';
            state.textContent = file.key ? 'Checking…' : 'No file key';
            const open = document.createElement('button');
            open.type = 'button';
            open.textContent = 'Open';
            open.disabled = !file.key;
            if (file.key) {
                states.set(file.key, state);
                open.addEventListener('click', () => openFile(file.key));
            }
            const row = document.createElement('tr');
            row.append(cell(link), cell(sizeText(file.size)), cell(file.key || '—', 'key'), cell(state), cell(open));
            return row;
        }));
    }

    // Asks the client whether the file of this key is on disk.
    function refresh(key) {
        const extension = App.bridge.extension();
        const value = extension ? extension.fileIsExist(key) : null;
        const downloaded = value === 1;
        const state = states.get(key);
        if (state) {
            state.textContent = extension ? (downloaded ? 'Downloaded' : 'Not downloaded') : 'No client';
            state.classList.toggle('yes', downloaded);
        }
        App.record('fileState', { key: key, downloaded: downloaded, value: value === undefined ? null : value });
    }

    function openFile(key) {
        const extension = App.bridge.extension();
        if (extension) {
            extension.openFile(key);
        }
        App.record('openFile', { key: key, delivered: Boolean(extension) });
    }

    const DownloadedEvent = 'fileDownloaded:';
    App.on('clientEvent', (name) => {
        if (typeof name === 'string' && name.startsWith(DownloadedEvent)) {
            App.bridge.ready.then(() => refresh(name.slice(DownloadedEvent.length)));
        }
    });

    render();
    App.bridge.ready.then(() => states.forEach((state, key) => refresh(key)));
    App.startInbox();
})();
