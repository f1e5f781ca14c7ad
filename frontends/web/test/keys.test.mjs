// Which key presses on the picture are the show's and which the browser's (web/page/page_keys.js),
// without a browser.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {test} from 'node:test';

// The page's module as the browser loads it (the page's folder is no node package).
const source = fs.readFileSync(new URL('../page/page_keys.js', import.meta.url), 'utf8');
const {keyAction} = await import('data:text/javascript,' + encodeURIComponent(source));

test('keys on the picture: the show\'s, the page\'s and the browser\'s', () => {
  const key = (code, mods = '') => ({code, ctrlKey: mods.includes('ctrl'),
                                     altKey: mods.includes('alt'), metaKey: mods.includes('meta'),
                                     altGraph: mods.includes('altgr')});
  const cases = [
    // [code, modifiers, full screen allowed, action]
    ['KeyA', '', true, 'show'],
    ['KeyA', 'shift', true, 'show'],
    ['Escape', '', true, 'show'],
    ['Space', '', true, 'show'],
    ['Enter', '', true, 'show'],
    ['F1', '', true, 'show'],
    ['ShiftLeft', '', true, 'show'],  // the show takes it as no keystroke
    ['KeyQ', 'ctrl altgr', true, 'show'],  // AltGr+Q: a character on many layouts
    ['Tab', '', true, 'browser'],
    ['Tab', 'shift', true, 'browser'],
    ['F5', '', true, 'browser'],
    ['F6', '', true, 'browser'],
    ['F12', '', true, 'browser'],
    ['KeyR', 'ctrl', true, 'browser'],
    ['KeyF', 'ctrl', true, 'browser'],
    ['Equal', 'ctrl', true, 'browser'],
    ['Minus', 'ctrl', true, 'browser'],
    ['KeyL', 'ctrl', true, 'browser'],
    ['ArrowLeft', 'alt', true, 'browser'],
    ['KeyX', 'alt', true, 'browser'],
    ['KeyC', 'meta', true, 'browser'],
    ['ControlLeft', 'ctrl', true, 'browser'],
    ['F11', '', true, 'fullscreen'],
    ['Enter', 'alt', true, 'fullscreen'],
    ['NumpadEnter', 'alt', true, 'fullscreen'],
    ['F11', '', false, 'browser'],  // in a frame that may not go full screen
    ['Enter', 'alt', false, 'browser'],
    ['Enter', 'ctrl alt', true, 'browser'],
    ['Pause', '', true, 'pause'],
    ['Pause', 'alt', true, 'hold'],
    ['Pause', 'ctrl', true, 'browser'],  // Ctrl+Pause is Break
  ];
  for (const [code, mods, fullScreen, action] of cases)
    assert.equal(keyAction(key(code, mods), fullScreen), action, `${mods} ${code}`);
});
