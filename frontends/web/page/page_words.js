// What the page tells a visitor when a show cannot be opened: what the file or address is not,
// and what to do, in the visitor's words. The technical detail goes to the console instead.
const kWhatAShowIs = 'a DOS program with a show at its end, or a show image of 128,464 bytes';

// Why the player took no show from a file's bytes (web_load_show's answer).
export const kNotAShow = {tooLarge: 1, empty: 2, shortProgram: 3, other: 4};

export function notAShow(name, why) {
  switch (why) {
    case kNotAShow.tooLarge: return tooLarge(name);
    case kNotAShow.empty: return `${name} is empty. Choose a show file: ${kWhatAShowIs}.`;
    case kNotAShow.shortProgram:
      return `${name} is a DOS program too short to hold a show. Choose one with a show at its ` +
             'end, or the show image itself (128,464 bytes).';
    default: return `${name} is not a show. Choose a show file: ${kWhatAShowIs}.`;
  }
}

export const tooLarge = (name) =>
  `${name} is far too large to be a show (a show file is about 128 KB). Choose another file.`;
export const unreadable = (name) => `${name} could not be read. Try choosing it again.`;
export const noMemory = (name) =>
  `There is not enough memory to open ${name}. Closing other tabs may help.`;
export const waitingForPlayer = (name) => `${name} will play as soon as the player has loaded.`;

// A show named by the page's address (?show=).
export const badAddress = (name) =>
  `The link's show address (${name}) is no web address. Check the link.`;
export const otherSite = (name, host) =>
  `${name} is ${host ? `on another site (${host})` : 'no address on the web'}, and this page ` +
  'plays shows only from its own site and the sites its owner lists. Download the file and ' +
  'open it here instead.';
export const redirectedAway = (name, host) =>
  `${name} could not be fetched: its address leads on to another site (${host}), which this ` +
  'page does not play shows from. Download the file and open it here instead.';
export const notFound = (name) => `${name} is not at the address the link gives. Check the link.`;
export const serverRefused = (name, status) =>
  `${name} could not be fetched: the server answered ${status}. Try again later.`;
export const noAnswer = (name, host) => host
  ? `${name} could not be fetched from ${host}: that site did not answer, or it does not let ` +
    'pages of other sites fetch its files (it must allow this one with an ' +
    'Access-Control-Allow-Origin header). Download the file and open it here instead.'
  : `${name} could not be fetched: the site did not answer. Check the connection and try again.`;
