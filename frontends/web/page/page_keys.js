// Which key presses on the picture are the show's and which are the browser's: the rule the page
// shares with no one else, kept apart so that it is tested without a browser.
//
// A key is named by its KeyboardEvent.code, turned into its USB HID usage, the numbering the
// keystroke rule of the native player (keyboard/bios_keystrokes.h) works in.
export const usageOfCode = (() => {
  const map = {};
  'ABCDEFGHIJKLMNOPQRSTUVWXYZ'.split('').forEach((c, i) => { map['Key' + c] = 4 + i; });
  '1234567890'.split('').forEach((c, i) => { map['Digit' + c] = 30 + i; });
  for (let i = 1; i <= 12; ++i) map['F' + i] = 57 + i;
  const named = [
    ['Enter', 40], ['Escape', 41], ['Backspace', 42], ['Tab', 43], ['Space', 44],
    ['Minus', 45], ['Equal', 46], ['BracketLeft', 47], ['BracketRight', 48],
    ['Backslash', 49], ['Semicolon', 51], ['Quote', 52], ['Backquote', 53], ['Comma', 54],
    ['Period', 55], ['Slash', 56], ['CapsLock', 57], ['PrintScreen', 70], ['ScrollLock', 71],
    ['Pause', 72], ['Insert', 73], ['Home', 74], ['PageUp', 75], ['Delete', 76], ['End', 77],
    ['PageDown', 78], ['ArrowRight', 79], ['ArrowLeft', 80], ['ArrowDown', 81],
    ['ArrowUp', 82], ['NumLock', 83], ['NumpadDivide', 84], ['NumpadMultiply', 85],
    ['NumpadSubtract', 86], ['NumpadAdd', 87], ['NumpadEnter', 88], ['Numpad1', 89],
    ['Numpad2', 90], ['Numpad3', 91], ['Numpad4', 92], ['Numpad5', 93], ['Numpad6', 94],
    ['Numpad7', 95], ['Numpad8', 96], ['Numpad9', 97], ['Numpad0', 98],
    ['NumpadDecimal', 99], ['IntlBackslash', 100], ['ContextMenu', 101],
    ['ControlLeft', 224], ['ShiftLeft', 225], ['AltLeft', 226], ['MetaLeft', 227],
    ['ControlRight', 228], ['ShiftRight', 229], ['AltRight', 230], ['MetaRight', 231],
  ];
  for (const [code, usage] of named) map[code] = usage;
  return map;
})();

const kEnter = 40, kTab = 43, kF5 = 62, kF6 = 63, kF11 = 68, kF12 = 69, kPause = 72,
      kKeypadEnter = 88;

// What a key press on the picture does:
//   'browser'     left to the browser: Tab and Shift+Tab (the next control), Ctrl, Alt and Meta
//                 combinations (AltGr's characters aside), F5, F6, F12, and F11 where the page
//                 may not go full screen;
//   'fullscreen'  F11 or Alt+Enter where it may;
//   'pause'       Pause: the show stands, the tune goes on, until the next key;
//   'hold'        Alt+Pause: the whole player stands until Alt+Pause again;
//   'show'        every other key goes to the show, which takes it as the native player does
//                 (a keystroke, or none for Shift, the lock keys...).
// key: {code, altKey, ctrlKey, metaKey, altGraph}; fullScreenAllowed: the page may go full screen.
export function keyAction(key, fullScreenAllowed) {
  const usage = usageOfCode[key.code] ?? -1;
  const alt = key.altKey && !key.altGraph, ctrl = key.ctrlKey && !key.altGraph;
  if (usage === kPause) {
    if (ctrl || key.metaKey) return 'browser';  // Ctrl+Pause is Break
    return alt ? 'hold' : 'pause';
  }
  const fullScreenKey = usage === kF11 ||
      (alt && !ctrl && !key.metaKey && (usage === kEnter || usage === kKeypadEnter));
  if (fullScreenKey && fullScreenAllowed) return 'fullscreen';
  if (fullScreenKey || [kTab, kF5, kF6, kF12].includes(usage)) return 'browser';
  if (alt || ctrl || key.metaKey) return 'browser';
  return 'show';
}
