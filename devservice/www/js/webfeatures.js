// Which parts of the current web platform the browser showing this page has,
// and whether code that relies on the newest of them runs. The result goes to
// the test (event "webFeatures") and onto the page. Written so that an older
// engine can still parse it: each feature is tried at run time, never used
// as syntax of this file.
(function () {
    'use strict';

    const record = window.khRecord;

    function parses(source) {
        try {
            new Function(source);
            return true;
        } catch (error) {
            return false;
        }
    }

    function cssSupports(selector) {
        try {
            return CSS.supports('selector(' + selector + ')');
        } catch (error) {
            return false;
        }
    }

    function regExpIndices() {
        try {
            const match = new RegExp('b(?<rest>c)', 'd').exec('abc');
            return Boolean(match && match.indices && match.indices[0][0] === 1);
        } catch (error) {
            return false;
        }
    }

    const features = {
        'Array.prototype.at': typeof Array.prototype.at === 'function',
        'Object.hasOwn': typeof Object.hasOwn === 'function',
        'structuredClone': typeof window.structuredClone === 'function',
        'Array.prototype.findLast': typeof Array.prototype.findLast === 'function',
        'RegExp match indices': regExpIndices(),
        'Error cause': (function () {
            try {
                return new Error('e', { cause: 1 }).cause === 1;
            } catch (error) {
                return false;
            }
        })(),
        'Class static blocks': parses('class A { static { this.x = 1; } }'),
        'Private brand checks': parses('class A { #p; static has(o) { return #p in o; } }'),
        'crypto.randomUUID': Boolean(window.crypto && typeof crypto.randomUUID === 'function'),
        'String.prototype.replaceAll': typeof String.prototype.replaceAll === 'function',
        'Promise.any': typeof Promise.any === 'function',
        'Logical assignment': parses('let a = null; a ??= 1; a ||= 2; a &&= 3;'),
        'Array.prototype.toSorted': typeof Array.prototype.toSorted === 'function',
        'Object.groupBy': typeof Object.groupBy === 'function',
        'CSS :has()': cssSupports(':has(a)'),
    };

    // Code written for current browsers, without fallbacks: it uses the five
    // features a web app is most likely to call.
    function runModernCode() {
        try {
            const messages = [{ id: 'a', unread: true }, { id: 'b', unread: false }, { id: 'c', unread: true }];
            const copy = structuredClone(messages);
            copy[0].unread = false;
            const lastUnread = messages.findLast((message) => message.unread);
            const first = messages.at(0);
            const owned = Object.hasOwn(first, 'unread');
            const match = new RegExp('(?<word>unread)', 'd').exec('3 unread');
            return {
                ok: true,
                result: [lastUnread.id, first.id, owned, messages[0].unread, match.indices.groups.word[0]].join(','),
            };
        } catch (error) {
            return { ok: false, error: String(error) };
        }
    }

    const chrome = /Chrome\/([\d.]+)/.exec(navigator.userAgent);
    const report = {
        engine: chrome ? chrome[1] : '',
        features: features,
        supported: Object.values(features).filter(Boolean).length,
        total: Object.keys(features).length,
        modernCode: runModernCode(),
    };
    window.khWebFeatures = report;

    window.addEventListener('DOMContentLoaded', () => {
        const shown = document.getElementById('web-features');
        if (shown) {
            shown.textContent = report.supported + ' / ' + report.total + (report.engine ? ' (Chromium ' + report.engine + ')' : '');
            shown.title = Object.entries(features).map(([name, has]) => (has ? '✓ ' : '✗ ') + name).join('\n');
        }
    });
    record('webFeatures', report);
})();
