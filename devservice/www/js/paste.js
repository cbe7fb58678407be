// The notes area of the projects page: pictures pasted into it (a finished
// screen capture lands here) are shown and their size recorded as a
// `pastedImage` event. The capture button keeps the caret where it is.
(function () {
    'use strict';

    const App = window.KhApp;
    const byId = (id) => document.getElementById(id);

    function imageSize(file) {
        return new Promise((resolve, reject) => {
            const url = URL.createObjectURL(file);
            const image = new Image();
            image.onload = () => resolve({ image: image, width: image.naturalWidth, height: image.naturalHeight });
            image.onerror = () => {
                URL.revokeObjectURL(url);
                reject(new Error('not a picture'));
            };
            image.src = url;
        });
    }

    function insertAtCaret(area, node) {
        const selection = window.getSelection();
        if (selection.rangeCount && area.contains(selection.getRangeAt(0).commonAncestorContainer)) {
            const range = selection.getRangeAt(0);
            range.deleteContents();
            range.insertNode(node);
            range.setStartAfter(node);
            range.collapse(true);
            selection.removeAllRanges();
            selection.addRange(range);
        } else {
            area.append(node);
        }
    }

    document.addEventListener('DOMContentLoaded', () => {
        const area = byId('paste-area');
        const result = byId('paste-result');

        // A click from a test action does not focus by itself.
        area.addEventListener('click', () => area.focus());

        area.addEventListener('paste', async (event) => {
            const items = Array.from((event.clipboardData && event.clipboardData.items) || []);
            const picture = items.find((item) => item.kind === 'file' && item.type.startsWith('image/'));
            if (!picture) {
                return; // text pastes as usual
            }
            event.preventDefault();
            const file = picture.getAsFile();
            try {
                const { image, width, height } = await imageSize(file);
                image.alt = 'Pasted picture';
                image.className = 'pasted';
                insertAtCaret(area, image);
                result.textContent = 'Pasted a ' + width + ' × ' + height + ' picture.';
                App.record('pastedImage', { width: width, height: height, type: file.type });
            } catch (error) {
                result.textContent = 'The pasted file is not a picture.';
                App.record('pastedImage', { error: String(error.message || error), type: file.type });
            }
        });

        // Pressing the button must not take the caret out of the notes.
        byId('screenshot-button').addEventListener('mousedown', (event) => event.preventDefault());
    });
})();
