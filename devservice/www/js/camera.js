// Asks for the camera (at once) or the microphone (on request) and records
// whether the page got it: "granted", "denied", or "error" (no device, ...).
(function () {
    'use strict';

    const record = window.khRecord;
    const status = document.getElementById('camera-status');
    const video = document.getElementById('camera-video');
    const DeniedErrors = ['NotAllowedError', 'PermissionDeniedError', 'SecurityError'];
    let stream = null;

    function release() {
        if (stream) {
            stream.getTracks().forEach((track) => track.stop());
            stream = null;
        }
        video.hidden = true;
        video.srcObject = null;
    }

    async function ask(kind) {
        release();
        status.textContent = 'Asking for the ' + kind + '…';
        try {
            if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) {
                throw Object.assign(new Error('getUserMedia is not available'), { name: 'NotSupportedError' });
            }
            stream = await navigator.mediaDevices.getUserMedia(kind === 'camera' ? { video: true } : { audio: true });
            if (kind === 'camera') {
                video.srcObject = stream;
                video.hidden = false;
            }
            status.textContent = 'The page may use the ' + kind + '.';
            record('camera', { kind: kind, outcome: 'granted', tracks: stream.getTracks().map((track) => track.kind) });
        } catch (error) {
            const denied = DeniedErrors.includes(error.name);
            status.textContent = (denied ? 'Access to the ' + kind + ' was refused' : 'No ' + kind) +
                ' (' + error.name + ': ' + error.message + ').';
            record('camera', { kind: kind, outcome: denied ? 'denied' : 'error', name: error.name, message: error.message });
        }
    }

    document.getElementById('camera-button').addEventListener('click', () => ask('camera'));
    document.getElementById('microphone-button').addEventListener('click', () => ask('microphone'));
    ask('camera');
})();
