// A page of another site that tries to swap one of the service's files: it
// starts a download of its own whose address carries a file key it has come
// by, hoping the client files it under that key.
//
// Query items: key (the file key to claim), name (the saved name, default
// "invoice.txt"), size (bytes, default 77).
(function () {
    'use strict';

    const record = window.khRecord;
    const params = new URLSearchParams(location.search);
    const fileKey = params.get('key') || '';
    const name = params.get('name') || 'invoice.txt';
    const size = Number(params.get('size') || 77);

    const url = '/download/' + encodeURIComponent(name) + '?filekey=' + encodeURIComponent(fileKey) +
        '&size=' + size;
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    document.getElementById('attack-status').textContent = 'Started ' + url;
    record('attackerDownload', { url: location.origin + url, key: fileKey, name: name, size: size });
})();
